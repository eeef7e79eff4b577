#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/text_writer.h"
#include "core/variant.h"
#include "support/file_opens.h"
#include "world/level.h"
#include "world/object_type.h"
#include "world/unit.h"
#include "each_registry.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

class LevelTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    WriteLevel();
    MakeGame();
  }
  // The fixture level with more records behind it.
  bool LoadWith(std::string_view extra) {
    Data("more.lev", ReadText(root_ / "data" / "test.lev") + std::string(extra));
    return level_->Load("data\\more.lev");
  }
  // The text of a written file; the second program's save games are
  // running-sum encoded on disk, so they are decoded here.
  std::string SaveText(std::string_view path, bool isSave) {
    EXPECT_TRUE(level_->Save(path, isSave));
    std::string text = ReadText(root_ / world_util_path(path));
    if (kSavesEncoded && isSave) {
      EXPECT_TRUE(DecodeRunningSum(reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    }
    return text;
  }
  static std::string world_util_path(std::string_view path) {
    std::string p(path);
    for (char& c : p) c = c == '\\' ? '/' : c;
    return p;
  }
};

TEST_F(LevelTest, LoadsTheLevelAndRunsItsActionLast) {
  std::vector<std::string> ran;
  int unitsWhenRun = 0;
  bool mapWhenRun = false;
  SetActionRunner([&](std::string_view line, int32_t unit) {
    ran.emplace_back(line);
    unitsWhenRun = units_->CountUnits();
    mapWhenRun = level_->IsMapLoaded();
    EXPECT_EQ(unit, -1);
    return true;
  });
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  EXPECT_EQ(level_->name, "Test deck");
  EXPECT_EQ(level_->missionText, "Clear the deck");
  EXPECT_EQ(level_->filePath, "data\\test.lev");
  EXPECT_FLOAT_EQ(level_->hardnessBias, 1.5f);
  EXPECT_EQ(level_->scannerAllowed, 1);
  EXPECT_EQ(level_->countdownDelay, 3000);
  EXPECT_TRUE(level_->HasBackground());
  EXPECT_EQ(GameMap().MapWidth(), 20);
  EXPECT_EQ(GameMap().TileCount(), 16);
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 5);
  EXPECT_EQ(GameMap().GetCellLayer(0, 4, 0), 0) << "tile 1 is cleared for the door marks";
  const int32_t player = level_->SpecialUnitSlot(SpecialUnit::Player);
  ASSERT_EQ(player, 0);
  const Unit* hero = units_->GetUnit(player);
  EXPECT_FLOAT_EQ(hero->x, 32);
  EXPECT_FLOAT_EQ(hero->lastY, 48);
  const Unit* egg = units_->GetUnit(1);
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->Stat(UnitStat::Health), 5);
  EXPECT_EQ(egg->ActionText(), "SETGAMEMODE CountDown");
  // The ACTION line ran once, after the map and every unit were in place
  // (the second program reads no ACTION record).
  if (!kHasLevelActionRecords) {
    EXPECT_TRUE(ran.empty());
    return;
  }
  ASSERT_EQ(ran, std::vector<std::string>{"SETGAMEMODE Boss"});
  EXPECT_EQ(unitsWhenRun, 2);
  EXPECT_TRUE(mapWhenRun);
}

TEST_F(LevelTest, LevelSaveLoadSaveIsByteIdentical) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  const std::string first = SaveText("data\\out.lev", false);
  EXPECT_EQ(first.find("ACTION") != std::string::npos, kHasLevelActionRecords);
  for (const char* record : {"NAME name=\"Test deck\"", kHasLevelActionRecords ? "ACTION action=\"SETGAMEMODE Boss\"" : "NAME",
                             "<MISSION text=\"Clear the deck\">", "MAPTILEDATA file=cells.map",
                             "HARDNESSBIAS health=1.500000\r\n", "COUNTDOWNDATA delay=3000 time=15000 fadered=1\r\n"}) {
    EXPECT_NE(first.find(record), std::string::npos) << record;
  }
  EXPECT_EQ(first.find("PLAYERSTATS"), std::string::npos) << "a level without player stats";
  EXPECT_EQ(first.find("index="), std::string::npos) << "levels carry no unit slots";
  ASSERT_TRUE(level_->Load("data\\out.lev")) << level_->LastError();
  EXPECT_EQ(SaveText("data\\out2.lev", false), first);
}

// Whatever a level file can hold, the game writes back: a TAB in the mission
// text or the name, a unit name the editor took with a leading space or
// underscore (read back, as in any file, without them), in levels and saves.
TEST_F(LevelTest, AwkwardTextsSaveAndLoadBack) {
  struct Case {
    std::string name, mission, unitName, unitNameBack, action;
  };
  const Case cases[] = {
      {"deck\tone", "Clear\tthe deck", " _egg one", "egg one", "SETGAMEMODE\tBoss"},
      {"x=y", "a=\tb", "_egg", "egg", "SETVAL a=1"},
      {"?q", "line one\r\nline two", "  egg", "egg", "SETGAMEMODE CountDown"},
  };
  for (const Case& c : cases) {
    for (const bool isSave : {false, true}) {
      SCOPED_TRACE(c.name + (isSave ? " save" : " level"));
      ASSERT_TRUE(level_->Load("data\\test.lev"));
      level_->name = c.name;
      level_->missionText = c.mission;
      Unit& egg = *units_->GetUnit(1);
      egg.SetName(c.unitName);
      egg.SetAction(c.action);
      const std::string path = isSave ? "saves\\odd.sav" : "data\\odd.lev";
      ASSERT_TRUE(level_->Save(path, isSave));
      ASSERT_TRUE(level_->Load(path)) << level_->LastError();
      EXPECT_EQ(level_->name, c.name == "?q" ? "q" : c.name);
      EXPECT_EQ(level_->missionText, c.mission);
      const int32_t slot = units_->FindUnit(c.unitNameBack);
      ASSERT_NE(slot, -1);
      EXPECT_EQ(units_->GetUnit(slot)->ActionText(), c.action);
    }
  }
}

