// The editor screens driven through the real input with a scripted device,
// on the world fixture's 20 x 10 deck of 16-pixel tiles.
#include <gtest/gtest.h>

#include "support/fake_screen_host.h"

#include <functional>
#include <memory>
#include <string>

#include "app/game_services.h"
#include "core/input.h"
#include "display/display.h"
#include "editors/debug_screens.h"
#include "editors/editor_common.h"
#include "editors/editor_screen.h"
#include "editors/editor_screens.h"
#include "editors/editor_state.h"
#include "editors/level_editor.h"
#include "editors/map_editor.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/placeholder_screen.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "frontend/screen_table.h"
#include "platform/clock.h"
#include "platform/scripted_input_device.h"
#include "support/packed_archive.h"
#include "support/special_files.h"
#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/headless_world_services.h"
#include "world/map_edit.h"
#include "world/world_fixture.h"

namespace {

// The editors run with the editor and cheats switches on.
class FakeHost final : public FakeScreenHost {
 public:
  FakeHost() : FakeScreenHost(ScreenId::MapEdit, true, true) {}
};

class EditorTest : public world_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    WriteLevel();
    MakeGame();
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    device_ = device.get();
    ASSERT_TRUE(input_.Init(std::move(device), 0, 0, 400, 300));
    input_.SetActive(true, false);
    input_.SetMousePosition(0, 0);
    ai_ = std::make_unique<SlotOnlyAI>(*units_);
    rules_ = std::make_unique<GameContext>(GameContext{*units_, GameMap(), *level_, world_->Get(), stats_->Get(),
                                                       table_->Get(), services_, *ai_});
    context_ = std::make_unique<EditorContext>(
        EditorContext{ScreenContext{host_, display_, input_, nullptr, nullptr, world_->Get(), *level_, *units_,
                                    resources_, frontend_, menu_, rules_.get()},
                      editor_});
  }

  // The level keeps the tile picture its load took and gives it back when it
  // goes, so the next test reads its own "tiles.bmp" again.
  bool LoadLevel() { return level_->Load("data\\test.lev"); }

  // One frame of the screen after one input poll.
  void Frame(Screen& screen) {
    input_.Update(nullptr, 16);
    screen.Frame(*context_, 16, false);
  }
  // A key pressed for one frame, then released for one.
  void Press(Screen& screen, int key) {
    device_->SetKey(key, true);
    Frame(screen);
    device_->SetKey(key, false);
    Frame(screen);
  }
  void PressTimes(Screen& screen, int key, int times) {
    for (int i = 0; i < times; ++i) Press(screen, key);
  }
  void MouseTo(int32_t x, int32_t y) {
    device_->MoveMouse(x - input_.MouseX(), y - input_.MouseY());
  }
  void Button(int button, bool down) { device_->SetMouseButton(button, down); }
  // A click of `button` at a logical screen position, seen by one frame of `screen`.
  void Click(Screen& screen, int button, int32_t x, int32_t y) {
    MouseTo(x, y);
    Button(button, true);
    Frame(screen);
    Button(button, false);
  }
  void RightClick(Screen& screen, int32_t x, int32_t y) { Click(screen, 1, x, y); }
  void LeftClick(Screen& screen, int32_t x, int32_t y) { Click(screen, 0, x, y); }
  // The map editor's cursor on a row (rows move with Up and Down only).
  void GoToRow(Screen& screen, int32_t row) {
    while (host_.cursor != row) Press(screen, DIK_DOWN);
  }
  // Return on a map editor row: the status line it leaves.
  std::string ReturnOnRow(Screen& screen, int32_t row) {
    GoToRow(screen, row);
    Press(screen, DIK_RETURN);
    return host_.status;
  }

  static constexpr std::string_view kLevelLoaded = "Level Loaded, F2 game mode, F3 map edit, F10 level edit";
  // F1, the cursor down the level list to `path`, Return: the status line it leaves.
  std::string ChooseFromLevelList(std::string_view path) {
    ListSelectScreen lists{editorState_};
    host_.current = ScreenId::LevelSelect;
    lists.Enter(*context_, ScreenId::LevelSelect);
    for (int32_t i = 0; i < menu_.Count() && menu_.CurrentCommand() != path; ++i) Press(lists, DIK_DOWN);
    EXPECT_EQ(menu_.CurrentCommand(), path) << "listed";
    Press(lists, DIK_RETURN);
    lists.Leave(*context_, ScreenId::InGame);
    return host_.status;
  }
  // Runs `body` on the headless picture registry of the tools, then on the
  // game's (onGame), each installed as the world's services.
  void OnEachRegistry(const std::function<void(WorldServices& services, bool onGame)>& body) {
    HeadlessWorldServices headless;
    GameWorldServices game(display_, input_, nullptr, nullptr, platform::GetClock(), [](ScreenId) {});
    for (WorldServices* services : {static_cast<WorldServices*>(&headless), static_cast<WorldServices*>(&game)}) {
      const bool onGame = services == &game;
      SCOPED_TRACE(onGame ? "game registry" : "headless registry");
      ScopedWorldServices installed(*services);
      body(*services, onGame);
    }
  }

  platform::ScriptedInputDevice* device_ = nullptr;
  Input input_;
  Display display_;
  FakeHost host_;
  HeadlessWorldServices services_;
  std::unique_ptr<SlotOnlyAI> ai_;
  std::unique_ptr<GameContext> rules_;
  ScreenResources resources_;
  FrontendState frontend_;
  // The state the editor screens under test share.
  std::shared_ptr<EditorState> editorState_ = std::make_shared<EditorState>();
  EditorState& editor_ = *editorState_;
  MenuList menu_;
  std::unique_ptr<EditorContext> context_;  // the editor screens' parts take it whole
};

// ---- map editor

