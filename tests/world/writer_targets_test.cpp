// What a designer or player keeps at the place the game writes to: every
// writer of the world (levels, saves, map cells, tile definitions) leaves a
// FIFO or a device there as it is and says why, and writes through a
// symbolic link to the file it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/special_files.h"
#include "world/level.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

class WriterTargetsTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    WriteLevel();
    MakeGame();
    ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
    std::filesystem::create_directories(root_ / "saves");
    std::filesystem::create_directories(root_ / "kept");
  }

  struct Writer {
    const char* what;
    const char* target;  // below the working directory
    std::function<bool()> write;
  };
  // Each writer aimed at its own target.
  std::vector<Writer> Writers() {
    Map& map = GameMap();
    map.SetCellFile("out.map");
    map.SetTileDefinitionsFile("out.def");
    return {
        {"level", "data/out.lev", [this] { return level_->Save("data\\out.lev", false); }},
        {"save", "saves/ 1 out.sav", [this] { return level_->Save("saves\\ 1 out.sav", true); }},
        {"map cells", "data/out.map", [&map] { return map.SaveCells(); }},
        {"tile definitions", "data/out.def", [&map] { return map.SaveTileDefinitions(); }},
    };
  }
};

TEST_F(WriterTargetsTest, AFifoOrADeviceAtTheTargetStaysAndTheWriteSaysWhy) {
  std::vector<FileKind> kinds = {FileKind::kFifo};
  if (MakeNullDevice(root_ / "kept" / "probe")) kinds.push_back(FileKind::kCharDevice);
  for (const Writer& w : Writers()) {
    const std::filesystem::path target = root_ / w.target;
    for (const FileKind kind : kinds) {
      std::filesystem::remove(target);
      ASSERT_TRUE(kind == FileKind::kFifo ? MakeFifo(target) : MakeNullDevice(target)) << w.what;
      EXPECT_FALSE(w.write()) << w.what;
      EXPECT_EQ(KindAt(target), kind) << w.what;
      if (std::string(w.what) == "level" || std::string(w.what) == "save") {
        EXPECT_EQ(level_->LastError(), "not a regular file") << w.what;
      }
      for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << w.what;
      }
    }
    std::filesystem::remove(target);
  }
}

TEST_F(WriterTargetsTest, ALinkAtTheTargetStaysALinkAndItsFileGetsTheWrite) {
  for (const Writer& w : Writers()) {
    const std::filesystem::path target = root_ / w.target;
    const std::filesystem::path kept = root_ / "kept" / target.filename();
    WriteText(kept, "the designer's old file");
    std::filesystem::create_symlink(kept, target);
    ASSERT_TRUE(w.write()) << w.what;
    EXPECT_EQ(KindAt(target), FileKind::kLink) << w.what;
    EXPECT_EQ(LinkText(target), kept.string()) << w.what;
    EXPECT_EQ(KindAt(kept), FileKind::kRegular) << w.what;
    EXPECT_NE(ReadText(kept), "the designer's old file") << w.what;
    EXPECT_FALSE(ReadText(kept).empty()) << w.what;
  }
}

}  // namespace