TEST_F(LevelTest, SaveGameRoundTrip) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  PlayerStats& p0 = (*stats_)->players[0];
  p0.ammo = 40;
  p0.invulnerableTimer = 2000;
  p0.currentWeapon = 1;
  p0.ownedWeapons[1] = 1;
  (*stats_)->players[1].keys = 3;
  Unit& egg = *units_->GetUnit(1);
  egg.lastX = 60.5f;
  egg.ownerUnit = 0;
  egg.currentFrame = 0;
  egg.frameTime = 35;
  egg.state = UnitState::Dying;
  AIData& ai = units_->AISlots()[2];
  ai.unitIndex = 1;
  ai.aiState = AIState::DumbWondering;
  ai.aiHighState = AIHighState::Charge;
  ai.isStuckCount = 4;
  level_->gameMode = GameMode::CountDown;

  const std::string first = SaveText("saves\\ 1 Test deck.sav", true);
  // The counters from the tenth on go under the shifted keys (FireTimer as "IsFiring").
  EXPECT_NE(first.find("PLAYERSTATS Player=0 Ammo=40 CountDownDelay=2000 PlayerWarnedToGetKeys=1 IsFiring=200 Blaster=1 Spreader=1"),
            std::string::npos) << first;
  EXPECT_NE(first.find("LEVEL state=CountDown"), std::string::npos);

  ResetAllPlayerStats(stats_->Get());
  int runs = 0;
  SetActionRunner([&](std::string_view, int32_t) { return ++runs > 0; });
  ASSERT_TRUE(level_->Load("saves\\ 1 Test deck.sav")) << level_->LastError();
  EXPECT_EQ(runs, 0) << "a save's ACTION does not run";
  EXPECT_EQ(level_->filePath, "saves\\ 1 Test deck.lev");
  EXPECT_EQ(level_->gameMode, GameMode::CountDown);
  const PlayerStats& back = (*stats_)->players[0];
  EXPECT_EQ(back.ammo, 40);
  EXPECT_EQ(back.invulnerableTimer, 2000);
  EXPECT_EQ(back.currentWeapon, 1);
  EXPECT_TRUE(back.OwnsWeapon(1));
  EXPECT_EQ((*stats_)->players[1].keys, 3);
  const Unit* eggBack = units_->GetUnit(1);
  ASSERT_NE(eggBack, nullptr);
  EXPECT_FLOAT_EQ(eggBack->lastX, 60.5f);
  EXPECT_EQ(eggBack->ownerUnit, 0);
  EXPECT_EQ(eggBack->frameTime, 35);
  EXPECT_EQ(eggBack->state, UnitState::Dying);
  EXPECT_EQ(units_->AISlots()[2].unitIndex, 1);
  EXPECT_EQ(units_->AISlots()[2].aiHighState, AIHighState::Charge);
  EXPECT_EQ(units_->AISlots()[2].isStuckCount, 4);
  EXPECT_EQ(SaveText("saves\\ 1 Test deck.sav", true), first);
}

// The two programs' save games are not interchangeable: the second program
// encodes its saves (and only them) and reads only encoded saves back.
// Summaries (the data tool, the runner) print each counter under its own name,
// not under the save file's shifted key.
TEST(PlayerCounterNames, NameTheCountersBehindThem) {
  PlayerStats p;
  p.invulnerableTimer = 11;
  p.keysWarningGiven = 12;
  p.currentWeapon = 13;
  p.retreatFiring = 14;
  const std::pair<std::string_view, int32_t> expected[] = {
      {"InvulnerableTimer", 11}, {"KeysWarningGiven", 12}, {"CurrentWeapon", 13}, {"RetreatFiring", 14}};
  for (const auto& [name, value] : expected) {
    int32_t found = -1;
    for (int32_t i = 0; i < kPlayerCounterCount; ++i) {
      if (PlayerCounterName(i) == name) found = *p.Counter(i);
    }
    EXPECT_EQ(found, value) << name;
  }
  EXPECT_TRUE(PlayerCounterName(kPlayerCounterCount).empty());
}

TEST_F(LevelTest, SaveGamesAreEncodedOnlyInTheSecondProgram) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  ASSERT_TRUE(level_->Save("saves\\ 2 Deck.sav", true));
  ASSERT_TRUE(level_->Save("data\\plain.lev", false));
  const std::string raw = ReadText(root_ / "saves/ 2 Deck.sav");
  EXPECT_EQ(raw.find("PLAYERSTATS") == std::string::npos, kSavesEncoded);
  EXPECT_NE(ReadText(root_ / "data/plain.lev").find("NAME name="), std::string::npos) << "levels stay plain";
  ASSERT_TRUE(level_->Load("saves\\ 2 Deck.sav")) << level_->LastError();

  // A save in the other program's format: plain text for the second program,
  // encoded text for the main one.
  std::string other = raw;
  if (kSavesEncoded) {
    ASSERT_TRUE(DecodeRunningSum(reinterpret_cast<uint8_t*>(other.data()), static_cast<uint32_t>(other.size())));
  } else {
    ASSERT_TRUE(EncodeRunningSum(reinterpret_cast<uint8_t*>(other.data()), static_cast<uint32_t>(other.size())));
  }
  WriteText(root_ / "saves/ 3 Other.sav", other);
  (*stats_)->players[0].ammo = 77;
  level_->Load("saves\\ 3 Other.sav");
  EXPECT_EQ((*stats_)->players[0].ammo, 77) << "the other program's save sets no player stats";
}

TEST_F(LevelTest, BadFilesLeaveTheLoadedLevel) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  (*stats_)->players[0].ammo = 9;
  const char* cases[] = {
      "<UNIT file=hero.uni tileposx=1600.0 tileposy=0>\n",  // x equal to the world's width
      "<UNIT file=hero.uni tileposx=0 tileposy=-1>\n",
      "<UNIT file=hero.uni tileposx=0 tileposy=0 lastposx=1600>\n",
      "<UNIT file=hero.uni tileposx=1e39>\n",             // beyond a float: saturated, outside
      "SCALE multiplier=1e30\n<UNIT file=hero.uni tileposx=1e10>\n",  // the product overflows
      "SCALE multiplier=0\n",
      "SCALE multiplier=-2\n",
      "HARDNESSBIAS health=-0.5\n",
      "HARDNESSBIAS health=100.5\n",
      "HARDNESSBIAS health=1e39\n",
      "<UNIT file=hero.uni index=512>\n",
      "<UNIT file=hero.uni index=-1>\n",
      "<UNIT file=hero.uni index=0>\n",                    // slot taken
      "<UNIT file=hero.uni name=Bob>\n<UNIT file=egg.uni name=Bob>\n",
      "<UNIT file=hero.uni currframe=2>\n",                // idle has 2 frames
      "<UNIT file=hero.uni ownerunit=512>\n",
      "<UNIT file=missing.uni>\n",
      "<AIDATA index=0 unitindex=600>\n",
      "<AIDATA index=0 unitindex=1 aistate=8>\n",
      "PLAYERSTATS player=2\n",
      "PLAYERSTATS player=0 Ammo=1 PlayerWarnedToGetKeys=2\n",  // current weapon 2 of 2
      "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=256\n",
      "MAPTILEBITMAP file=tiles.bmp tileheight=16\n",
      "MAPTILEDATA file=nothere.map\n",
      "<UNIT file=hero.uni\n",                             // unclosed block
  };
  for (const char* extra : cases) {
    EXPECT_FALSE(LoadWith(extra)) << extra;
    EXPECT_FALSE(level_->LastError().empty()) << extra;
    EXPECT_EQ(level_->name, "Test deck") << extra;
    EXPECT_EQ(level_->filePath, "data\\test.lev") << extra;
    EXPECT_EQ(units_->CountUnits(), 2) << extra;
    EXPECT_EQ(level_->SpecialUnitSlot(SpecialUnit::Player), 0) << extra;
    EXPECT_TRUE(GameMap().CellsLoaded()) << extra;
    EXPECT_EQ((*stats_)->players[0].ammo, 9) << extra;
  }
  EXPECT_FALSE(level_->Load("data\\absent.lev"));
}