TEST_F(EditorTest, MapEditorValuesStayInTheirRanges) {
  MapEditScreen screen{editorState_};
  // No map loaded: the size rows act, from 0 to 100.
  GameMap().SetMapWidth(1);
  GoToRow(screen, kRowMapWidth);
  PressTimes(screen, DIK_LEFT, 3);
  EXPECT_EQ(GameMap().MapWidth(), 0);
  GameMap().SetMapWidth(99);
  PressTimes(screen, DIK_RIGHT, 3);
  EXPECT_EQ(GameMap().MapWidth(), 100);
  GoToRow(screen, kRowMapHeight);
  GameMap().SetMapHeight(1);
  PressTimes(screen, DIK_LEFT, 2);
  EXPECT_EQ(GameMap().MapHeight(), 0);

  ASSERT_TRUE(LoadLevel());
  // Once a map is loaded the size rows do nothing.
  host_.cursor = kRowMapWidth;
  Press(screen, DIK_RIGHT);
  EXPECT_EQ(GameMap().MapWidth(), 20);

  struct Case {
    int32_t row, start, key, presses, expected;
    const char* what;
  };
  const int32_t last = GameMap().TileCount() - 1;
  const Case cases[] = {
      {kRowSelectedTile, 1, DIK_LEFT, 3, 0, "tile low"},
      {kRowSelectedTile, last - 1, DIK_RIGHT, 3, last, "tile high"},
      {kRowTileType, 1, DIK_LEFT, 3, 0, "type low"},
      {kRowTileType, 15, DIK_RIGHT, 3, 16, "type high"},
      {kRowTileFrequency, 1, DIK_LEFT, 3, 0, "frequency low"},
      {kRowTileFrequency, 1, DIK_RIGHT, 3, 2, "frequency high"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GoToRow(screen, c.row);
    if (c.row == kRowSelectedTile) {
      GameMap().selectedTile = c.start;
    } else {
      GameMap().selectedTile = 3;
      const TileDef* def = GameMap().GetTileDef(3);
      if (c.row == kRowTileType) GameMap().SetTileType(3, static_cast<TileType>(c.start), def->frequency);
      if (c.row == kRowTileFrequency) GameMap().SetTileType(3, def->type, static_cast<TileFrequency>(c.start));
    }
    PressTimes(screen, c.key, c.presses);
    const TileDef* def = GameMap().GetTileDef(3);
    const int32_t value = c.row == kRowSelectedTile ? GameMap().selectedTile
                          : c.row == kRowTileType   ? static_cast<int32_t>(def->type)
                                                    : static_cast<int32_t>(def->frequency);
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(EditorTest, CursorRowsWrap) {
  MapEditScreen mapEditor{editorState_};
  Press(mapEditor, DIK_UP);
  EXPECT_EQ(host_.cursor, kRowGenerateWalls);
  Press(mapEditor, DIK_DOWN);
  EXPECT_EQ(host_.cursor, 0);

  ASSERT_TRUE(LoadLevel());
  LevelEditScreen levelEditor{editorState_};
  frontend_.selectedUnit = -1;
  Press(levelEditor, DIK_UP);
  EXPECT_EQ(host_.cursor, kRowLevelState);
  frontend_.selectedUnit = units_->FindUnit("Player");
  host_.cursor = 0;
  Press(levelEditor, DIK_UP);
  EXPECT_EQ(host_.cursor, kRowTriggerable);
}

TEST_F(EditorTest, MiddleDragCopiesABlockThatPastesOncePerLeftPress) {
  ASSERT_TRUE(LoadLevel());
  MapEditScreen screen{editorState_};
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) GameMap().SetCellLayer(0, x, y, 2);
  }
  GameMap().SetCellLayer(0, 2, 2, 7);
  GameMap().SetCellLayer(0, 4, 3, 8);
  // Drag from cell (2, 2) to (4, 3) and release: a 3 x 2 brush.
  MouseTo(2 * 16 + 5, 2 * 16 + 5);
  Button(2, true);
  Frame(screen);
  MouseTo(4 * 16 + 5, 3 * 16 + 5);
  Frame(screen);
  Button(2, false);
  Frame(screen);
  ASSERT_EQ(GameMap().brushWidth, 3);
  ASSERT_EQ(GameMap().brushHeight, 2);

  // Middle held, one left click at cell (10, 5): pasted once.
  MouseTo(10 * 16 + 5, 5 * 16 + 5);
  Button(2, true);
  Frame(screen);
  Button(0, true);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 10, 5), 7);
  EXPECT_EQ(GameMap().GetCellLayer(0, 12, 6), 8);
  // Keeping the left button down elsewhere neither pastes again nor paints.
  GameMap().SetCellLayer(0, 10, 5, 2);
  MouseTo(15 * 16 + 5, 5 * 16 + 5);
  Frame(screen);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 10, 5), 2);
  EXPECT_EQ(GameMap().GetCellLayer(0, 15, 5), 2);
  Button(0, false);
  Button(2, false);
  Frame(screen);
}

TEST_F(EditorTest, PaintingTakesTheModifiersAndStaysOnTheGrid) {
  ASSERT_TRUE(LoadLevel());
  MapEditScreen screen{editorState_};
  GameMap().selectedTile = 9;
  struct Case {
    int key;  // modifier held, 0 none
    int32_t layer, expected;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 9, "plain paints layer 0"},
      {DIK_LCONTROL, 1, 9, "ctrl paints layer 1"},
      {DIK_LSHIFT, 1, 9, "shift paints layer 1"},
      {DIK_LMENU, 0, 0, "alt clears layer 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameMap().SetCellLayer(c.layer, 5, 5, 2);
    MouseTo(5 * 16 + 3, 5 * 16 + 3);
    if (c.key != 0) device_->SetKey(c.key, true);
    Button(0, true);
    Frame(screen);
    Button(0, false);
    if (c.key != 0) device_->SetKey(c.key, false);
    Frame(screen);
    EXPECT_EQ(GameMap().GetCellLayer(c.layer, 5, 5), c.expected);
  }
  // A selected tile the tile set does not hold (one a larger set left behind)
  // is painted as it is; the map draws nothing for it.
  GameMap().selectedTile = GameMap().TileCount() + 3;
  LeftClick(screen, 6 * 16 + 3, 5 * 16 + 3);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 6, 5), GameMap().TileCount() + 3);
  GameMap().selectedTile = 9;
  // A view scrolled left of the map: the mouse at column -1 paints nothing,
  // not the last cell of the row above.
  GameMap().SetCellLayer(0, 19, 4, 2);
  GameMap().viewX = -16.0f;
  LeftClick(screen, 8, 5 * 16 + 3);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 19, 4), 2);
  EXPECT_EQ(GameMap().GetCellLayer(0, 0, 5), 2);
  // Below the 20 x 10 map the grid of 100 x 100 cells still takes paint.
  GameMap().viewX = 0.0f;
  LeftClick(screen, 5 * 16 + 3, 12 * 16 + 3);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 5, 12), 9);
}

TEST_F(EditorTest, SaveMapReportsTheLastFailureAndAMissingMapIsSavedUnderItsName) {
  ASSERT_TRUE(LoadLevel());
  MapEditScreen screen{editorState_};
  EXPECT_EQ(ReturnOnRow(screen, kRowSaveMap), "map saved");
  // A name read from a level that leaves the data folder is refused.
  GameMap().SetCellFile("..\\cells.map");
  GameMap().SetTileDefinitionsFile("..\\tiles.def");
  EXPECT_EQ(ReturnOnRow(screen, kRowSaveMap), "Err. map not saved - a file name that cannot be typed");

  // A missing map fails to load and keeps the cells; saving writes them under its name.
  GameMap().SetTileDefinitionsFile("tiles.def");
  GameMap().SetCellFile("newdeck.cel");
  GameMap().SetCellLayer(0, 3, 0, 2);
  EXPECT_EQ(ReturnOnRow(screen, kRowLoadMap), "Err. map not loaded");
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 2);
  EXPECT_EQ(ReturnOnRow(screen, kRowSaveMap), "map saved");
  GameMap().SetCellLayer(0, 3, 0, 0);
  EXPECT_EQ(ReturnOnRow(screen, kRowLoadMap), "map loaded");
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 2);

  // A map without a cell file name loads nothing, not even the cells saved
  // under the tile definitions' name.
  GameMap().SetCellFile("tiles.cel");
  ASSERT_EQ(ReturnOnRow(screen, kRowSaveMap), "map saved");
  GameMap().SetCellFile("");
  GameMap().SetCellLayer(0, 3, 0, 9);
  EXPECT_EQ(ReturnOnRow(screen, kRowLoadMap), "Err. map not loaded");
  EXPECT_EQ(GameMap().GetCellLayer(0, 3, 0), 9);
}

