#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "core/data_files.h"
#include "tools/gen_common.h"
#include "tools/gen_weapons.h"
#include "tools/gen_world.h"
#include "world/level.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadText(entry.path());
  return files;
}

// The world files built into root_/a (and root_/b) and the globals a level
// load reaches, as a new game has them.
class GenWorldTest : public world_test::WorldFixture {
 protected:
  bool Build(const fs::path& dir) {
    gen::BuildContext ctx;
    ctx.source = fs::path(SKARNWAR_SOURCE_DIR) / "data";
    ctx.out = dir / "data";
    fs::create_directories(ctx.out);
    // The weapon table comes first, as in a full build: levels name its first weapon.
    return gen::BuildWeapons(ctx) && gen::BuildWorld(ctx);
  }

  void MakeGame() {
    fs::current_path(root_ / "a");
    ASSERT_TRUE(WorldFixture::MakeGame());
  }
};

TEST(GenSourceLines, CommentsStartAtASemicolonOutsideQuotes) {
  const struct {
    const char* line;
    const char* kept;
  } cases[] = {
      {"unit a.uni look=a ; a comment", "unit a.uni look=a"},
      {"; a whole comment line \"quoted\"", ""},
      {"mission \"Mines kill at a touch; a shot sets them off.\"", "mission \"Mines kill at a touch; a shot sets them off.\""},
      {"mark 2 action=\"A; B\" ; the pad", "mark 2 action=\"A; B\""},
      {"no comment at all", "no comment at all"},
  };
  for (const auto& c : cases) {
    const std::vector<gen::SourceLine> lines = gen::SplitLines(c.line);
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].text, c.kept) << c.line;
  }
}

TEST_F(GenWorldTest, SameSourcesGiveTheSameBytes) {
  ASSERT_TRUE(Build(root_ / "a"));
  ASSERT_TRUE(Build(root_ / "b"));
  const auto first = ReadTree(root_ / "a"), second = ReadTree(root_ / "b");
  EXPECT_GT(first.size(), 40u);
  EXPECT_EQ(first, second);
}

TEST_F(GenWorldTest, EveryObjectTypeLoads) {
  ASSERT_TRUE(Build(root_ / "a"));
  MakeGame();
  // Types the levels never place (the boss's minions, spare pickups) must load too.
  const std::string names = ReadText(root_ / "a" / "data" / "objectnames.txt");
  ASSERT_FALSE(names.empty());
  size_t start = 0, count = 0;
  while (start < names.size()) {
    const size_t end = names.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    const std::string file = names.substr(start, end - start);
    UnitManager units;
    int32_t slot = -1;
    EXPECT_TRUE(units.CreateUnit(file, slot)) << file;
    const Unit* unit = units.GetUnit(slot);
    ASSERT_NE(unit, nullptr) << file;
    // A new unit starts in a state it can be drawn in.
    EXPECT_TRUE(unit->type->HasAnimation(unit->state)) << file;
    start = end + 2;
    ++count;
  }
  EXPECT_GE(count, 30u);
}

struct LevelCase {
  const char* file;
  const char* next;  // what its exit loads, or null for the last deck
  bool boss;
  bool countdown = false;   // the self-destruct deck
};

// How test listings show a case: by its file, not its bytes (which hold pointers).
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.file; }

class GenWorldLevelTest : public GenWorldTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(GenWorldLevelTest, LoadsWithItsTypesAndSavesBackIdentically) {
  const LevelCase& c = GetParam();
  ASSERT_TRUE(Build(root_ / "a"));
  MakeGame();
  const std::string path = std::string("data\\") + c.file;
  ASSERT_TRUE(level_->Load(path)) << level_->LastError();
  EXPECT_TRUE(level_->IsMapLoaded());
  EXPECT_FALSE(level_->name.empty());
  EXPECT_FALSE(level_->missionText.empty());
  // The briefing gets the source's whole mission text, a ';' in it included.
  {
    const std::string source = ReadText(fs::path(SKARNWAR_SOURCE_DIR) / "data" / "world" / "levels" /
                                        fs::path(c.file).replace_extension(".txt"));
    const size_t line = source.find("\nmission \"");
    ASSERT_NE(line, std::string::npos);
    const size_t open = source.find('"', line), close = source.find('"', open + 1);
    EXPECT_EQ(level_->missionText, source.substr(open + 1, close - open - 1));
  }
  EXPECT_GE(level_->SpecialUnitSlot(SpecialUnit::Player), 0);
  EXPECT_GE(level_->SpecialUnitSlot(SpecialUnit::GunFire), 0);
  EXPECT_EQ(level_->SpecialUnitSlot(SpecialUnit::Boss) >= 0, c.boss);
  const Map& map = (*world_)->map;
  // Bigger than one screen (400 x 300 pixels) both ways.
  EXPECT_GT(map.MapWidth() * map.TileWidth(), 400);
  EXPECT_GT(map.MapHeight() * map.TileHeight(), 300);