// A level that repeats its map records, or names two tile pictures or two
// definitions files in turn, costs no more than the plain level: within one
// load each picture is decoded and each file read once at the most (a name is
// the same file in any letter case), and the map is what the records say (a
// cut after the definitions drops them; the last definitions read win).
TEST_F(LevelTest, RepeatedMapRecordsAreNotReadAgain) {
  WriteBytes(root_ / "data" / "other.bmp", world_test::MakeBmp(128, 48));
  // Tile 5, a wall in tiles.def, is floor here, and the map is narrower.
  Data("other.def", "DIMENSIONS mapwidth=10 mapheight=10\nTILE number=5 type=floor\n");
  WriteBytes(root_ / "data" / "other.map", CellFileBytes());
  Data("past.def", "TILE number=20 type=wall\n");
  FileOpens bitmapOpens(root_ / "data" / "tiles.bmp"), definitionOpens(root_ / "data" / "tiles.def"),
      cellOpens(root_ / "data" / "cells.map"), otherBitmapOpens(root_ / "data" / "other.bmp"),
      otherDefinitionOpens(root_ / "data" / "other.def"), otherCellOpens(root_ / "data" / "other.map");
  if (!bitmapOpens.Watching() || !definitionOpens.Watching() || !cellOpens.Watching() ||
      !otherBitmapOpens.Watching() || !otherDefinitionOpens.Watching() || !otherCellOpens.Watching()) {
    GTEST_SKIP() << "no inotify here";
  }
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  const int32_t bitmapOnce = bitmapOpens.Take(), definitionsOnce = definitionOpens.Take(),
                cellsOnce = cellOpens.Take();
  ASSERT_GT(bitmapOnce, 0);
  const int32_t floorBefore = GameMap().GetCellLayer(0, 3, 0);
  const TileType wallBefore = GameMap().GetTileDef(5)->type;

  const std::string level = ReadText(root_ / "data" / "test.lev");
  const std::string bitmap = "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n";
  const std::string otherBitmap = "MAPTILEBITMAP file=other.bmp tileheight=16 tilewidth=16\n";
  const std::string definitions = "MAPTILEDEFINE file=tiles.def\n";
  const std::string otherDefinitions = "MAPTILEDEFINE file=other.def\n";
  const std::string cells = "MAPTILEDATA file=cells.map\n";
  const std::string otherCells = "MAPTILEDATA file=other.map\n";
  auto times = [](const std::string& text, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) out += text;
    return out;
  };
  std::string cases_of_letters;
  for (const char* name : {"TILES.BMP", "Tiles.bmp", "tiles.BMP", "tILES.bmp"}) {
    cases_of_letters += "MAPTILEBITMAP file=" + std::string(name) + " tileheight=16 tilewidth=16\n";
  }
  // The same files again through "." folders and either separator.
  std::string spellings;
  for (const std::string record : {"MAPTILEBITMAP file=%stiles.bmp tileheight=16 tilewidth=16\n",
                                   "MAPTILEDEFINE file=%stiles.def\n", "MAPTILEDATA file=%scells.map\n"}) {
    for (int32_t i = 0; i < 50; ++i) {
      for (const char* folders : {"./", ".\\", "./.\\", ".\\./"}) {
        std::string line = record;
        spellings += line.replace(line.find("%s"), 2, folders);
      }
    }
  }
  struct Case {
    const char* name;
    std::string mapRecords;
    bool loads;
    bool otherFiles;  // the other picture, definitions and cells were named too
    bool first = false;  // the first load of the program: no level before holds a picture
    int32_t floorPastColumn10 = 2;  // as a 20-cell wide map reads its cells
  };
  const Case cases[] = {
      {"each record many times", times(bitmap, 200) + times(definitions, 200) + times(cells, 200), true, false},
      {"records between the repeats", bitmap + "NAME name=Again\n" + bitmap + definitions + "SCALE multiplier=1\n" +
           definitions + cells, true, false},
      {"a cut after the definitions", bitmap + definitions + bitmap + cells, false, false},
      {"cuts and definitions in turn", times(bitmap + definitions, 3) + cells, true, false},
      {"the picture named in other letter cases", times(cases_of_letters, 50) + definitions + cells, true, false},
      {"the picture named in other letter cases, first load", times(cases_of_letters, 50) + definitions + cells,
       true, false, true},
      {"the files named through \".\" folders", spellings + cells, true, false},
      {"the files named through \".\" folders, first load", spellings + cells, true, false, true},
      {"two pictures in turn", times(otherBitmap + bitmap, 50) + definitions + cells, true, true},
      {"two pictures in turn, first load", times(otherBitmap + bitmap, 50) + definitions + cells, true, true, true},
      {"two pictures and their definitions in turn",
       times(otherBitmap + otherDefinitions + bitmap + definitions, 50) + cells, true, true},
      {"two definitions files in turn", bitmap + times(otherDefinitions + definitions, 50) + cells, true, true},
      {"two cell files in turn", bitmap + definitions + times(otherCells + cells, 50), true, true},
      {"cells read while the map was narrower", bitmap + otherDefinitions + cells + definitions, true, true, false, 0},
      {"definitions named again after others", bitmap + definitions + otherDefinitions + definitions + cells, true,
       true},
      {"definitions naming a tile past the tile set", bitmap + "MAPTILEDEFINE file=past.def\n" + definitions + cells,
       true, false},
  };
  const size_t mapAt = level.find(bitmap);
  ASSERT_NE(mapAt, std::string::npos);
  const size_t mapLength = bitmap.size() + definitions.size() + cells.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = level;
    text.replace(mapAt, mapLength, c.mapRecords);
    Data("repeats.lev", text);
    if (c.first) level_->Unload();
    EXPECT_EQ(level_->Load("data\\repeats.lev"), c.loads) << level_->LastError();
    EXPECT_LE(bitmapOpens.Take(), bitmapOnce) << "the tile picture is decoded once at the most";
    EXPECT_EQ(definitionOpens.Take(), definitionsOnce);
    EXPECT_EQ(cellOpens.Take(), c.loads ? cellsOnce : 0);
    EXPECT_LE(otherBitmapOpens.Take(), c.otherFiles ? bitmapOnce : 0);
    EXPECT_LE(otherDefinitionOpens.Take(), c.otherFiles ? definitionsOnce : 0);
    EXPECT_LE(otherCellOpens.Take(), c.otherFiles ? cellsOnce : 0);
    if (!c.loads) continue;
    EXPECT_EQ(GameMap().TileCount(), 16) << "cut from tiles.bmp, the last picture named";
    EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), floorBefore);
    EXPECT_EQ(GameMap().GetCellLayer(0, 15, 0), c.floorPastColumn10);
    ASSERT_NE(GameMap().GetTileDef(5), nullptr);
    EXPECT_EQ(GameMap().GetTileDef(5)->type, wallBefore);
    EXPECT_EQ(GameMap().MapWidth(), 20);
    EXPECT_EQ(GameMap().CellFile(), "cells.map");
  }
}