// A level may name its map files in a folder of the data folder with either
// separator, as the file lookup reads them: the editors load and save them
// there too, and the level saved names them as it read them.
TEST_F(EditorTest, MapFilesInAFolderLoadAndSaveWithEitherSeparator) {
  std::filesystem::create_directories(root_ / "data" / "sub");
  std::filesystem::copy_file(root_ / "data" / "cells.map", root_ / "data" / "sub" / "cells.map");
  std::filesystem::copy_file(root_ / "data" / "tiles.def", root_ / "data" / "sub" / "tiles.def");
  const std::string level = ReadText(root_ / "data" / "test.lev");
  for (const char* folder : {"sub/", "sub\\", "./sub/", "SUB\\", "Sub/./"}) {
    SCOPED_TRACE(folder);
    std::string text = level;
    for (const std::string file : {"tiles.def", "cells.map"}) {
      text.replace(text.find("file=" + file), 5 + file.size(), "file=" + std::string(folder) + file);
    }
    Data("folder.lev", text);
    ASSERT_TRUE(level_->Load("data\\folder.lev")) << level_->LastError();
    ASSERT_EQ(GameMap().CellFile(), std::string(folder) + "cells.map");
    MapEditScreen mapEditor{editorState_};
    host_.current = ScreenId::MapEdit;
    GameMap().SetCellLayer(0, 7, 7, 3);
    EXPECT_EQ(ReturnOnRow(mapEditor, kRowSaveMap), "map saved");
    GameMap().SetCellLayer(0, 7, 7, 0);
    EXPECT_EQ(ReturnOnRow(mapEditor, kRowLoadMap), "map loaded");
    EXPECT_EQ(GameMap().GetCellLayer(0, 7, 7), 3) << "read back from the folder";
    GameMap().SetCellLayer(0, 7, 7, 2);
    EXPECT_EQ(ReturnOnRow(mapEditor, kRowSaveMap), "map saved");

    LevelEditScreen levelEditor{editorState_};
    host_.current = ScreenId::LevelEdit;
    host_.status.clear();
    host_.cursor = kRowSaveLevel;
    Press(levelEditor, DIK_RETURN);
    EXPECT_EQ(host_.status, "");
    EXPECT_NE(ReadText(root_ / "data" / "folder.lev").find("MAPTILEDATA file=" + std::string(folder) + "cells.map"),
              std::string::npos);
    ASSERT_TRUE(level_->Load("data\\folder.lev")) << level_->LastError();
    EXPECT_EQ(GameMap().CellFile(), std::string(folder) + "cells.map");
  }
  EXPECT_EQ(ReadBytes(root_ / "data" / "cells.map"), CellFileBytes()) << "the data folder's own file is left alone";
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "data")) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(folders, std::vector<std::string>{"sub"}) << "a name in other letters is the same folder";
}

// A map file name typed into row 2 that "data\" would make a path longer
// than the data files read (251 characters and more) is refused, and so is
// a level whose map names it: [Save Level] keeps the level on disk one that
// loads. 250 characters are taken (the file's own save is the file
// system's affair).
TEST_F(EditorTest, AMapFileNameTooLongToReadBackIsRefused) {
  const std::string levelText = ReadText(root_ / "data" / "test.lev");
  for (const size_t length : {size_t{250}, size_t{251}, size_t{255}}) {
    SCOPED_TRACE(length);
    Data("test.lev", levelText);
    ASSERT_TRUE(LoadLevel()) << level_->LastError();
    const std::string name = std::string(length - 4, 'd') + ".def";
    const bool readable = length <= 250;
    MapEditScreen mapEditor{editorState_};
    host_.current = ScreenId::MapEdit;
    host_.status.clear();
    GoToRow(mapEditor, kRowMapFileName);
    Press(mapEditor, DIK_DELETE);
    Press(mapEditor, DIK_RETURN);
    device_->Type(name);
    Frame(mapEditor);
    Press(mapEditor, DIK_RETURN);
    ASSERT_FALSE(input_.TextEntryActive());
    EXPECT_EQ(host_.status, readable ? "" : "Err. file name refused");
    EXPECT_EQ(GameMap().TileDefinitionsFile(), readable ? name : "") << "a refused name is not taken";

    GameMap().SetTileDefinitionsFile(name);  // had it been taken
    LevelEditScreen levelEditor{editorState_};
    host_.current = ScreenId::LevelEdit;
    host_.status.clear();
    host_.cursor = kRowSaveLevel;
    Press(levelEditor, DIK_RETURN);
    if (readable) {
      EXPECT_EQ(host_.status, "");
      EXPECT_FALSE(LoadLevel()) << "the level names a file never saved";
      continue;
    }
    EXPECT_EQ(host_.status.rfind("Err. level not saved", 0), 0u) << host_.status;
    EXPECT_EQ(ReadText(root_ / "data" / "test.lev"), levelText);
    EXPECT_TRUE(LoadLevel()) << level_->LastError();
  }
}

TEST_F(EditorTest, PaletteWheelAndPageKeysStayInTheTileBitmap) {
  ASSERT_TRUE(LoadLevel());
  MapEditScreen screen{editorState_};
  Button(1, true);
  // Two tile rows and ScreenRows screen rows: the palette cannot move down.
  device_->TurnWheel(-kWheelNotch);
  Frame(screen);
  EXPECT_EQ(MapEditScreen::PaletteRow(*context_), 0);
  // Over palette cell (3, 1) the O key makes that tile an obstruction.
  MouseTo(3 * 16 + 4, 16 + 4);
  Frame(screen);
  EXPECT_EQ(GameMap().selectedTile, 8 + 3);
  Press(screen, DIK_O);
  EXPECT_EQ(GameMap().GetTileDef(11)->type, TileType::Obstruction);
  Button(1, false);
  Frame(screen);
  EXPECT_EQ(GameMap().selectedTile, 11);
}

TEST_F(EditorTest, EveryWheelMessageTurnsThePaletteAPageWhileThePollDoesNot) {
  WriteBytes(root_ / "data" / "tiles.bmp", world_test::MakeBmp(128, 16 * 60));  // 60 tile rows
  ASSERT_TRUE(LoadLevel());
  ASSERT_EQ(GameMap().TileRows(), 60);
  MapEditScreen screen{editorState_};
  Button(1, true);
  Frame(screen);
  int32_t& row = MapEditScreen::PaletteRow(*context_);
  row = 40;
  // Two notches in two messages within one frame: two pages up.
  screen.MouseWheel(*context_, kWheelNotch);
  screen.MouseWheel(*context_, kWheelNotch);
  EXPECT_EQ(row, 8);
  // Two notches in one message: one page down.
  screen.MouseWheel(*context_, -2 * kWheelNotch);
  EXPECT_EQ(row, 24);
  // The input's poll of the same wheel leaves the palette alone.
  device_->TurnWheel(-kWheelNotch);
  Frame(screen);
  EXPECT_EQ(row, 24);
  // Without the palette open, a wheel message does nothing.
  Button(1, false);
  Frame(screen);
  screen.MouseWheel(*context_, kWheelNotch);
  EXPECT_EQ(row, 24);
}

