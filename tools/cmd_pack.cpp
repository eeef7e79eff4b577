// skarnwar-data pack -o OUT [--zip] [--no-cipher] -C ROOT FILE...
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "tools/archive_writer.h"
#include "tools/commands.h"
#include "tools/gen_common.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "skarnwar-data pack: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Defaults: the archive password is DataFiles::kArchivePassword, enciphering stays on unless
// --no-cipher is given, and ROOT is the current directory. Later options overwrite earlier ones,
// and each argument not starting with '-' is one name to pack.
int CmdPack(int argc, char** argv) {
  std::string out, root = ".";
  archive::Options options;
  options.password = std::string(DataFiles::kArchivePassword);
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-o" && i + 1 < argc) out = argv[++i];
    else if (arg == "-C" && i + 1 < argc) root = argv[++i];
    else if (arg == "--zip") options.zipLayout = true;
    else if (arg == "--no-cipher") options.encipher = false;
    else if (!arg.empty() && arg[0] == '-') return Fail("unknown option " + std::string(arg));
    else names.emplace_back(arg);
  }
  // Both -o OUT and at least one FILE are required; -C is optional.
  if (out.empty() || names.empty()) {
    return Fail("usage: pack -o OUT [--zip] [--no-cipher] -C ROOT FILE...");
  }
  std::string error;
  std::vector<archive::File> files;
  std::vector<uint8_t> bytes;
  // Three steps in order: gather the named files under ROOT, build the whole archive in memory,
  // then write it atomically to OUT. The first failure stops the run with its message, so OUT is
  // not written.
  if (!archive::CollectFiles(root, names, files, error)) return Fail(error);
  if (!archive::BuildArchive(std::move(files), options, bytes, error)) return Fail(error);
  if (!gen::WriteFileAtomic(out, bytes)) return Fail(out + ": write failed");
  return 0;
}