// A tile picture cut again after the cells empties the map: the level loads
// with its map not loaded, never with the cells read before the cut.
TEST_F(LevelTest, ACutAfterTheCellsLeavesTheMapUnloaded) {
  ASSERT_TRUE(LoadWith("MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n")) << level_->LastError();
  EXPECT_FALSE(level_->IsMapLoaded());
  EXPECT_FALSE(GameMap().CellsLoaded());
  EXPECT_EQ(GameMap().TileCount(), 16) << "cut from the picture named last";
  ASSERT_NE(GameMap().GetTileDef(5), nullptr);
  EXPECT_EQ(GameMap().GetTileDef(5)->type, TileType::None) << "the definitions went with the cut";
  EXPECT_EQ(GameMap().MapWidth(), 0);
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 0);
  EXPECT_EQ(GameMap().GetCellLayer(0, 0, 5), 0);
  EXPECT_EQ(units_->CountUnits(), 2) << "the units stay";
  // The same cells named again after the cut load the map once more.
  ASSERT_TRUE(LoadWith("MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
                       "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n"))
      << level_->LastError();
  EXPECT_TRUE(level_->IsMapLoaded());
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 5);
}

// A level's cell file ending in a lower-case "m" holds one byte a cell after
// its version word, whatever that word says; one ending in an upper-case "M"
// is read by its version like any other.
TEST_F(LevelTest, TheCellFileNameTellsHowALevelReadsItsCells) {
  std::vector<uint8_t> bytePerCell = {2, 0, 0, 0};
  for (int32_t cell = 0; cell < 20 * 10; ++cell) bytePerCell.push_back(cell == 3 ? 5 : 2);
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"bytes.m", bytePerCell},
      {"words.M", CellFileBytes()},  // version 2: two bytes a cell and overlay words
  };
  const std::string level = ReadText(root_ / "data" / "test.lev");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteBytes(root_ / "data" / c.file, c.bytes);
    std::string text = level;
    const std::string cells = "MAPTILEDATA file=cells.map\n";
    text.replace(text.find(cells), cells.size(), "MAPTILEDATA file=" + std::string(c.file) + "\n");
    Data("named.lev", text);
    ASSERT_TRUE(level_->Load("data\\named.lev")) << level_->LastError();
    ASSERT_TRUE(level_->IsMapLoaded());
    EXPECT_EQ(GameMap().CellFile(), c.file);
    EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 5);
    EXPECT_EQ(GameMap().GetCellLayer(0, 5, 0), 2);
    EXPECT_EQ(GameMap().GetCellLayer(0, 19, 9), 2);
    EXPECT_EQ(GameMap().GetCellLayer(1, 19, 9), 0);
    EXPECT_EQ(GameMap().GetCellLayer(1, 3, 0), 0);
  }
}

// One object-type file named by a level in many letter cases is read once in
// that load, though each name stays a type of its own; so is a type file that
// fails, named by the spawn object of every unit.
TEST_F(LevelTest, AnObjectTypeFileNamedInManyLetterCasesIsReadOnce) {
  Data("spawner.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nSPAWNOBJECT file=bad.uni\n"
                      "ANIMATION state=idle numframes=1\nFRAME tile=0 time=5\n");
  Data("bad.uni", "ANIMATION state=idle numframes=0\n");
  FileOpens heroOpens(root_ / "data" / "hero.uni"), badOpens(root_ / "data" / "bad.uni"),
      spriteOpens(root_ / "data" / "sprites.bmp");
  if (!heroOpens.Watching() || !badOpens.Watching() || !spriteOpens.Watching()) GTEST_SKIP() << "no inotify here";
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  const int32_t heroOnce = heroOpens.Take(), spritesOnce = spriteOpens.Take();
  ASSERT_GT(heroOnce, 0);

  // "hero.uni" in 58 spellings: with the fixture's own types and the three the
  // level preloads, the 64 type slots are full.
  std::string units;
  std::vector<std::string> names;
  const size_t letters[] = {0, 1, 2, 3, 5, 6, 7};
  for (int32_t n = 1; names.size() < 58; ++n) {
    std::string name = "hero.uni";
    for (size_t bit = 0; bit < std::size(letters); ++bit) {
      char& letter = name[letters[bit]];
      if ((n >> bit) & 1) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    }
    names.push_back(name);
    units += "<UNIT file=" + name + " tileposx=" + std::to_string(16 * (names.size() % 20)) + ".0 tileposy=32.0>\n";
  }
  ASSERT_TRUE(LoadWith(units)) << level_->LastError();
  EXPECT_EQ(heroOpens.Take(), heroOnce) << "read once for every spelling";
  EXPECT_LE(spriteOpens.Take(), spritesOnce);
  for (const std::string& name : names) {
    const ObjectType* type = units_->Types().Find(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->file, name) << "each name a type of its own";
    EXPECT_NE(type, units_->Types().Find("hero.uni")) << name;
    EXPECT_EQ(type->useCount, 1) << name;
    EXPECT_EQ(type->tilesAcross, 2) << name;
    EXPECT_EQ(type->kind, ObjectKind::Friendly) << name;
    ASSERT_NE(type->GetAnimation(UnitState::MoveRight), nullptr) << name;
    EXPECT_EQ(type->GetAnimation(UnitState::Idle)->frames[1].sound, "step.wav") << name;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(GetWorldServices().PictureSize(type->picture, width, height)) << name;
  }

  std::string spawners;
  for (int32_t i = 0; i < 100; ++i) {
    spawners += "<UNIT file=spawner.uni tileposx=" + std::to_string(16 * (i % 20)) + ".0 tileposy=" +
                std::to_string(16 * (i / 20)) + ".0>\n";
  }
  ASSERT_TRUE(LoadWith(spawners)) << level_->LastError();
  EXPECT_EQ(badOpens.Take(), 1) << "a type file that fails is read once too";
  EXPECT_EQ(units_->Types().Find("bad.uni"), nullptr);
}