// The palette scrolled down a tall tile picture shows its top again once a
// level is chosen from the level list.
TEST_F(EditorTest, ChoosingALevelShowsThePaletteFromItsTop) {
  WriteBytes(root_ / "data" / "tiles.bmp", world_test::MakeBmp(128, 16 * 60));  // 60 tile rows
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  MapEditScreen screen{editorState_};
  host_.current = ScreenId::MapEdit;
  Button(1, true);
  Frame(screen);
  PressTimes(screen, DIK_NEXT, 2);
  Button(1, false);
  Frame(screen);
  ASSERT_EQ(MapEditScreen::PaletteRow(*context_), 32);
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  EXPECT_EQ(MapEditScreen::PaletteRow(*context_), 0);
  // A choice that fails leaves the palette where it was.
  host_.current = ScreenId::MapEdit;
  Button(1, true);
  Frame(screen);
  Press(screen, DIK_NEXT);
  Button(1, false);
  Frame(screen);
  ASSERT_EQ(MapEditScreen::PaletteRow(*context_), 16);
  WriteBytes(root_ / "data" / "tiles.bmp", {'B', 'M', 0, 0});
  EXPECT_EQ(ChooseFromLevelList("data\\test.lev"), "Error: Level not loaded");
  EXPECT_EQ(MapEditScreen::PaletteRow(*context_), 16);
}

// Tile 1324 picked on a deck of 1360 tiles, then a level whose picture cuts
// 64: the map editor starts again from tile 0, so neither painting nor
// [Save Map] puts a tile the new set lacks into the map. A choice that fails
// keeps the map and its tile.
TEST_F(EditorTest, ALevelChosenStartsTheMapEditorAtTileZero) {
  WriteBytes(root_ / "data" / "tiles.bmp", world_test::MakeBmp(128, 16 * 170));  // 8 x 170 tiles
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  MapEditScreen screen{editorState_};
  const auto pickOnPalette = [&](int32_t tile) {
    host_.current = ScreenId::MapEdit;
    Button(1, true);
    Frame(screen);
    PressTimes(screen, DIK_NEXT, 10);
    const int32_t row = MapEditScreen::PaletteRow(*context_);
    MouseTo((tile % 8) * 16 + 4, (tile / 8 - row) * 16 + 4);
    Frame(screen);
    Button(1, false);
    Frame(screen);
  };
  pickOnPalette(1324);
  ASSERT_EQ(GameMap().selectedTile, 1324);

  WriteBytes(root_ / "data" / "small.bmp", world_test::MakeBmp(128, 128));  // 64 tiles
  std::string other = ReadText(root_ / "data" / "test.lev");
  other.replace(other.find("tiles.bmp"), 9, "small.bmp");
  Data("other.lev", other);
  ASSERT_EQ(ChooseFromLevelList("data\\other.lev"), kLevelLoaded) << level_->LastError();
  ASSERT_EQ(GameMap().TileCount(), 64);
  EXPECT_EQ(GameMap().selectedTile, 0);
  host_.current = ScreenId::MapEdit;
  GameMap().viewX = GameMap().viewY = 0.0f;
  LeftClick(screen, 6 * 16 + 3, 5 * 16 + 3);
  Frame(screen);
  EXPECT_EQ(GameMap().GetCellLayer(0, 6, 5), 0) << "painted with tile 0";
  EXPECT_EQ(ReturnOnRow(screen, kRowSaveMap), "map saved");
  Map saved;
  ASSERT_TRUE(saved.SetMapSize(20, 10));
  saved.DecodeCells(ReadBytes(root_ / "data" / "cells.map"), false);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) EXPECT_LT(saved.GetCellLayer(0, x, y), 64) << x << ", " << y;
  }

  // Back to the large deck, tile 1324 again, then a choice that fails.
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  pickOnPalette(1324);
  ASSERT_EQ(GameMap().selectedTile, 1324);
  WriteBytes(root_ / "data" / "small.bmp", {'B', 'M', 0, 0});
  EXPECT_EQ(ChooseFromLevelList("data\\other.lev"), "Error: Level not loaded");
  EXPECT_EQ(GameMap().TileCount(), 8 * 170);
  EXPECT_EQ(GameMap().selectedTile, 1324);
}

// ---- level editor

TEST_F(EditorTest, LevelEditorPlacesMovesNamesAndKeepsRoles) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen screen{editorState_};
  host_.current = ScreenId::LevelEdit;
  const int32_t player = units_->FindUnit("Player");
  ASSERT_GE(player, 0);
  editor_.currentType = units_->GetUnit(player)->type;
  // Right click on empty ground places a unit snapped to the tile.
  MouseTo(5 * 16 + 7, 6 * 16 + 9);
  Button(1, true);
  Frame(screen);
  Frame(screen);  // held: no second unit
  Button(1, false);
  Frame(screen);
  const int32_t placed = frontend_.selectedUnit;
  ASSERT_NE(placed, player);
  ASSERT_NE(units_->GetUnit(placed), nullptr);
  EXPECT_EQ(units_->GetUnit(placed)->x, 80.0f);
  EXPECT_EQ(units_->GetUnit(placed)->y, 96.0f);
  EXPECT_EQ(units_->CountUnits(), 3);

  // Player to the new unit: the old one loses its name and the slot moves.
  host_.cursor = kRowSpecialUnit;
  editor_.selectedSpecialUnit = 0;
  Press(screen, DIK_RIGHT);
  Press(screen, DIK_RETURN);
  EXPECT_EQ(level_->specialUnits[1], placed);
  EXPECT_EQ(units_->GetUnit(placed)->Name(), "Player");
  EXPECT_EQ(units_->GetUnit(player)->Name(), "");

  // Naming: "A" stays "A"; nothing typed leaves no name.
  host_.cursor = kRowName;
  Press(screen, DIK_RETURN);
  device_->Type("A");
  Frame(screen);
  Press(screen, DIK_RETURN);
  EXPECT_EQ(units_->GetUnit(placed)->Name(), "A");
  EXPECT_EQ(level_->specialUnits[1], -1);
  Press(screen, DIK_RETURN);
  Press(screen, DIK_RETURN);
  EXPECT_EQ(units_->GetUnit(placed)->Name(), "");

  // A name being typed goes with the unit: deleting it ends the entry.
  Press(screen, DIK_RETURN);
  ASSERT_TRUE(input_.TextEntryActive());
  editor_.textTarget = TextTarget::None;  // as after the input's own Return
  host_.cursor = kRowDelete;
  Press(screen, DIK_RETURN);
  EXPECT_EQ(units_->GetUnit(placed), nullptr);
  editor_.textTarget = TextTarget::UnitName;
  editor_.namingSlot = placed;
  LevelEditScreen::CheckNaming(*context_);
  EXPECT_FALSE(editor_.TextEntryActive());

  // Dragging with the middle button keeps pixels, the left snaps; the unit
  // goes where the mouse goes, past the 20 x 10 map too.
  units_->GetUnit(player)->x = 16.0f;
  units_->GetUnit(player)->y = 16.0f;
  MouseTo(20, 20);
  Button(2, true);
  Frame(screen);
  MouseTo(37, 41);
  Frame(screen);
  EXPECT_EQ(units_->GetUnit(player)->x, 37.0f);
  MouseTo(399, 299);
  Frame(screen);
  EXPECT_EQ(units_->GetUnit(player)->x, 399.0f);
  EXPECT_EQ(units_->GetUnit(player)->y, 299.0f);
  Button(2, false);
  Frame(screen);

  // The left button drags it from tile to tile.
  GameMap().viewX = GameMap().viewY = 0.0f;
  units_->GetUnit(player)->x = 16.0f;
  units_->GetUnit(player)->y = 16.0f;
  MouseTo(20, 20);
  Button(0, true);
  Frame(screen);
  MouseTo(37, 41);
  Frame(screen);
  EXPECT_EQ(units_->GetUnit(player)->x, 32.0f);
  EXPECT_EQ(units_->GetUnit(player)->y, 32.0f);
  Button(0, false);
  Frame(screen);

  // A right click below the map places a unit there, snapped to its tile.
  const int32_t before = units_->CountUnits();
  GameMap().viewX = GameMap().viewY = 0.0f;  // the drag to the corner scrolled the view
  MouseTo(3 * 16 + 5, 14 * 16 + 5);
  Button(1, true);
  Frame(screen);
  Button(1, false);
  Frame(screen);
  EXPECT_EQ(units_->CountUnits(), before + 1);
  ASSERT_NE(units_->GetUnit(frontend_.selectedUnit), nullptr);
  EXPECT_EQ(units_->GetUnit(frontend_.selectedUnit)->y, 14.0f * 16.0f);
}