  // The exit trigger's script names the next deck; the last deck ends the game.
  bool exitFound = false;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units_->GetUnit(slot);
    if (unit == nullptr || unit->type->file != "triggerbig.uni") continue;
    const std::string& action = unit->ActionText();
    if (c.next != nullptr) {
      exitFound = exitFound || action.find(std::string("LOADNEXTLEVEL ") + c.next) != std::string::npos;
    } else {
      exitFound = exitFound || action.find("SETGAMEMODE EndGame") != std::string::npos;
    }
  }
  EXPECT_TRUE(exitFound);
  if (c.boss) {
    const Unit* boss = units_->GetUnit(level_->SpecialUnitSlot(SpecialUnit::Boss));
    ASSERT_NE(boss, nullptr);
    // The player sees the boss go: its death blows up where it stood, and the
    // deck does not change under him at that moment.
    EXPECT_NE(boss->ActionText().find("EXPLOSION"), std::string::npos) << boss->ActionText();
    EXPECT_EQ(boss->ActionText().find("LOADNEXTLEVEL"), std::string::npos) << boss->ActionText();
    // A first aid waits in the boss's arena (within 16 cells of where it starts).
    constexpr float kArenaReach = 16.0f * 32.0f;
    bool firstAid = false;
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* unit = units_->GetUnit(slot);
      firstAid = firstAid || (unit != nullptr && unit->type->file == "firstaid.uni" &&
                              std::abs(unit->x - boss->x) <= kArenaReach && std::abs(unit->y - boss->y) <= kArenaReach);
    }
    EXPECT_TRUE(firstAid) << "no first aid near the boss";
    if (c.countdown) {
      EXPECT_GT(level_->countdownTime, 0);
      // The countdown waits for the boss: no delay starts it while the player is still fighting.
      EXPECT_EQ(level_->countdownDelay, 0);
      EXPECT_NE(boss->ActionText().find("SETGAMEMODE CountDown"), std::string::npos);
    }
  }

  // The game writes the level back byte for byte as it was made, its AI slots included.
  ASSERT_TRUE(level_->Save("data\\resaved.lev", false));
  EXPECT_EQ(ReadText(root_ / "a" / "data" / "resaved.lev"), ReadText(root_ / "a" / "data" / c.file));
  ASSERT_TRUE(map.SaveTileDefinitions());
  ASSERT_TRUE(map.SaveCells());
  const std::string cells = map.CellFile(), defs = map.TileDefinitionsFile();
  Build(root_ / "b");
  EXPECT_EQ(ReadText(root_ / "a" / "data" / cells), ReadText(root_ / "b" / "data" / cells));
  EXPECT_EQ(ReadText(root_ / "a" / "data" / defs), ReadText(root_ / "b" / "data" / defs));
}

// The height of the HUD bar as the picture list draws it.
int32_t HudHeight() {
  const std::string list = ReadText(fs::path(SKARNWAR_SOURCE_DIR) / "data" / "pictures" / "pictures.txt");
  const size_t line = list.find("\nhud ");
  if (line == std::string::npos) return 0;
  const size_t key = list.find(" height=", line);
  if (key == std::string::npos || key > list.find('\n', line + 1)) return 0;
  return std::atoi(list.c_str() + key + 8);
}