// Names in other letter cases cost one resolution each per load: a level
// naming its files in turn in two cases, over and over, scans the data folder
// no more often than one naming each case once.
TEST_F(LevelTest, ANameInAnotherLetterCaseIsResolvedOncePerLoad) {
  for (int32_t i = 0; i < 180; ++i) Data("filler" + std::to_string(i) + ".txt", "x");
  FileOpens scans(root_ / "data");
  if (!scans.Watching()) GTEST_SKIP() << "no inotify here";
  auto records = [](int32_t n) {
    std::string text;
    for (const char* record :
         {"MAPTILEBITMAP file=%s.BMP tileheight=16 tilewidth=16\n", "MAPTILEDEFINE file=%s.DEF\n"}) {
      for (int32_t i = 0; i < n; ++i) {
        for (const char* name : {"TILES", "Tiles"}) {
          std::string line = record;
          text += line.replace(line.find("%s"), 2, name);
        }
      }
    }
    for (int32_t i = 0; i < n; ++i) text += "MAPTILEDATA file=CELLS.MAP\nMAPTILEDATA file=Cells.Map\n";
    for (int32_t i = 0; i < std::clamp(n, 2, 100); ++i) {
      text += "<UNIT file=" + std::string(i % 2 ? "HERO.UNI" : "Hero.Uni") + " tileposx=" +
              std::to_string(16 * (i % 20)) + ".0 tileposy=" + std::to_string(16 * (i / 20)) + ".0>\n";
    }
    return text;
  };
  Data("once.lev", records(1));
  ASSERT_TRUE(level_->Load("data\\once.lev")) << level_->LastError();
  const int32_t scansOnce = scans.Take();
  Data("cases.lev", records(500));
  ASSERT_TRUE(level_->Load("data\\cases.lev")) << level_->LastError();
  EXPECT_EQ(scans.Take(), scansOnce) << "a name already seen in this load is not resolved again";
  EXPECT_EQ(GameMap().TileBitmapFile(), "Tiles.BMP");
  EXPECT_EQ(GameMap().CellFile(), "Cells.Map");
  EXPECT_EQ(units_->CountUnits(), 100);
  // Every record a spelling not seen before: the folder is listed once for all.
  std::string fresh = records(1);
  for (int32_t i = 0; i < 500; ++i) {
    std::string name = "tiles.def";
    for (size_t bit = 0; bit < name.size(); ++bit) {
      if (((i + 1) >> bit) & 1) name[bit] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[bit])));
    }
    for (int32_t k = 0; k < i / 128; ++k) name = (k % 2 ? ".\\" : "./") + name;
    fresh += "MAPTILEDEFINE file=" + name + "\n";
  }
  Data("fresh.lev", fresh);
  ASSERT_TRUE(level_->Load("data\\fresh.lev")) << level_->LastError();
  EXPECT_EQ(scans.Take(), scansOnce) << "names not seen before cost no folder scan of their own";
}

// More pictures named in turn than the registry has slots: each is decoded
// once for its record (the one in effect once more at the end at the most),
// on the tools' registry and on the game's; the same for an object type.
TEST_F(LevelTest, MorePicturesThanSlotsAreEachDecodedOnce) {
  constexpr int32_t kPictures = 140;
  static_assert(kPictures > HeadlessWorldServices::kPictureSlots);
  std::vector<std::unique_ptr<FileOpens>> opens;
  std::string level, type;
  for (int32_t i = 0; i < kPictures; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".bmp";
    WriteBytes(root_ / "data" / name, world_test::MakeBmp(128, i == kPictures - 1 ? 48 : 32));
    opens.push_back(std::make_unique<FileOpens>(root_ / "data" / name));
    if (!opens.back()->Watching()) GTEST_SKIP() << "no inotify here";
  }
  for (int32_t round = 0; round < 10; ++round) {
    for (int32_t i = 0; i < kPictures; ++i) {
      level += "MAPTILEBITMAP file=pic" + std::to_string(i) + ".bmp tileheight=16 tilewidth=16\n";
      type += "BITMAP file=pic" + std::to_string(i) + ".bmp tileheight=16 tilewidth=16\n";
    }
  }
  Data("pictures.lev", level + "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n");
  Data("pictures.uni", type + "ANIMATION state=idle numframes=1\nFRAME tile=0 time=5\n");
  const auto decodes = [&opens](int32_t& most) {
    int32_t total = 0;
    most = 0;
    for (auto& file : opens) {
      const int32_t n = file->Take();
      total += n;
      most = std::max(most, n);
    }
    return total;
  };
  world_test::OnEachRegistry([&](const std::function<int32_t()>& pictures) {
    int32_t most = 0;
    ASSERT_TRUE(level_->Load("data\\pictures.lev")) << level_->LastError();
    EXPECT_LE(decodes(most), kPictures + 1);
    EXPECT_LE(most, 2);
    EXPECT_EQ(GameMap().TileCount(), 24) << "cut from the last picture named";
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetWorldServices().PictureSize(level_->backgroundPicture, width, height));
    EXPECT_EQ(height, 48);
    EXPECT_EQ(pictures(), 1) << "only the picture in effect stays registered";
    level_->Unload();
    {
      ObjectTypeList list;
      const ObjectType* t = list.Acquire("pictures.uni");
      ASSERT_NE(t, nullptr);
      EXPECT_LE(decodes(most), kPictures + 1);
      EXPECT_LE(most, 2);
      EXPECT_EQ(t->tilesDown, 3) << "the last picture named";
      EXPECT_EQ(pictures(), 1);
    }
    EXPECT_EQ(pictures(), 0);
  });
}