// The rows for the chosen object, the level's state and a unit's trigger flag.
TEST_F(EditorTest, LevelEditorRowsStepTheObjectTheLevelStateAndTheTriggerFlag) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen screen{editorState_};
  host_.current = ScreenId::LevelEdit;
  ObjectTypeList& types = units_->Types();
  ASSERT_NE(types.TypeInSlot(1), nullptr) << "the level has two object types at least";
  editor_.currentType = types.TypeInSlot(0);
  host_.cursor = kRowObject;
  Press(screen, DIK_RIGHT);
  EXPECT_EQ(editor_.currentType, types.TypeInSlot(1));
  Press(screen, DIK_LEFT);
  EXPECT_EQ(editor_.currentType, types.TypeInSlot(0)) << "Left goes back";

  host_.cursor = kRowLevelState;
  PressTimes(screen, DIK_RIGHT, kGameModeCount + 2);
  EXPECT_EQ(level_->gameMode, GameMode::EndGame) << "up to the last state";
  PressTimes(screen, DIK_LEFT, kGameModeCount + 2);
  EXPECT_EQ(level_->gameMode, GameMode::Normal);

  const int32_t player = units_->FindUnit("Player");
  ASSERT_GE(player, 0);
  frontend_.selectedUnit = player;
  int32_t& flag = units_->GetUnit(player)->Stat(UnitStat::Triggerable);
  host_.cursor = kRowTriggerable;
  for (const auto& [key, expected] : {std::pair{DIK_RIGHT, 1}, {DIK_LEFT, 0}, {DIK_LEFT, 0}, {DIK_RETURN, 1},
                                      {DIK_RETURN, 0}, {DIK_RIGHT, 1}, {DIK_RIGHT, 1}}) {
    Press(screen, key);
    EXPECT_EQ(flag, expected) << "after key " << key;
  }
}

// Dragged past the map's top or left edge a unit still goes with a right
// click. On empty ground there a right click less than a tile out places the
// unit in column or row 0 (its tile truncated); a whole tile out it places
// nothing, since the saved level would not load again.
TEST_F(EditorTest, ARightClickLeftOfOrAboveTheMapRemovesAndPlacesOnlyInsideTheMap) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen screen{editorState_};
  host_.current = ScreenId::LevelEdit;
  constexpr int32_t kView = -64;  // map pixel x = screen x + kView
  const struct {
    const char* what;
    int32_t mapX, mapY;  // where the player (16 x 16) is dragged to
  } drags[] = {{"left of the map", -30, 52}, {"above the map", 28, -30}, {"in the half cell left", -10, 52}};
  for (const auto& d : drags) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(LoadLevel());
    const int32_t player = units_->FindUnit("Player");
    ASSERT_GE(player, 0);
    editor_.currentType = units_->GetUnit(player)->type;
    GameMap().viewX = GameMap().viewY = static_cast<float>(kView);
    const Unit& unit = *units_->GetUnit(player);
    MouseTo(static_cast<int32_t>(unit.x) + 4 - kView, static_cast<int32_t>(unit.y) + 4 - kView);
    Button(2, true);
    Frame(screen);
    MouseTo(d.mapX - kView, d.mapY - kView);
    Frame(screen);
    Button(2, false);
    Frame(screen);
    ASSERT_EQ(units_->GetUnit(player)->x, static_cast<float>(d.mapX));
    ASSERT_EQ(units_->GetUnit(player)->y, static_cast<float>(d.mapY));
    const int32_t count = units_->CountUnits();
    RightClick(screen, d.mapX + 4 - kView, d.mapY + 4 - kView);
    Frame(screen);
    EXPECT_EQ(units_->GetUnit(player), nullptr);
    EXPECT_EQ(units_->CountUnits(), count - 1);
  }
  // New units take the type of one that is left (the player's went with it).
  editor_.currentType = nullptr;
  for (int32_t slot = 0; slot < kMaxUnits && editor_.currentType == nullptr; ++slot) {
    if (const Unit* left = units_->GetUnit(slot)) editor_.currentType = left->type;
  }
  ASSERT_NE(editor_.currentType, nullptr);
  const struct {
    int32_t mapX, mapY;
    bool placed;
    float x, y;  // where it is placed
  } ground[] = {
      {-54, 100, false, 0, 0}, {-16, 130, false, 0, 0}, {100, -40, false, 0, 0}, {-20, -3, false, 0, 0},
      {-8, 100, true, 0, 96},  {-15, 140, true, 0, 128}, {100, -8, true, 96, 0},  {-1, -1, true, 0, 0},
  };
  for (const auto& g : ground) {
    SCOPED_TRACE(testing::Message() << g.mapX << ", " << g.mapY);
    const int32_t count = units_->CountUnits();
    frontend_.selectedUnit = -1;
    RightClick(screen, g.mapX - kView, g.mapY - kView);
    Frame(screen);
    EXPECT_EQ(units_->CountUnits(), count + (g.placed ? 1 : 0));
    if (!g.placed) continue;
    const Unit* unit = units_->GetUnit(frontend_.selectedUnit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->x, g.x);
    EXPECT_EQ(unit->y, g.y);
    EXPECT_EQ(unit->lastX, g.x);
    EXPECT_EQ(unit->lastY, g.y);
  }
  // What was placed there loads again as it stands.
  level_->filePath = "data\\edge.lev";
  host_.cursor = kRowSaveLevel;
  Press(screen, DIK_RETURN);
  const int32_t saved = units_->CountUnits();
  EXPECT_EQ(ReadText(root_ / "data" / "edge.lev").find("=-0.0"), std::string::npos)
      << "column and row 0 are written as 0, not as a negative zero";
  ASSERT_TRUE(level_->Load("data\\edge.lev")) << level_->LastError();
  EXPECT_EQ(units_->CountUnits(), saved);
  editor_.currentType = units_->GetUnit(0)->type;  // the load made the types anew
  const int32_t count = units_->CountUnits();
  RightClick(screen, 100 - kView, 100 - kView);  // on the map: placed
  Frame(screen);
  EXPECT_EQ(units_->CountUnits(), count + 1);
}

