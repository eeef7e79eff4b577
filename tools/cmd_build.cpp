// skarnwar-data build: makes the game's data set from the sources in data/.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/files.h"
#include "tools/commands.h"
#include "tools/gen_common.h"
#include "tools/gen_fonts.h"
#include "tools/gen_pictures.h"
#include "tools/gen_screens.h"
#include "tools/gen_sound.h"
#include "tools/gen_weapons.h"
#include "tools/gen_world.h"
#include "tools/gen_xm.h"

namespace {

namespace fs = std::filesystem;

// The settings file of a fresh working directory: every key at its default,
// except that the game opens in a window.
constexpr char kDefaultConfig[] =
    "SCREEN fullscreen=0 supersize=0 bitdepth=16\r\n"
    "EDITOR enabled=0\r\n"
    "CHEATS enabled=0\r\n"
    "GAMEPLAY retreatstyle=0\r\n"
    "AUDIO enabled=1 music=1\r\n";

// The error_code overload returns false instead of throwing when the folder is missing or
// unreadable.
bool LooksLikeSource(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "fonts" / "glyphs.txt", ec);
}

// The data/ folder of the source tree this program was built from: found
// beside the build directory that holds the executable.
fs::path FindSourceDir() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running executable. If it cannot be read, only the
  // working directory is tried.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (LooksLikeSource(dir / "data")) return dir / "data";
      // The parent of the root path is the root itself, so without this break the walk would never
      // end.
      if (dir == dir.root_path()) break;
    }
  }
  // This relative path is looked up from the current working directory.
  if (LooksLikeSource("data")) return "data";
  return {};
}

int Usage() {
  std::fprintf(stderr, "usage: skarnwar-data build -o OUT_DIR [-s SOURCE_DIR] [-v]\n");
  return 2;
}

}  // namespace

int CmdBuild(int argc, char** argv) {
  fs::path out, source;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    // A flag missing its value, or any unknown argument, ends in the usage text.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
    else if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) source = argv[++i];
    else if (std::strcmp(argv[i], "-v") == 0) verbose = true;
    else return Usage();
  }
  if (out.empty()) return Usage();
  if (source.empty()) source = FindSourceDir();
  // A directory given with -s must also hold the fonts' glyph file, or the build stops here.
  if (source.empty() || !LooksLikeSource(source)) {
    std::fprintf(stderr, "build: no data source tree found (give -s SOURCE_DIR)\n");
    return 1;
  }

  gen::BuildContext ctx;
  ctx.source = source;
  // Generated files go under OUT_DIR/data, while config.txt goes directly in OUT_DIR.
  ctx.out = out / "data";
  ctx.verbose = verbose;
  std::error_code ec;
  // create_directories also makes data/ itself, since it is the parent of sound/.
  fs::create_directories(ctx.out / "sound", ec);
  if (ec) {
    std::fprintf(stderr, "build: cannot make %s: %s\n", ctx.out.c_str(), ec.message().c_str());
    return 1;
  }

  struct Step {
    const char* what;
    bool (*run)(gen::BuildContext&);
  };
  // The steps run in this order, and the first one that fails stops the build with exit code 1.
  const Step steps[] = {
      {"weapon table", gen::BuildWeapons},
      {"fonts", gen::BuildFonts},
      {"pictures", gen::BuildPictures},
      {"terminal and briefing content", gen::BuildScreenContent},
      {"songs", gen::BuildSongs},
      {"world", gen::BuildWorld},
      {"sound effects", gen::BuildEffects},
  };
  for (const Step& step : steps) {
    if (verbose) std::printf("%s:\n", step.what);
    if (!step.run(ctx)) {
      std::fprintf(stderr, "build: making the %s failed\n", step.what);
      return 1;
    }
  }
  const std::string_view config = kDefaultConfig;
  // The settings file is written only after every step has succeeded.
  if (!gen::WriteFileAtomic(out / "config.txt",
                            std::span(reinterpret_cast<const uint8_t*>(config.data()), config.size()))) {
    std::fprintf(stderr, "build: cannot write %s: %s\n", (out / "config.txt").c_str(), platform::FileErrorText(errno).c_str());
    return 1;
  }
  // The step count is increased by one to include config.txt.
  std::printf("build: %d files in %s\n", ctx.files_written + 1, out.c_str());
  return 0;
}