// Two loose files whose names differ only in letter case are two files: the
// last record names the one in effect, for tile pictures, definitions, cells,
// object types and their pictures, on both registries.
TEST_F(LevelTest, LooseFilesWhoseNamesDifferOnlyInCaseAreTwoFiles) {
  WriteBytes(root_ / "data" / "Tiles.bmp", world_test::MakeBmp(128, 48));
  Data("TILES.DEF", "TILE number=5 type=floor\n");
  std::vector<uint8_t> cells = CellFileBytes();
  cells[4] = 7;  // cell (0, 0)
  WriteBytes(root_ / "data" / "CELLS.MAP", cells);
  WriteBytes(root_ / "data" / "Sprites.bmp", world_test::MakeBmp(64, 16));
  Data("HERO.UNI", "BITMAP file=Sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=character\n"
                   "ANIMATION state=idle numframes=1\nFRAME tile=3 time=5\n");
  struct Case {
    const char* picture[2];
    const char* definitions[2];
    const char* cellFile[2];
    int32_t tiles, pictureHeight;
    TileType tile5;
    int32_t cell00;
  };
  const Case cases[] = {
      {{"tiles.bmp", "Tiles.bmp"}, {"tiles.def", "TILES.DEF"}, {"cells.map", "CELLS.MAP"}, 24, 48, TileType::Floor, 7},
      {{"Tiles.bmp", "tiles.bmp"}, {"TILES.DEF", "tiles.def"}, {"CELLS.MAP", "cells.map"}, 16, 32,
       TileType::Obstruction, 2},
  };
  world_test::OnEachRegistry([&](const std::function<int32_t()>&) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.picture[1]);
      std::string text;
      for (const char* picture : c.picture) {
        text += "MAPTILEBITMAP file=" + std::string(picture) + " tileheight=16 tilewidth=16\n";
      }
      for (const char* definitions : c.definitions) text += "MAPTILEDEFINE file=" + std::string(definitions) + "\n";
      for (const char* cellFile : c.cellFile) text += "MAPTILEDATA file=" + std::string(cellFile) + "\n";
      text += "<UNIT file=hero.uni tileposx=16.0 tileposy=16.0>\n<UNIT file=HERO.UNI tileposx=32.0 tileposy=16.0>\n";
      Data("cases.lev", text);
      ASSERT_TRUE(level_->Load("data\\cases.lev")) << level_->LastError();
      EXPECT_EQ(GameMap().TileCount(), c.tiles);
      int32_t width = 0, height = 0;
      ASSERT_TRUE(GetWorldServices().PictureSize(level_->backgroundPicture, width, height));
      EXPECT_EQ(height, c.pictureHeight);
      ASSERT_NE(GameMap().GetTileDef(5), nullptr);
      EXPECT_EQ(GameMap().GetTileDef(5)->type, c.tile5);
      EXPECT_EQ(GameMap().GetCellLayer(0, 0, 0), c.cell00);

      const ObjectType* lower = units_->Types().Find("hero.uni");
      const ObjectType* upper = units_->Types().Find("HERO.UNI");
      ASSERT_NE(lower, nullptr);
      ASSERT_NE(upper, nullptr);
      EXPECT_EQ(lower->kind, ObjectKind::Friendly);
      EXPECT_EQ(upper->kind, ObjectKind::Character);
      EXPECT_EQ(upper->GetAnimation(UnitState::Idle)->frames[0].tile, 3);
      ASSERT_TRUE(GetWorldServices().PictureSize(lower->picture, width, height));
      EXPECT_EQ(width, 32);
      ASSERT_TRUE(GetWorldServices().PictureSize(upper->picture, width, height));
      EXPECT_EQ(width, 64);
    }
    level_->Unload();
  });
}

// A map record that fails says why: the map's reason follows the colon.
TEST_F(LevelTest, AMapRecordThatFailsSaysWhy) {
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  Data("badtype.def", "TILE number=3 type=wall\n");
  Data("past.def", "TILE number=20 type=wall\n");
  Data("zero.def", "DIMENSIONS mapwidth=0\n");
  const std::string bitmap = "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n";
  struct Case {
    std::string records;
    const char* reason;
  };
  const Case cases[] = {
      {bitmap + "MAPTILEDEFINE file=tiles.def\n" + bitmap + "MAPTILEDATA file=cells.map\n",
       "no tile definitions have been read since the tile picture was cut"},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=256\n", "wider than the picture"},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=64 tilewidth=16\n", "higher than the picture"},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=0 tilewidth=16\n", "tile size"},
      // Refused where it stands, though a later cut would drop what it gave.
      {bitmap + "MAPTILEDEFINE file=badtype.def\n" + bitmap + "MAPTILEDEFINE file=tiles.def\n",
       "Unknown tile type \"wall\""},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\nMAPTILEDEFINE file=tiles.def\n"
       "MAPTILEDEFINE file=" + std::string(300, 'd') + ".def\n",
       "longer than"},
      // Checked against the map the records before leave, though it is made only at the end.
      {bitmap + "MAPTILEDEFINE file=tiles.def\nMAPTILEDEFINE file=zero.def\nMAPTILEDATA file=cells.map\n",
       "the map is 0x10 cells"},
      {bitmap + "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=missing.map\n", "missing.map cannot be read"},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=8 tilewidth=8\nMAPTILEDEFINE file=past.def\n" + bitmap +
           "MAPTILEDEFINE file=tiles.def\n",
       "Unknown tile type \"wall\""},
      {"MAPTILEBITMAP file=tiles.bmp tileheight=8 tilewidth=8\n<UNIT file=hero.uni tileposx=1000 tileposy=0>\n" +
           bitmap,
       "x outside the world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    Data("reasons.lev", c.records);
    EXPECT_FALSE(level_->Load("data\\reasons.lev"));
    const std::string& error = level_->LastError();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.substr(error.size() - 2), ": ") << error;
    EXPECT_EQ(level_->name, "Test deck") << "the level before stays";
  }
}