// An object type picked in the level editor, then the level loaded again
// through its briefing, as after playing on (the level list's own load
// already drops the type): the level editor and the object viewer keep no
// type of the level that went.
TEST_F(EditorTest, TheEditorsKeepNoObjectTypeOfALevelThatWent) {
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  LevelEditScreen levelEditor{editorState_};
  GameDataScreen viewer{editorState_};
  for (Screen* screen : {static_cast<Screen*>(&levelEditor), static_cast<Screen*>(&viewer)}) {
    const ScreenId id = screen == &viewer ? ScreenId::GameData : ScreenId::LevelEdit;
    SCOPED_TRACE(static_cast<int>(id));
    host_.current = id;
    screen->Enter(*context_, id);
    host_.cursor = 0;
    menu_.SetCursor(0);
    Press(*screen, DIK_RIGHT);  // the next object type
    ASSERT_NE(editor_.currentType, nullptr);
    ASSERT_NE(units_->Types().SlotOf(editor_.currentType), -1);
    ASSERT_TRUE(StartLevel(*rules_, "data\\test.lev"));
    ASSERT_TRUE(LoadCurrentLevel(*rules_)) << level_->LastError();
    host_.current = id;
    screen->Enter(*context_, id);
    const ObjectType* kept = editor_.currentType;
    EXPECT_TRUE(kept == nullptr || units_->Types().SlotOf(kept) != -1) << "a type of the level before";
    EXPECT_EQ(editor_.viewerFrame, 0);
    Frame(*screen);
  }
}

TEST_F(EditorTest, LevelEditorStopsAt480Units) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen screen{editorState_};
  editor_.currentType = units_->GetUnit(0)->type;
  for (int32_t slot = units_->FirstFreeSlot(); units_->CountUnits() < kMaxEditorUnits;
       slot = units_->FirstFreeSlot()) {
    ASSERT_TRUE(units_->InitUnit(slot, editor_.currentType));
    units_->GetUnit(slot)->x = 300.0f;
    units_->GetUnit(slot)->y = 150.0f;
  }
  RightClick(screen, 5, 150);
  Frame(screen);
  EXPECT_EQ(host_.status, "Max num units used - 480\n");
  EXPECT_EQ(units_->CountUnits(), kMaxEditorUnits);
}

TEST_F(EditorTest, ALevelTheEditorMadeLoadsAgain) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen screen{editorState_};
  editor_.currentType = units_->GetUnit(units_->FindUnit("Player"))->type;
  RightClick(screen, 7 * 16 + 2, 2 * 16 + 2);
  Frame(screen);
  const int32_t placed = frontend_.selectedUnit;
  host_.cursor = kRowTriggerable;
  Press(screen, DIK_RIGHT);
  level_->filePath = "data\\edited.lev";
  level_->gameMode = GameMode::Boss;
  host_.cursor = kRowSaveLevel;
  Press(screen, DIK_RETURN);
  // The level file keeps no state without player statistics: it says so.
  EXPECT_NE(host_.status.find("not kept"), std::string::npos) << host_.status;

  const int32_t count = units_->CountUnits();
  ASSERT_TRUE(level_->Load("data\\edited.lev")) << level_->LastError();
  EXPECT_EQ(units_->CountUnits(), count);
  bool found = false;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units_->GetUnit(slot);
    if (unit != nullptr && unit->x == 112.0f && unit->y == 32.0f) {
      found = unit->Stat(UnitStat::Triggerable) == 1;
    }
  }
  EXPECT_TRUE(found);
  (void)placed;
}

// A save from either editor that fails says why on the status line: a FIFO
// where the level, the cells or the tile definitions go stays a FIFO.
TEST_F(EditorTest, TheEditorsSayWhyASaveFailed) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen levelScreen{editorState_};
  ASSERT_TRUE(MakeFifo(root_ / "data" / "pipe.lev"));
  level_->filePath = "data\\pipe.lev";
  host_.cursor = kRowSaveLevel;
  Press(levelScreen, DIK_RETURN);
  EXPECT_EQ(host_.status, "Err. level not saved - not a regular file");
  EXPECT_EQ(KindAt(root_ / "data" / "pipe.lev"), FileKind::kFifo);

  MapEditScreen mapScreen{editorState_};
  ASSERT_TRUE(MakeFifo(root_ / "data" / "pipe.map"));
  ASSERT_TRUE(MakeFifo(root_ / "data" / "pipe.def"));
  GameMap().SetCellFile("pipe.map");
  EXPECT_EQ(ReturnOnRow(mapScreen, kRowSaveMap), "Err. tile data not saved - not a regular file");
  GameMap().SetTileDefinitionsFile("pipe.def");
  EXPECT_EQ(ReturnOnRow(mapScreen, kRowSaveMap), "Err. map not saved - not a regular file");
  EXPECT_EQ(KindAt(root_ / "data" / "pipe.map"), FileKind::kFifo);
  EXPECT_EQ(KindAt(root_ / "data" / "pipe.def"), FileKind::kFifo);
}

// ---- lists and cheats

TEST(ListWindowTest, TheCursorItemIsTheTopLine) {
  EXPECT_EQ(VisibleListWindow(40, 30).first, 30);
  EXPECT_EQ(VisibleListWindow(40, 30).count, 10);
  EXPECT_EQ(VisibleListWindow(40, 0).count, 25);
  EXPECT_EQ(VisibleListWindow(3, 1).count, 2);
  EXPECT_EQ(VisibleListWindow(0, 0).count, 0);
}

TEST(GameSpeedTest, TenthsReachTheEndsExactly) {
  float speed = 1.0f;
  for (int i = 0; i < 10; ++i) speed = StepGameSpeed(speed, 1);
  EXPECT_EQ(speed, 2.0f);
  EXPECT_EQ(StepGameSpeed(speed, 1), 2.0f);
  for (int i = 0; i < 19; ++i) speed = StepGameSpeed(speed, -1);
  EXPECT_EQ(speed, 0.1f);
  EXPECT_EQ(StepGameSpeed(speed, -1), 0.1f);
}

TEST_F(EditorTest, CheatsActByRowWithTheCountersOneRowOff) {
  CheatsScreen screen;
  PlayerStats& player = rules_->Player();
  player = PlayerStats{};
  struct Case {
    int32_t row;
    const int32_t* counter;
    int32_t gain;
    int32_t readoutRow;  // the counters stand on rows 1 to 4 as lives, ammo, money, keys
    const char* readout;
  };
  const Case cases[] = {
      {kCheatLife, &player.lives, 1, kCheatMoney, "lives 1"},
      {kCheatMoney, &player.money, 100000, kCheatAmmo, "money 100000"},
      {kCheatKeys, &player.keys, 10, kCheatWeapons, "keys 10"},  // its command says "givemoney"
      {kCheatAmmo, &player.ammo, 50, kCheatKeys, "ammo 50"},
  };
  EXPECT_EQ(CheatsScreen::Readout(*context_, kCheatLife), "") << "no read-out beside the first item";
  menu_.Resize(9);
  for (const Case& c : cases) {
    menu_.SetCursor(c.row);
    Press(screen, DIK_RETURN);
    EXPECT_EQ(*c.counter, c.gain) << c.readout;
    EXPECT_EQ(CheatsScreen::Readout(*context_, c.readoutRow), c.readout);
  }
  menu_.SetCursor(kCheatWalls);
  Press(screen, DIK_RETURN);
  EXPECT_TRUE(rules_->rules.walkThroughWalls);
  EXPECT_EQ(CheatsScreen::Readout(*context_, kCheatWalls), "on");
  menu_.SetCursor(kCheatGameSpeed);
  PressTimes(screen, DIK_RIGHT, 10);
  EXPECT_EQ(rules_->rules.gameSpeed, 2.0f);
  EXPECT_EQ(CheatsScreen::Readout(*context_, kCheatGameSpeed), "2.000000");
  menu_.SetCursor(kCheatCamera);
  PressTimes(screen, DIK_LEFT, 3);
  EXPECT_EQ(frontend_.view.cameraTarget, kCameraNothing);
}

