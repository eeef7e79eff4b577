// skarnwar-data cat [-C DIR] NAME: a file as the game loads it from DIR (with
// the editors on in DIR's config.txt, the loose file first).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/data_files.h"
#include "core/settings.h"
#include "tools/commands.h"
#include "tools/level_runner.h"

int CmdCat(int argc, char** argv) {
  std::string dir, name;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-C" && i + 1 < argc) {
      dir = argv[++i];
    } else {
      name = argv[i];
      ++names;
    }
  }
  if (names != 1 || name.empty()) {
    std::fprintf(stderr, "usage: skarnwar-data cat [-C DIR] NAME\n");
    return 2;
  }
  // The game opens its archive and loose files in the working directory.
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "skarnwar-data cat: cannot enter %s\n", dir.c_str());
    return 1;
  }
  ScopedGlobal<DataFiles> files;
  Settings settings;
  if (!OpenDataAsTheGame(*files, settings)) {
    std::fprintf(stderr,
                 "skarnwar-data cat: Cant find/open data1 file or there is something wrong with it\n");
    return 1;
  }
  const FileData data = files->LoadFile("", name);
  if (!data) {
    std::fprintf(stderr, "skarnwar-data cat: %s: not found, or damaged in the archive\n", name.c_str());
    return 1;
  }
  if (std::fwrite(data.Data(), 1, data.Size(), stdout) != data.Size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "skarnwar-data cat: write to standard output failed\n");
    return 1;
  }
  return 0;
}