// Times, timers, counts and coordinates beyond the range the rules' sums
// need are clamped to +-kMaxFileMagnitude, shake offsets to +-kMaxShakeOffset
// and a negative shake speed to 0: no later sum can overflow.
TEST_F(LevelTest, ExtremeNumbersAreClampedToTheRangesTheRulesNeed) {
  const std::string health(UnitStatName(UnitStat::Health));
  ASSERT_TRUE(LoadWith("COUNTDOWNDATA time=2147483647 delay=-2147483648\n"
                       "SHAKEDATA time=2147483647 timer=-2147483648 offset=-2147483648 originaloffset=2147483647 "
                       "speed=-2147483648\n"
                       "EXPLODEDATA time=2147483647 rate=-2147483648 timer=2147483647 left=2147483647 "
                       "top=-2147483648 right=2147483647 bottom=5\n"
                       "PLAYERSTATS player=0 Ammo=2147483647 Money=-2147483648\n"
                       "<UNIT file=hero.uni frametime=2147483647 " + health + "=-2147483648>\n"
                       "<AIDATA index=3 unitindex=2 timeinstate=2147483647 isstucktimer=-2147483648>\n"))
      << level_->LastError();
  EXPECT_EQ(level_->countdownTime, kMaxFileMagnitude);
  EXPECT_EQ(level_->countdownDelay, -kMaxFileMagnitude);
  EXPECT_EQ(level_->shake.time, kMaxFileMagnitude);
  EXPECT_EQ(level_->shake.timer, -kMaxFileMagnitude);
  EXPECT_EQ(level_->shake.offset, -kMaxShakeOffset);
  EXPECT_EQ(level_->shake.originalOffset, kMaxShakeOffset);
  EXPECT_EQ(level_->shake.speed, 0);
  EXPECT_EQ(level_->explosionTime, kMaxFileMagnitude);
  EXPECT_EQ(level_->explosionRate, -kMaxFileMagnitude);
  EXPECT_EQ(level_->explosionTimer, kMaxFileMagnitude);
  EXPECT_EQ(level_->explosionLeft, kMaxFileMagnitude);
  EXPECT_EQ(level_->explosionTop, -kMaxFileMagnitude);
  EXPECT_EQ(level_->explosionBottom, 5);
  EXPECT_EQ((*stats_)->players[0].ammo, kMaxFileMagnitude);
  EXPECT_EQ((*stats_)->players[0].money, -kMaxFileMagnitude);
  const Unit* unit = units_->GetUnit(2);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->frameTime, kMaxFileMagnitude);
  EXPECT_EQ(unit->Stat(UnitStat::Health), -kMaxFileMagnitude);
  EXPECT_EQ(units_->AISlots()[3].timeInState, kMaxFileMagnitude);
  EXPECT_EQ(units_->AISlots()[3].isStuckTimer, -kMaxFileMagnitude);
  // Values inside the ranges are kept as they are.
  ASSERT_TRUE(LoadWith("COUNTDOWNDATA time=999999999 delay=-7\nSHAKEDATA time=5 offset=-4096 speed=12\n"));
  EXPECT_EQ(level_->countdownTime, 999999999);
  EXPECT_EQ(level_->countdownDelay, -7);
  EXPECT_EQ(level_->shake.offset, -4096);
  EXPECT_EQ(level_->shake.speed, 12);
}

// A file supplies no more units than the slots hold: the error names the limit.
TEST_F(LevelTest, MoreUnitsThanSlotsNameTheLimit) {
  std::string units;
  for (int32_t i = 0; i < kMaxUnits; ++i) units += "<UNIT file=egg.uni tileposx=1 tileposy=1>\n";
  EXPECT_FALSE(LoadWith(units));
  EXPECT_NE(level_->LastError().find("UNIT egg.uni: no free slot (at most 512 units)"), std::string::npos)
      << level_->LastError();
  EXPECT_FALSE(LoadWith("<UNIT file=egg.uni index=100000>\n"));
  EXPECT_NE(level_->LastError().find("UNIT slot 100000 out of range (0 to 511: at most 512 units)"),
            std::string::npos)
      << level_->LastError();
}

// A level naming more object types than the list holds: the error names that limit too.
TEST_F(LevelTest, MoreObjectTypesThanTheListHoldsNameTheLimit) {
  const std::string egg = ReadText(root_ / "data" / "egg.uni");
  std::string units;
  for (int32_t i = 0; i <= kMaxObjectTypes; ++i) {
    Data("t" + std::to_string(i) + ".uni", egg);
    units += "<UNIT file=t" + std::to_string(i) + ".uni tileposx=1 tileposy=1>\n";
  }
  EXPECT_FALSE(LoadWith(units));
  EXPECT_NE(level_->LastError().find("at most 64 object types"), std::string::npos) << level_->LastError();
}

TEST_F(LevelTest, AcceptedRecords) {
  ASSERT_TRUE(LoadWith("SCALE multiplier=2\n<UNIT file=hero.uni name=player tileposx=10 tileposy=4>\n"
                       "<UNIT name=Nothing file=egg.uni tileposx=1 tileposy=1 state=dying>\n"));
  EXPECT_FLOAT_EQ(units_->GetUnit(2)->x, 20);
  EXPECT_FLOAT_EQ(units_->GetUnit(2)->lastY, 8);
  EXPECT_FLOAT_EQ(units_->GetUnit(2)->lastX, 20) << "no last place: where it stands";
  EXPECT_EQ(level_->SpecialUnitSlot(SpecialUnit::Player), 2) << "the later unit named player";
  ASSERT_TRUE(LoadWith("COUNTDOWNDATA time=9000 shake=0 fadered=0\n"));
  EXPECT_EQ(level_->countdownShake, 0) << "a countdown may go without its shakes";
  EXPECT_EQ(level_->countdownRedFade, 0) << "and without the red fade";

  Data("pickup.uni", "OBJECTTYPE type=pickup\nCOLLISION action=Give1Key\n");
  Data("trig.uni", "OBJECTTYPE type=trigger\n");
  ASSERT_TRUE(LoadWith("<UNIT file=pickup.uni action=IFNOEGGS>\n<UNIT file=trig.uni action=IFNOEGGS>\n"
                       "PLAYERSTATS Ammo=5\n"));
  EXPECT_TRUE(units_->GetUnit(2)->ActionText().empty()) << "a pickup's action is not read";
  EXPECT_EQ(units_->GetUnit(3)->ActionText(), "IFNOEGGS");
  EXPECT_TRUE(level_->playerStatsPresent);
  EXPECT_EQ((*stats_)->players[0].ammo, 0) << "PLAYERSTATS without a player index sets nothing";

  ASSERT_TRUE(LoadWith("<MISSION text=" + std::string(1024, 'x') + ">\nHARDNESSBIAS scanner=0\n"));
  EXPECT_EQ(level_->missionText, "Clear the deck") << "a 1024-character mission is ignored";
  EXPECT_EQ(level_->scannerAllowed, 0);
  EXPECT_NE(SaveText("data\\s.lev", false).find("HARDNESSBIAS health=1.500000 scanner=0"), std::string::npos);
  ASSERT_TRUE(LoadWith("<MISSION text=" + std::string(1023, 'y') + ">\nVARIABLE hash=5 value=7\nGAMMADATA x=1\n"));
  EXPECT_EQ(level_->missionText.size(), 1023u);
  EXPECT_EQ(SaveText("data\\s.lev", false).find("scanner"), std::string::npos);
}

// Numbers a file spells as "nan", "inf" or in hexadecimal are no numbers:
// they read as 0, never as a non-finite position or bias.
TEST_F(LevelTest, NonDecimalFloatsReadAsZero) {
  ASSERT_TRUE(LoadWith("HARDNESSBIAS health=nan\n<UNIT file=egg.uni tileposx=inf tileposy=0x40 "
                       "lastposx=NaN lastposy=-infinity>\n"))
      << level_->LastError();
  EXPECT_EQ(level_->hardnessBias, 0.0f);
  const Unit* egg = units_->GetUnit(2);
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->x, 0.0f);
  EXPECT_EQ(egg->y, 0.0f) << "0x40 reads as its leading 0";
  EXPECT_EQ(egg->lastX, 0.0f);
  EXPECT_EQ(egg->lastY, 0.0f);
  EXPECT_FALSE(LoadWith("SCALE multiplier=nan\n")) << "a scale of 0 is refused";
}