// What the radar and the view show of a deck: no cell of its floor is typed
// fixed (walked on, yet drawn as wall on the radar), and no pickup or trigger
// lies under the HUD when the view's bottom meets the deck's bottom edge (the
// same strip in both programs: their views are equally high and the HUD
// bar the same, opaque in the second program).
TEST_P(GenWorldLevelTest, TheRadarAndTheHudLeaveTheDeckReadable) {
  const LevelCase& c = GetParam();
  const int32_t hudHeight = HudHeight();
  ASSERT_GT(hudHeight, 0);
  ASSERT_TRUE(Build(root_ / "a"));
  MakeGame();
  ASSERT_TRUE(level_->Load(std::string("data\\") + c.file)) << level_->LastError();
  const Map& map = (*world_)->map;
  for (int32_t y = 0; y < map.MapHeight(); ++y)
    for (int32_t x = 0; x < map.MapWidth(); ++x) {
      const TileDef* def = map.GetTileDef(map.GetCellLayer(0, x, y));
      if (def != nullptr && def->type == TileType::Fixed)
        ADD_FAILURE() << c.file << ": the floor at " << x << "," << y << " is typed fixed";
    }
  const float hudTop = static_cast<float>(map.MapHeight() * map.TileHeight() - hudHeight);
  int32_t checked = 0;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units_->GetUnit(slot);
    if (unit == nullptr || (unit->type->kind != ObjectKind::Pickup && unit->type->kind != ObjectKind::Trigger)) continue;
    ++checked;
    EXPECT_LE(unit->y + static_cast<float>(unit->type->tileHeight), hudTop)
        << c.file << ": " << unit->type->file << " at " << unit->x << "," << unit->y << " lies under the HUD";
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Campaign, GenWorldLevelTest,
                         ::testing::Values(LevelCase{"level1.lev", "level2.lev", false},
                                           LevelCase{"level2.lev", "level3.lev", false},
                                           LevelCase{"level3.lev", "level4.lev", false},
                                           LevelCase{"level4.lev", "level5.lev", false},
                                           LevelCase{"level5.lev", "level6.lev", false},
                                           LevelCase{"level6.lev", "level7.lev", true},
                                           LevelCase{"level7.lev", "level8.lev", true},
                                           LevelCase{"level8.lev", nullptr, true, true},
                                           LevelCase{"training01.lev", "training2.lev", false},
                                           LevelCase{"training2.lev", "level1.lev", true}),
                         // Named by the level file ("level1"), so the names stay the same run to run.
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace

// Progress carries from deck to deck: a level that another level loads may
// not set the player's counters or weapons (only a campaign's first may).
TEST_F(GenWorldTest, ALaterLevelWithAStartLineIsRefused) {
  const fs::path source = root_ / "src";
  fs::copy(fs::path(SKARNWAR_SOURCE_DIR) / "data", source, fs::copy_options::recursive);
  const fs::path level2 = source / "world" / "levels" / "level2.txt";
  std::string text = ReadText(level2);
  text.insert(text.find("\nmap\n") + 1, "start Ammo=150 Lives=3\n");
  WriteText(level2, text);
  gen::BuildContext ctx;
  ctx.source = source;
  ctx.out = root_ / "a" / "data";
  fs::create_directories(ctx.out);
  ASSERT_TRUE(gen::BuildWeapons(ctx));
  EXPECT_FALSE(gen::BuildWorld(ctx));

  // The first level of a campaign keeps its start line, even where another campaign leads into it.
  ctx.source = fs::path(SKARNWAR_SOURCE_DIR) / "data";
  EXPECT_TRUE(gen::BuildWorld(ctx));
}

// The data tool reads each level of the data set and writes it back byte for
// byte, also to a folder outside its working directory.
TEST_F(GenWorldTest, LevelToolWritesEachLevelBackIdentical) {
  ASSERT_TRUE(Build(root_ / "a"));
  fs::create_directories(root_ / "out");
  for (const char* name : {"level1.lev", "level2.lev", "level3.lev", "level4.lev", "level5.lev", "level6.lev",
                           "level7.lev", "level8.lev", "training01.lev", "training2.lev"}) {
    const fs::path written = root_ / "out" / name;
    const std::string command = std::string("'") + SKARNWAR_DATA_EXE + "' level -C '" +
                                (root_ / "a").string() + "' data/" + name + " --save '" +
                                written.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    EXPECT_EQ(ReadText(written), ReadText(root_ / "a" / "data" / name)) << name;
  }
}

// The training's briefing names the keys of the controls as the README's key
// table calls them: move, fire, next weapon, use (doors and the terminal) and
// the game menu.
TEST(TrainingBriefing, NamesTheKeysOfTheReadmesKeyTable) {
  const std::string readme = ReadText(fs::path(SKARNWAR_SOURCE_DIR) / "README.md");
  const size_t table = readme.find("## Controls");
  ASSERT_NE(table, std::string::npos);
  const std::string level = ReadText(fs::path(SKARNWAR_SOURCE_DIR) / "data" / "world" / "levels" / "training01.txt");
  const size_t line = level.find("\nmission \"");
  ASSERT_NE(line, std::string::npos);
  std::string mission = level.substr(line + 10, level.find('"', line + 10) - line - 10);
  auto lower = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  mission = lower(mission);
  for (const char* action : {"move", "fire / confirm", "next weapon", "use (doors, terminals)", "menu / back"}) {
    const size_t row = readme.find(std::string("\n| ") + action + " | ", table);
    ASSERT_NE(row, std::string::npos) << action;
    const size_t from = row + std::string("\n| ").size() + std::string(action).size() + std::string(" | ").size();
    std::string key = readme.substr(from, readme.find(" |", from) - from);
    key = lower(key.substr(0, key.find(" (")));  // "Ctrl (left or right)": the key's name
    ASSERT_FALSE(key.empty()) << action;
    EXPECT_NE(mission.find(key), std::string::npos) << "the training's briefing does not name " << key << " (" << action << ")";
  }
}