TEST_F(EditorTest, LevelListRefusesAPathTooLongForTheLevelField) {
  ListSelectScreen screen{editorState_};
  ListSelectScreen::ChooseLevel(*context_, std::string(60, 'a') + ".lev");
  EXPECT_EQ(host_.status, "Error: Level not loaded");
  ListSelectScreen::ChooseLevel(*context_, "data\\test.lev");
  EXPECT_EQ(host_.status, kLevelLoaded);
  EXPECT_EQ(frontend_.selectedUnit, -1);
  EXPECT_TRUE(level_->IsMapLoaded());
}

// A level played after its choice, then a choice that fails (its tile
// picture cut short): the level played goes on as it was, with its mode,
// players and AI slots, not with the reset the choice made for the new one.
TEST_F(EditorTest, AFailedLevelChoiceKeepsTheLevelPlayedWithItsPlayers) {
  WriteLevel("PLAYERSTATS player=0 Lives=3 Ammo=600\n");
  ASSERT_EQ(ChooseFromLevelList("data\\test.lev"), kLevelLoaded) << level_->LastError();
  PlayerStats& player = rules_->Player();
  ASSERT_EQ(player.lives, 3);
  ASSERT_EQ(player.ammo, 600);
  // Played a while: a life and some shots gone, the egg taken by the AI, the countdown on.
  player.lives = 2;
  player.ammo = 450;
  player.money = 70;
  rules_->stats.players[1].score = 9;
  const int32_t egg = 1;  // the fixture level's second unit
  ASSERT_NE(units_->GetUnit(egg), nullptr);
  ASSERT_GE(ai_->AddUnit(egg), 0);
  level_->gameMode = GameMode::CountDown;
  const std::string playedFile = world_->Get().LevelFileName();

  // Another deck drawn from the same tile picture, which is now cut short.
  Data("other.lev", ReadText(root_ / "data" / "test.lev"));
  const std::vector<uint8_t> picture = world_test::MakeBmp(128, 32);
  WriteBytes(root_ / "data" / "tiles.bmp", std::vector<uint8_t>(picture.begin(), picture.begin() + 60));
  EXPECT_EQ(ChooseFromLevelList("data\\other.lev"), "Error: Level not loaded");
  EXPECT_EQ(player.lives, 2);
  EXPECT_EQ(player.ammo, 450);
  EXPECT_EQ(player.money, 70);
  EXPECT_EQ(rules_->stats.players[1].score, 9);
  ASSERT_NE(ai_->FindSlot(egg), nullptr) << "the AI keeps its units";
  EXPECT_EQ(level_->gameMode, GameMode::CountDown);
  EXPECT_EQ(world_->Get().LevelFileName(), playedFile);
  EXPECT_TRUE(level_->IsMapLoaded());
  EXPECT_EQ(units_->CountUnits(), 2);

  // Mended, the same choice loads the other deck with its own players.
  WriteBytes(root_ / "data" / "tiles.bmp", picture);
  EXPECT_EQ(ChooseFromLevelList("data\\other.lev"), kLevelLoaded) << level_->LastError();
  EXPECT_EQ(world_->Get().LevelFileName(), "data\\other.lev");
  EXPECT_EQ(player.lives, 3);
  EXPECT_EQ(player.ammo, 600);
  EXPECT_EQ(player.money, 0);
  EXPECT_EQ(rules_->stats.players[1].score, 0);
  EXPECT_EQ(ai_->FindSlot(egg), nullptr);
  EXPECT_EQ(level_->gameMode, GameMode::Normal);
}

// A level of 64 object types, most with a sprite sheet of their own, beside
// the pictures start-up registers: chosen from the level list, then chosen
// again while it is loaded, on the game's picture registry and on the
// headless one of the tools. Both have 128 slots.
TEST_F(EditorTest, ALargeLevelChosenAgainFromTheLevelListLoadsAgain) {
  std::string units;
  for (int32_t i = 0; i < kMaxObjectTypes - 2; ++i) {  // the hero and the egg are two of the 64
    const std::string name = "obj" + std::to_string(i);
    WriteBytes(root_ / "data" / (name + ".bmp"), world_test::MakeBmp(16, 16));
    Data(name + ".uni", "BITMAP file=" + name + ".bmp tileheight=16 tilewidth=16\n"
                        "OBJECTTYPE type=pickup aitype=none\n"
                        "ANIMATION state=idle numframes=1\nFRAME tile=0 time=100\n");
    units += "<UNIT file=" + name + ".uni tileposx=" + std::to_string(16 * (i % 20)) +
             ".000000 tileposy=" + std::to_string(16 * (1 + i / 20)) + ".000000>\n";
  }
  WriteLevel(units);
  OnEachRegistry([&](WorldServices& services, bool) {
    std::vector<int32_t> fixed;
    for (int32_t i = 0; i < 10; ++i) {
      fixed.push_back(services.AddPicture("fixed" + std::to_string(i), "tiles.bmp", false));
    }
    ListSelectScreen::ChooseLevel(*context_, "data\\test.lev");
    ASSERT_EQ(host_.status, kLevelLoaded) << level_->LastError();
    ASSERT_EQ(units_->CountUnits(), kMaxObjectTypes);
    host_.status.clear();
    ListSelectScreen::ChooseLevel(*context_, "data\\test.lev");
    EXPECT_EQ(host_.status, kLevelLoaded) << level_->LastError();
    EXPECT_EQ(units_->CountUnits(), kMaxObjectTypes);
    EXPECT_TRUE(level_->IsMapLoaded());
    level_->Unload();  // its pictures go back to this registry
    for (int32_t& slot : fixed) services.ReleasePicture(slot);
  });
}