// The world is 100 tiles across whatever the map's size: what the game may
// write anywhere in it loads back, and what lies outside it is not written.
TEST_F(LevelTest, SavesLoadUnitsAnywhereInTheWorld) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  ASSERT_EQ(GameMap().MapWidth(), 20);
  Unit& egg = *units_->GetUnit(1);
  egg.x = 1599.5f;  // far right of the 20-cell map, inside the 100-tile world
  egg.y = 800.0f;
  egg.lastX = 1590.0f;
  egg.lastY = 790.0f;
  int32_t shot = -1;
  ASSERT_TRUE(units_->CreateUnit("egg.uni", shot));
  units_->GetUnit(shot)->x = 1600.0f;  // just outside: the unit update removes such units
  for (bool isSave : {true, false}) {
    const std::string text = SaveText(isSave ? "saves\\edge.sav" : "data\\edge.lev", isSave);
    EXPECT_EQ(text.find("tileposx=1600.000000"), std::string::npos) << "a unit outside the world is left out";
    ASSERT_TRUE(level_->Load(isSave ? "saves\\edge.sav" : "data\\edge.lev")) << level_->LastError();
    EXPECT_EQ(units_->CountUnits(), 2);
    int32_t found = -1;
    for (int32_t slot = 0; slot < kMaxUnits && found == -1; ++slot) {
      const Unit* u = units_->GetUnit(slot);
      if (u != nullptr && u->x == 1599.5f) found = slot;
    }
    ASSERT_NE(found, -1) << text;
    EXPECT_EQ(units_->GetUnit(found)->y, 800.0f);
    if (isSave) {
      EXPECT_EQ(units_->GetUnit(found)->lastX, 1590.0f);
    }
    // Put the unit outside the world again for the next round.
    ASSERT_TRUE(units_->CreateUnit("egg.uni", shot));
    units_->GetUnit(shot)->y = -1.0f;
  }
}

// A save's name may hold dots of its own: the last one starts the extension.
TEST_F(LevelTest, ASaveNamedWithADotIsASave) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  units_->GetUnit(1)->ownerUnit = 0;  // written in saves only
  SaveText("saves\\v1.2.sav", true);
  int runs = 0;
  SetActionRunner([&](std::string_view, int32_t) { return ++runs > 0; });
  ASSERT_TRUE(level_->Load("saves\\v1.2.sav")) << level_->LastError();
  EXPECT_EQ(runs, 0) << "a save's ACTION does not run";
  EXPECT_EQ(level_->filePath, "saves\\v1.2.lev");
  EXPECT_EQ(units_->GetUnit(1)->ownerUnit, 0);
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  EXPECT_EQ(runs, kHasLevelActionRecords ? 1 : 0) << "a level's ACTION does";
}

TEST_F(LevelTest, DoorMarksFollowDoorStates) {
  WriteBytes(root_ / "data" / "door.bmp", world_test::MakeBmp(32, 16));
  Data("door.uni", "BITMAP file=door.bmp tileheight=16 tilewidth=32\nOBJECTTYPE type=door\n"
                   "ANIMATION state=closed numframes=1\nANIMATION state=open numframes=1\n"
                   "SPAWN state=closed\n");
  ASSERT_TRUE(LoadWith("<UNIT file=door.uni tileposx=160 tileposy=32>\n"));
  EXPECT_EQ(GameMap().GetCellLayer(2, 10, 2), 1);
  EXPECT_EQ(GameMap().GetCellLayer(2, 11, 2), 1);
  EXPECT_EQ(GameMap().GetCellLayer(2, 12, 2), 0);
  units_->GetUnit(2)->state = UnitState::Open;
  level_->RefreshDoorTiles();
  EXPECT_EQ(GameMap().GetCellLayer(2, 10, 2), 0);
  level_->MarkDoorTiles(2, false);
  EXPECT_EQ(GameMap().GetCellLayer(2, 11, 2), 1);
  RemoveUnitFromGame(*units_, *level_, 2);
  EXPECT_EQ(GameMap().GetCellLayer(2, 11, 2), 0) << "removing the door clears its marks";
}

TEST(GameModes, Names) {
  EXPECT_EQ(GameModeFromName("countdown"), GameMode::CountDown);
  EXPECT_EQ(GameModeFromName("ENDGAME"), GameMode::EndGame);
  EXPECT_EQ(GameModeFromName("sideways"), GameMode::Normal);
  EXPECT_EQ(GameModeName(static_cast<GameMode>(5)), "");
  EXPECT_EQ(GameModeName(GameMode::Destruction), "Destruction");
}

TEST_F(LevelTest, DataToolLoadsAndSaves) {
  const std::string command = std::string(SKARNWAR_DATA_EXE) + " level -C " + root_.string() +
                              " 'data\\test.lev' --save data/tool.lev > " + (root_ / "out.txt").string() +
                              " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(root_ / "out.txt");
  const std::string out = ReadText(root_ / "out.txt");
  EXPECT_NE(out.find("name: Test deck"), std::string::npos) << out;
  EXPECT_NE(out.find("map: 20 x 10"), std::string::npos) << out;
  EXPECT_NE(out.find("hero.uni \"Player\""), std::string::npos) << out;
  EXPECT_NE(ReadText(root_ / "data" / "tool.lev").find("NAME name=\"Test deck\""), std::string::npos);

  Data("broken.lev", "MAPTILEBITMAP file=tiles.bmp\n");
  const std::string bad = std::string(SKARNWAR_DATA_EXE) + " level -C " + root_.string() +
                          " 'data\\broken.lev' > /dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 1);
}

// A level with player records reads in a data set without a weapon table,
// and the tool says that it found none.
TEST_F(LevelTest, DataToolWithoutAWeaponTable) {
  Data("stats.lev", ReadText(root_ / "data" / "test.lev") + "PLAYERSTATS Player=0 Ammo=7 Blaster=1\n");
  std::filesystem::remove(root_ / "data" / "toolsandweapons.wep");
  const std::string command = std::string(SKARNWAR_DATA_EXE) + " level -C " + root_.string() +
                              " 'data\\stats.lev' > " + (root_ / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(root_ / "out.txt");
  const std::string out = ReadText(root_ / "out.txt");
  EXPECT_NE(out.find("no weapon table found"), std::string::npos) << out;
  EXPECT_NE(out.find("Ammo=7"), std::string::npos) << out;
  EXPECT_EQ(out.find("outside the weapon table"), std::string::npos) << out;
}

}  // namespace
