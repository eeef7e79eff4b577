// Loading levels that name their map files over and over: two tile pictures,
// two definitions files or two cell files in turn, one picture in many
// letter cases, cuts into 1-pixel tiles, alone or each with its definitions
// and cells, and a large definitions file in turn with another, each about
// 128 KB of records. Each picture and file is read once per load and the map
// is made once, so a load costs about what its records take to parse.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_world.h"
#include "world/level.h"

namespace {

constexpr size_t kLevelBytes = 128 * 1024;
constexpr int32_t kLargeDefinitions = 2000;  // more records than any stored deck's definitions

class HostileLevels {
 public:
  HostileLevels() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnwar-load-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    previous_ = std::filesystem::current_path();
    const std::filesystem::path d = dir_ / "data";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(dir_);
    bench::WriteFile(d / "tiles.bmp", bench::Bmp(256, 256));
    bench::WriteFile(d / "other.bmp", bench::Bmp(800, 600));
    for (const char* name : {"tiles.def", "other.def"}) {
      std::string defs = "DIMENSIONS mapwidth=100 mapheight=100\n";
      for (int32_t t = 0; t < 64; ++t) defs += "TILE number=" + std::to_string(t) + " type=floor frequency=often\n";
      bench::WriteFile(d / name, defs);
    }
    std::string large = "DIMENSIONS mapwidth=100 mapheight=100\n";
    for (int32_t t = 0; t < kLargeDefinitions; ++t) {
      large += "TILE number=" + std::to_string(t) + " type=floor frequency=often\n";
    }
    bench::WriteFile(d / "large.def", large);
    std::string cells = {2, 0, 0, 0};
    for (int32_t i = 0; i < 100 * 100; ++i) cells += std::string{2, 0};
    bench::WriteFile(d / "cells.map", cells);
    bench::WriteFile(d / "other.map", cells);
    files_ = std::make_unique<ScopedGlobal<DataFiles>>();
    world_ = std::make_unique<ScopedGlobal<World>>();
    scope_ = std::make_unique<ScopedWorldServices>(services_);
    LevelContext context;
    context.units = &units_;
    context.map = &(*world_)->map;
    context.services = &services_;
    level_.SetContext(context);
  }
  ~HostileLevels() {
    level_.Unload();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // `head`, `pattern` repeated to about kLevelBytes, then the records a level ends with.
  bool Write(const std::string& head, const std::string& pattern, const std::string& tail) {
    std::string text = head;
    while (text.size() + pattern.size() < kLevelBytes) text += pattern;
    text += tail;
    bench::WriteFile(dir_ / "data" / "hostile.lev", text);
    return true;
  }
  bool Load() { return level_.Load("data\\hostile.lev"); }
  const std::string& Error() const { return level_.LastError(); }

 private:
  std::filesystem::path dir_, previous_;
  std::unique_ptr<ScopedGlobal<DataFiles>> files_;
  std::unique_ptr<ScopedGlobal<World>> world_;
  HeadlessWorldServices services_;
  std::unique_ptr<ScopedWorldServices> scope_;
  UnitManager units_;
  Level level_;
};

const std::string kBitmap = "MAPTILEBITMAP file=tiles.bmp tileheight=32 tilewidth=32\n";
const std::string kDefinitions = "MAPTILEDEFINE file=tiles.def\n";
const std::string kCells = "MAPTILEDATA file=cells.map\n";

std::string LetterCases() {
  std::string out;
  const std::string name = "tiles.bmp";
  for (int32_t i = 0; i < 64; ++i) {
    std::string spelled = name;
    for (size_t k = 0; k < spelled.size(); ++k) {
      if ((i >> (k % 6)) & 1) spelled[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[k])));
    }
    out += "MAPTILEBITMAP file=" + spelled + " tileheight=32 tilewidth=32\n";
  }
  return out;
}

void Run(benchmark::State& state, const std::string& head, const std::string& pattern, const std::string& tail) {
  HostileLevels levels;
  levels.Write(head, pattern, tail);
  for (auto _ : state) {
    if (!levels.Load()) {
      state.SkipWithError(levels.Error().c_str());
      break;
    }
  }
}

void BM_TwoPicturesInTurn(benchmark::State& state) {
  Run(state, "", "MAPTILEBITMAP file=other.bmp tileheight=32 tilewidth=32\n" + kBitmap, kDefinitions + kCells);
}
void BM_OnePictureInManyLetterCases(benchmark::State& state) {
  Run(state, "", LetterCases(), kBitmap + kDefinitions + kCells);
}
void BM_TwoDefinitionsFilesInTurn(benchmark::State& state) {
  Run(state, kBitmap, "MAPTILEDEFINE file=other.def\n" + kDefinitions, kCells);
}
void BM_TwoCellFilesInTurn(benchmark::State& state) {
  Run(state, kBitmap + kDefinitions, "MAPTILEDATA file=other.map\n" + kCells, "");
}
void BM_PicturesAndDefinitionsInTurn(benchmark::State& state) {
  Run(state, "", "MAPTILEBITMAP file=other.bmp tileheight=32 tilewidth=32\nMAPTILEDEFINE file=other.def\n" + kBitmap +
                 kDefinitions, kCells);
}
// The largest tile set there is: every record cuts 32768 one-pixel tiles.
void BM_OnePixelCutsInTurn(benchmark::State& state) {
  Run(state, "",
      "MAPTILEBITMAP file=other.bmp tileheight=1 tilewidth=1\n"
      "MAPTILEBITMAP file=other.bmp tileheight=1 tilewidth=2\n",
      kBitmap + kDefinitions + kCells);
}

// Each cell record checked against a cut of 32768 tiles still waiting.
void BM_OnePixelCutsWithDefinitionsAndCells(benchmark::State& state) {
  Run(state, "", "MAPTILEBITMAP file=other.bmp tileheight=1 tilewidth=1\n" + kDefinitions + kCells,
      kBitmap + kDefinitions + kCells);
}
void BM_LargeDefinitionsFilesInTurn(benchmark::State& state) {
  Run(state, kBitmap, "MAPTILEDEFINE file=large.def\n" + kDefinitions, kCells);
}

}  // namespace

BENCHMARK(BM_TwoPicturesInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePictureInManyLetterCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoDefinitionsFilesInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoCellFilesInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesAndDefinitionsInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePixelCutsInTurn)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OnePixelCutsWithDefinitionsAndCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDefinitionsFilesInTurn)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