// With the editors on a loose picture beside the archive wins. The level list
// shows a level's pictures as the files are when it is chosen: a tile picture
// or sprite sheet changed on disk is read when the level is chosen again, the
// archive's comes back once the loose file is removed, and a damaged one
// fails the load and leaves the level as it was drawn. On the game's picture
// registry and on the headless one of the tools.
TEST_F(EditorTest, ALevelChosenAgainShowsItsPicturesAsTheFilesAreNow) {
  const testsupport::Rgb grey{0x80, 0x80, 0x80}, red{0xc0, 0x10, 0x10};
  const std::filesystem::path tiles = root_ / "data" / "tiles.bmp", sprites = root_ / "data" / "sprites.bmp";
  ASSERT_TRUE((*files_)->OpenPackedArchiveMemory(testsupport::PackedArchiveOf(
      {{"data/tiles.bmp", testsupport::MakeBmpFilled(128, 32, grey)},
       {"data/sprites.bmp", testsupport::MakeBmpFilled(32, 16, grey)}})));
  (*files_)->SetLooseFirst(true);
  OnEachRegistry([&](WorldServices& services, bool onGame) {
    const int32_t picturesBefore = onGame ? display_.Pictures().Count()
                                          : static_cast<HeadlessWorldServices&>(services).PictureCount();
    std::filesystem::remove(tiles);
    std::filesystem::remove(sprites);
    // What the level draws: the tiles its picture cuts into and the hero's colour.
    auto drawn = [&](int32_t& tileCount, uint32_t& hero) {
      tileCount = GameMap().TileCount();
      const Unit* player = units_->GetUnit(units_->FindUnit("Player"));
      PicturePixels pixels;
      ASSERT_NE(player, nullptr);
      ASSERT_TRUE(services.PicturePixelsOf(player->type->picture, pixels));
      hero = pixels.pixels[0] & 0xffffffu;
    };
    struct Step {
      const char* what;
      std::vector<uint8_t> looseTiles, looseSprites;  // none: no loose file
      bool loads;
      int32_t tileCount;
      uint32_t hero;
    };
    const Step steps[] = {
        {"the archive's pictures", {}, {}, true, 16, 0x808080},
        {"changed pictures beside the archive", testsupport::MakeBmpFilled(128, 48, grey),
         testsupport::MakeBmpFilled(32, 16, red), true, 24, 0xc01010},
        {"the same files again", testsupport::MakeBmpFilled(128, 48, grey), testsupport::MakeBmpFilled(32, 16, red),
         true, 24, 0xc01010},
        {"the loose files removed", {}, {}, true, 16, 0x808080},
        {"a damaged sprite sheet", {}, {'B', 'M', 0, 0}, false, 16, 0x808080},
        {"the sheet mended", {}, testsupport::MakeBmpFilled(32, 16, red), true, 16, 0xc01010},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      std::filesystem::remove(tiles);
      std::filesystem::remove(sprites);
      if (!step.looseTiles.empty()) WriteBytes(tiles, step.looseTiles);
      if (!step.looseSprites.empty()) WriteBytes(sprites, step.looseSprites);
      host_.status.clear();
      ListSelectScreen::ChooseLevel(*context_, "data\\test.lev");
      EXPECT_EQ(host_.status, step.loads ? kLevelLoaded : "Error: Level not loaded") << level_->LastError();
      ASSERT_TRUE(level_->IsMapLoaded());
      int32_t tileCount = 0;
      uint32_t hero = 0;
      drawn(tileCount, hero);
      EXPECT_EQ(tileCount, step.tileCount);
      EXPECT_EQ(hero, step.hero);
      if (onGame) {
        const Picture* background = display_.Pictures().Get(level_->backgroundPicture);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->Height(), step.tileCount / 8 * 16) << "the picture the map is drawn from";
      }
    }
    level_->Unload();  // its pictures go back to this registry
    EXPECT_EQ(onGame ? display_.Pictures().Count() : static_cast<HeadlessWorldServices&>(services).PictureCount(),
              picturesBefore)
        << "no picture of a load before is left behind";
  });
  std::filesystem::remove(tiles);
  std::filesystem::remove(sprites);
}

TEST_F(EditorTest, LeavingTheObjectListRemovesTheEmptyUnit) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen levelEditor{editorState_};
  host_.current = ScreenId::LevelEdit;
  editor_.currentType = nullptr;
  RightClick(levelEditor, 9 * 16 + 2, 8 * 16 + 2);
  ASSERT_EQ(host_.current, ScreenId::ObjectSelect);
  const int32_t slot = frontend_.selectedUnit;
  ASSERT_NE(units_->GetUnit(slot), nullptr);
  EXPECT_EQ(units_->GetUnit(slot)->type, nullptr);
  // An F key leaves the list: the empty unit goes with it.
  ListSelectScreen lists{editorState_};
  lists.Leave(*context_, ScreenId::MapEdit);
  EXPECT_EQ(units_->GetUnit(slot), nullptr);
}

TEST_F(EditorTest, AnObjectThatFailsToLoadKeepsTheClickedPlaceForTheNextChoice) {
  ASSERT_TRUE(LoadLevel());
  LevelEditScreen levelEditor{editorState_};
  host_.current = ScreenId::LevelEdit;
  editor_.currentType = nullptr;
  RightClick(levelEditor, 9 * 16 + 2, 8 * 16 + 2);
  ASSERT_EQ(host_.current, ScreenId::ObjectSelect);
  const int32_t slot = frontend_.selectedUnit;
  ListSelectScreen::ChooseObject(*context_, "missing.uni");
  EXPECT_EQ(host_.current, ScreenId::ObjectSelect);  // the list stays
  EXPECT_EQ(units_->GetUnit(slot), nullptr);
  ListSelectScreen::ChooseObject(*context_, "egg.uni");
  EXPECT_EQ(host_.current, ScreenId::LevelEdit);
  const Unit* made = units_->GetUnit(slot);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->x, 9.0f * 16);
  EXPECT_EQ(made->y, 8.0f * 16);
  EXPECT_EQ(editor_.currentType, made->type);
}

// The object list hands its type to the level editor and the viewer, the
// editors keep their typed names: the registered screens share one state.
TEST(EditorScreens, TheRegisteredScreensShareOneState) {
  ScreenTable table(std::make_unique<PlaceholderScreen>());
  RegisterEditorScreens(table);
  const auto* levelEditor = dynamic_cast<const EditorScreen*>(table.Get(ScreenId::LevelEdit));
  ASSERT_NE(levelEditor, nullptr);
  for (ScreenId id : {ScreenId::MapEdit, ScreenId::GameData, ScreenId::LevelSelect, ScreenId::ObjectSelect}) {
    const auto* screen = dynamic_cast<const EditorScreen*>(table.Get(id));
    ASSERT_NE(screen, nullptr) << static_cast<int>(id);
    EXPECT_EQ(&screen->State(), &levelEditor->State()) << static_cast<int>(id);
  }
}



TEST(EditorNames, TypedAndReadNamesStayInTheDataFolder) {
  EXPECT_TRUE(editor::IsSafeDataName("deck1.cel", 255));
  EXPECT_TRUE(editor::IsSafeDataName("maps\\deck1.cel", 255));
  EXPECT_TRUE(editor::IsSafeDataName("maps/deck1.cel", 255));
  EXPECT_TRUE(editor::IsSafeDataName("./maps/old\\deck1.cel", 255));
  for (const char* bad : {"", "..\\x.cel", "maps\\..\\x", "\\abs.cel", "/abs", "c:x", "a\\\\b", "a?b", "../x.cel",
                          "maps/../x", "a//b", "a/\\b", "maps/"}) {
    EXPECT_FALSE(editor::IsSafeDataName(bad, 255)) << bad;
  }
  EXPECT_FALSE(editor::IsSafeDataName(std::string(65, 'a'), 63));
}

}  // namespace
