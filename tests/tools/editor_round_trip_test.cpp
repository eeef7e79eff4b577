// A deck of the data set edited through the real editor screens (driven by
// the scripted input device), saved, played by "skarnwar-data run" and opened
// in the editors again.
#include <gtest/gtest.h>

#include "support/fake_screen_host.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/input.h"
#include "display/display.h"
#include "editors/debug_screens.h"
#include "editors/editor_screen.h"
#include "editors/editor_state.h"
#include "editors/level_editor.h"
#include "editors/map_editor.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "platform/random.h"
#include "platform/scripted_input_device.h"
#include "tools/gen_common.h"
#include "tools/gen_weapons.h"
#include "tools/gen_world.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/headless_world_services.h"
#include "world/script_runner.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;

// The editors run with the editor and cheats switches on.
class EditorHost final : public FakeScreenHost {
 public:
  EditorHost() : FakeScreenHost(ScreenId::LevelSelect, true, true) {}
};

struct Cell {
  int32_t x, y;
};

class EditorRoundTripTest : public world_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    gen::BuildContext build;
    build.source = fs::path(SKARNWAR_SOURCE_DIR) / "data";
    build.out = root_ / "deck" / "data";
    fs::create_directories(build.out);
    ASSERT_TRUE(gen::BuildWeapons(build) && gen::BuildWorld(build));
    fs::current_path(root_ / "deck");
    // Laid out as the game's folder: the deck packed into the archive, the
    // editors switched on (loose files the editors save then win).
    std::string files;
    for (const auto& entry : fs::recursive_directory_iterator(build.out)) {
      if (entry.is_regular_file()) files += " '" + fs::relative(entry.path(), root_ / "deck").generic_string() + "'";
    }
    ASSERT_EQ(RunCommand(std::string("'") + SKARNWAR_DATA_EXE + "' pack -o data1.qor -C . " + files), 0);
    SetEditorSwitch(true);
    ASSERT_TRUE((*files_)->OpenStartupArchive());
    (*files_)->SetLooseFirst(true);
    ASSERT_TRUE(MakeGame());
    platform::Srand(5);

    auto device = std::make_unique<platform::ScriptedInputDevice>();
    device_ = device.get();
    ASSERT_TRUE(input_.Init(std::move(device), 0, 0, kScreenW, kScreenH));
    input_.SetActive(true, false);
    input_.SetMousePosition(kScreenW / 2, kScreenH / 2);
    ai_.SetLinks(units_.get(), level_.get(), &services_);
    rules_ = std::make_unique<GameContext>(GameContext{*units_, GameMap(), *level_, world_->Get(), stats_->Get(),
                                                       table_->Get(), services_, ai_});
    LevelContext links = level_->Context();
    links.services = &services_;
    links.runAction = [this](std::string_view line, int32_t unit) { return ScriptRunner(*rules_).Run(line, unit); };
    level_->SetContext(links);
    ai_.Init();
    context_ = std::make_unique<EditorContext>(
        EditorContext{ScreenContext{host_, display_, input_, nullptr, nullptr, world_->Get(), *level_, *units_,
                                    resources_, frontend_, menu_, rules_.get()},
                      editor_});
  }

  void SetEditorSwitch(bool on) {
    WriteText(root_ / "deck" / "config.txt", std::string("EDITOR enabled=") + (on ? "1" : "0") + "\n");
  }

  // F1's level list: the chosen level is loaded for the editors.
  void OpenLevel(std::string_view path) {
    host_.current = ScreenId::LevelSelect;
    ListSelectScreen::ChooseLevel(*context_, path);
    ASSERT_EQ(host_.status, "Level Loaded, F2 game mode, F3 map edit, F10 level edit") << path;
  }

  void Frame(Screen& screen) {
    input_.Update(nullptr, 16);
    screen.Frame(*context_, 16, false);
  }
  void Press(Screen& screen, int key) {
    device_->SetKey(key, true);
    Frame(screen);
    device_->SetKey(key, false);
    Frame(screen);
  }
  void MouseTo(int32_t x, int32_t y) { device_->MoveMouse(x - input_.MouseX(), y - input_.MouseY()); }
  // One click of a button at a screen position, released in the next frame.
  void Click(Screen& screen, int button, int32_t x, int32_t y) {
    MouseTo(x, y);
    Frame(screen);
    device_->SetMouseButton(button, true);
    Frame(screen);
    device_->SetMouseButton(button, false);
    Frame(screen);
  }
  // The view scrolled so the cell sits mid-screen, then a click on it.
  void ClickCell(Screen& screen, int button, Cell cell) {
    Map& map = GameMap();
    map.viewX = static_cast<float>(cell.x * map.TileWidth() - kScreenW / 2);
    map.viewY = static_cast<float>(cell.y * map.TileHeight() - kScreenH / 2);
    Click(screen, button, kScreenW / 2 + 3, kScreenH / 2 + 3);
  }
  void GoToRow(Screen& screen, int32_t row) {
    while (host_.cursor != row) Press(screen, DIK_DOWN);
  }
  // The right button's palette: hovering a tile selects it.
  void PickTile(MapEditScreen& screen, int32_t tile) {
    Map& map = GameMap();
    const int32_t columns = map.TileColumns();
    ASSERT_LT(tile, map.ScreenRows() * columns) << "on the palette's first page";
    device_->SetMouseButton(1, true);
    MouseTo((tile % columns) * map.TileWidth() + 4, (tile / columns) * map.TileHeight() + 4);
    Frame(screen);
    device_->SetMouseButton(1, false);
    MouseTo(kScreenW / 2, kScreenH / 2);
    Frame(screen);
    ASSERT_EQ(map.selectedTile, tile);
  }
  // The first tile of the palette's first page with that type.
  int32_t FirstTileOf(TileType type) {
    const Map& map = GameMap();
    const int32_t shown = std::min(map.ScreenRows() * map.TileColumns(), map.TileCount());
    for (int32_t tile = 1; tile < shown; ++tile) {
      const TileDef* def = map.GetTileDef(tile);
      if (def != nullptr && def->type == type) return tile;
    }
    return -1;
  }
  TileType TypeAt(Cell c) {
    const TileDef* def = GameMap().GetTileDef(GameMap().GetCellLayer(0, c.x, c.y));
    return def != nullptr ? def->type : TileType::None;
  }
  Cell PlayerCell() {
    const Unit* player = units_->GetUnit(level_->SpecialUnitSlot(SpecialUnit::Player));
    EXPECT_NE(player, nullptr);
    if (player == nullptr) return {0, 0};
    return {static_cast<int32_t>(player->x) / GameMap().TileWidth(),
            static_cast<int32_t>(player->y) / GameMap().TileHeight()};
  }
  // The level editor's object list: a right click on bare floor opens it
  // with an empty unit, and choosing a file makes that unit of the type.
  int32_t PlaceUnit(LevelEditScreen& screen, Cell cell, std::string_view file) {
    host_.current = ScreenId::LevelEdit;
    host_.cursor = kRowObject;
    Press(screen, DIK_RETURN);  // no current object: the next placement asks for one
    EXPECT_EQ(editor_.currentType, nullptr);
    ClickCell(screen, 1, cell);
    EXPECT_EQ(host_.current, ScreenId::ObjectSelect);
    ListSelectScreen::ChooseObject(*context_, file);
    EXPECT_EQ(host_.current, ScreenId::LevelEdit) << host_.status;
    const int32_t slot = frontend_.selectedUnit;
    const Unit* unit = units_->GetUnit(slot);
    EXPECT_TRUE(unit != nullptr && unit->type != nullptr && unit->type->file == file) << file;
    return slot;
  }

  // Row 6: Return starts the unit's name, the text is typed, Return ends it.
  void NameUnit(LevelEditScreen& screen, int32_t slot, std::string_view text) {
    host_.current = ScreenId::LevelEdit;
    frontend_.selectedUnit = slot;
    host_.cursor = kRowName;
    host_.status.clear();
    Press(screen, DIK_RETURN);
    device_->Type(text);
    Frame(screen);
    Press(screen, DIK_RETURN);
  }
  // Every named unit as name, type file and position, in name order.
  std::vector<std::string> NamedUnits() {
    std::vector<std::string> named;
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* unit = units_->GetUnit(slot);
      if (unit == nullptr || unit->Name().empty() || unit->type == nullptr) continue;
      named.push_back("[" + unit->Name() + "] " + unit->type->file + " " + std::to_string(unit->x) + "," +
                      std::to_string(unit->y));
    }
    std::sort(named.begin(), named.end());
    return named;
  }

  std::string RunData(const std::string& args) {
    const fs::path out = root_ / "run.txt";
    const std::string command = std::string("'") + SKARNWAR_DATA_EXE + "' run -C '" + (root_ / "deck").string() +
                                "' " + args + " > '" + out.string() + "' 2>&1";
    EXPECT_EQ(RunCommand(command), 0) << ReadText(out);
    return ReadText(out);
  }

  platform::ScriptedInputDevice* device_ = nullptr;
  Input input_;
  Display display_;
  EditorHost host_;
  HeadlessWorldServices services_;
  AIController ai_;
  std::unique_ptr<GameContext> rules_;
  ScreenResources resources_;
  FrontendState frontend_;
  // The state the editor screens under test share.
  std::shared_ptr<EditorState> editorState_ = std::make_shared<EditorState>();
  EditorState& editor_ = *editorState_;
  MenuList menu_;
  std::unique_ptr<EditorContext> context_;  // the editor screens' parts take it whole
};

TEST_F(EditorRoundTripTest, ADeckEditedAndSavedPlaysInTheRunnerAndOpensAgain) {
  OpenLevel("data\\level1.lev");
  ASSERT_TRUE(level_->HasBackground()) << "the palette needs the tile picture";
  const Cell start = PlayerCell();
  // Bare floor right of the player (the route's first leg runs that way).
  const Cell pickupCell{start.x + 1, start.y};
  const Cell alienCell{start.x + 3, start.y};
  for (const Cell c : {pickupCell, alienCell}) ASSERT_EQ(TypeAt(c), TileType::Floor) << c.x << "," << c.y;

  // ---- map editor: a 2 x 2 block of wall painted on open floor below the
  // player, then the wall pieces generated over the whole deck.
  MapEditScreen mapEditor{editorState_};
  host_.current = ScreenId::MapEdit;
  host_.cursor = 0;
  const int32_t wallTile = FirstTileOf(TileType::Obstruction);
  ASSERT_GT(wallTile, 0);
  std::vector<Cell> block;
  for (int32_t dy = 2; dy <= 3; ++dy) {
    for (int32_t dx = 0; dx <= 1; ++dx) block.push_back({start.x + dx, start.y + dy});
  }
  for (const Cell c : block) ASSERT_EQ(TypeAt(c), TileType::Floor) << "fixture: open floor at " << c.x << "," << c.y;
  PickTile(mapEditor, wallTile);
  for (const Cell c : block) {
    ClickCell(mapEditor, 0, c);
    ASSERT_EQ(GameMap().GetCellLayer(0, c.x, c.y), wallTile) << c.x << "," << c.y;
  }
  GoToRow(mapEditor, kRowGenerateWalls);
  Press(mapEditor, DIK_RETURN);
  for (const Cell c : block) {
    const int32_t tile = GameMap().GetCellLayer(0, c.x, c.y);
    EXPECT_TRUE(tile >= 1280 && tile < 1536) << "a wall piece at " << c.x << "," << c.y << ": " << tile;
    EXPECT_EQ(TypeAt(c), TileType::Obstruction);
  }
  host_.cursor = kRowSaveMap;
  Press(mapEditor, DIK_RETURN);
  ASSERT_EQ(host_.status, "map saved");
  const std::vector<uint8_t> savedCells = GameMap().EncodeCells();
  ASSERT_FALSE(savedCells.empty());
  mapEditor.Leave(*context_, ScreenId::LevelEdit);

  // ---- level editor: a pickup and an alien placed on the player's way, saved.
  LevelEditScreen levelEditor{editorState_};
  levelEditor.Enter(*context_, ScreenId::LevelEdit);
  const int32_t unitsBefore = units_->CountUnits();
  const int32_t pickup = PlaceUnit(levelEditor, pickupCell, "ammoclip.uni");
  const int32_t alien = PlaceUnit(levelEditor, alienCell, "enemy1.uni");
  ASSERT_NE(pickup, alien);
  EXPECT_EQ(units_->CountUnits(), unitsBefore + 2);
  host_.cursor = kRowSaveLevel;
  Press(levelEditor, DIK_RETURN);
  EXPECT_EQ(host_.status.find("Err."), std::string::npos) << host_.status;
  levelEditor.Leave(*context_, ScreenId::InGame);

  // ---- the runner plays the saved deck: the player walks right into the
  // ammunition clip, then into the alien.
  const std::string out = RunData("level1.lev --frames 300 --events --hold 0-300:Right");
  EXPECT_EQ(out.find("stopped:"), std::string::npos) << out;
  EXPECT_NE(out.find("frames: 300\n"), std::string::npos) << out;
  EXPECT_NE(out.find("screen: InGame\n"), std::string::npos) << out;
  const std::string player = std::to_string(level_->SpecialUnitSlot(SpecialUnit::Player));
  EXPECT_NE(out.find(" action Give1AmmoClip to unit " + player + " from " + std::to_string(pickup) + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" action Hurt10 to unit " + player + " from " + std::to_string(alien) + "\n"), std::string::npos)
      << out;

  // With the editors off the game reads the archive's copy, and so does the runner.
  SetEditorSwitch(false);
  const std::string archived = RunData("level1.lev --frames 300 --events --hold 0-300:Right");
  EXPECT_EQ(archived.find(" action Give1AmmoClip "), std::string::npos) << archived;

  // ---- and the editors open it again as it was saved.
  units_->Clear();
  OpenLevel("data\\level1.lev");
  EXPECT_EQ(GameMap().EncodeCells(), savedCells);
  EXPECT_EQ(units_->CountUnits(), unitsBefore + 2);
  for (const auto& [cell, file] : {std::pair{pickupCell, "ammoclip.uni"}, std::pair{alienCell, "enemy1.uni"}}) {
    const int32_t slot = LevelEditScreen::UnitAt(*context_, static_cast<float>(cell.x * 32 + 5),
                                                 static_cast<float>(cell.y * 32 + 5));
    ASSERT_GE(slot, 0) << file;
    EXPECT_EQ(units_->GetUnit(slot)->type->file, file);
  }
}

// Names typed in the level editor on a shipped deck: what it takes comes back
// from the saved deck as typed, with the roles where they were; what a level
// file could not give back, or gives to another unit, is refused on the
// status line. With the editors on, the saved loose deck is the one read.
TEST_F(EditorRoundTripTest, NamesTheLevelEditorTakesComeBackFromTheSavedDeck) {
  OpenLevel("data\\level1.lev");
  ASSERT_EQ(level_->SpecialUnitSlot(SpecialUnit::Boss), -1) << "fixture: the deck has no boss";
  std::vector<int32_t> free;  // units of the deck without a name, in slot order
  for (int32_t slot = 0; slot < kMaxUnits && free.size() < 5; ++slot) {
    const Unit* unit = units_->GetUnit(slot);
    if (unit != nullptr && unit->type != nullptr && unit->Name().empty()) free.push_back(slot);
  }
  ASSERT_EQ(free.size(), 5u);
  LevelEditScreen levelEditor{editorState_};
  levelEditor.Enter(*context_, ScreenId::LevelEdit);

  struct Case {
    int unit;  // index into free
    const char* typed;
    const char* name;    // the unit's name afterwards
    const char* status;  // part of the status line, "" when the name is taken
  };
  const Case cases[] = {
      {0, "Zed", "Zed", ""},
      {1, "_Zed", "", "gives \"_Zed\" back as \"Zed\""},
      {1, " Zed", "", "gives \" Zed\" back as \"Zed\""},
      {1, "~", "", "gives \"~\" back as \"\""},
      {1, "Zed", "", "is named \"Zed\""},
      {1, "zed", "zed", ""},  // names are told apart by letter case
      {2, "_Player", "", "back as \"Player\""},
      {2, "player", "", "is named \"Player\""},  // a role's name matches without case
      {2, "bayDoor", "", "is named \"bayDoor\""},
      {2, "Zed two", "Zed two", ""},
      {3, "a=b~", "a=b~", ""},
      {3, "Boss", "Boss", ""},
  };
  for (const Case& c : cases) {
    const int32_t slot = free[static_cast<size_t>(c.unit)];
    NameUnit(levelEditor, slot, c.typed);
    EXPECT_EQ(units_->GetUnit(slot)->Name(), c.name) << "typed \"" << c.typed << "\"";
    if (*c.status == '\0') {
      EXPECT_EQ(host_.status, "") << "typed \"" << c.typed << "\"";
    } else {
      EXPECT_NE(host_.status.find(c.status), std::string::npos) << "typed \"" << c.typed << "\": " << host_.status;
    }
  }
  // The Boss role to another unit: the unit typed "Boss" loses the name.
  const int32_t boss = free[4];
  frontend_.selectedUnit = boss;
  editor_.selectedSpecialUnit = static_cast<int32_t>(SpecialUnit::Boss);
  host_.cursor = kRowSpecialUnit;
  Press(levelEditor, DIK_RETURN);
  EXPECT_EQ(units_->GetUnit(boss)->Name(), "Boss");
  EXPECT_EQ(units_->GetUnit(free[3])->Name(), "");

  const std::vector<std::string> named = NamedUnits();
  const Unit* bossUnit = units_->GetUnit(boss);
  const std::string bossAt = std::to_string(bossUnit->x) + "," + std::to_string(bossUnit->y);
  host_.cursor = kRowSaveLevel;
  host_.status.clear();
  Press(levelEditor, DIK_RETURN);
  ASSERT_EQ(host_.status.find("Err."), std::string::npos) << host_.status;
  levelEditor.Leave(*context_, ScreenId::InGame);

  units_->Clear();
  OpenLevel("data\\level1.lev");
  EXPECT_EQ(NamedUnits(), named);
  const Unit* player = units_->GetUnit(level_->SpecialUnitSlot(SpecialUnit::Player));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Name(), "Player");
  const Unit* reloadedBoss = units_->GetUnit(level_->SpecialUnitSlot(SpecialUnit::Boss));
  ASSERT_NE(reloadedBoss, nullptr);
  EXPECT_EQ(std::to_string(reloadedBoss->x) + "," + std::to_string(reloadedBoss->y), bossAt);
}

// Save Level keeps what the level file held that the game uses: level2's
// brute starts on an AI slot, and after a unit below it is deleted and the
// deck saved, its slot names it where the reload puts it, so it still acts.
// The data tool's "level" reads the saved deck through the same lookup as "run".
TEST_F(EditorRoundTripTest, AnEditedDeckKeepsItsAISlots) {
  OpenLevel("data\\level2.lev");
  const auto aiUnits = [this] {
    std::vector<std::string> files;
    for (const AIData& ai : units_->AISlots()) {
      const Unit* unit = ai.unitIndex == -1 ? nullptr : units_->GetUnit(ai.unitIndex);
      if (unit != nullptr) files.push_back(unit->type->file + " " + std::to_string(ai.unitIndex));
    }
    return files;
  };
  ASSERT_EQ(units_->AISlots()[0].aiHighState, AIHighState::Charge);
  const int32_t brute = units_->AISlots()[0].unitIndex;
  ASSERT_GT(brute, 2);
  ASSERT_EQ(units_->GetUnit(brute)->type->file, "brute.uni");
  // The first unit below the brute that is none of the player's.
  int32_t doomed = -1;
  for (int32_t slot = 0; slot < brute && doomed == -1; ++slot) {
    const Unit* unit = units_->GetUnit(slot);
    if (unit != nullptr && unit->Name().empty()) doomed = slot;
  }
  ASSERT_NE(doomed, -1);
  const int32_t unitsBefore = units_->CountUnits();

  LevelEditScreen levelEditor{editorState_};
  levelEditor.Enter(*context_, ScreenId::LevelEdit);
  host_.current = ScreenId::LevelEdit;
  frontend_.selectedUnit = doomed;
  host_.cursor = kRowDelete;
  Press(levelEditor, DIK_RETURN);
  ASSERT_EQ(units_->GetUnit(doomed), nullptr);
  host_.cursor = kRowSaveLevel;
  Press(levelEditor, DIK_RETURN);
  EXPECT_EQ(host_.status.find("Err."), std::string::npos) << host_.status;
  levelEditor.Leave(*context_, ScreenId::InGame);

  units_->Clear();
  OpenLevel("data\\level2.lev");
  EXPECT_EQ(units_->CountUnits(), unitsBefore - 1);
  EXPECT_EQ(aiUnits(), std::vector<std::string>{"brute.uni " + std::to_string(brute - 1)})
      << "the brute came back one slot lower, and its AI slot with it";

  const std::string out = RunData("level2.lev --frames 200");
  EXPECT_NE(out.find(", 1 on AI slots\n"), std::string::npos) << out;
  const fs::path listing = root_ / "level.txt";
  ASSERT_EQ(RunCommand(std::string("'") + SKARNWAR_DATA_EXE + "' level -C '" + (root_ / "deck").string() +
                       "' data/level2.lev > '" + listing.string() + "'"),
            0);
  EXPECT_NE(ReadText(listing).find("units: " + std::to_string(unitsBefore - 1) + "\n"), std::string::npos)
      << "the editors' loose copy, as \"run\" reads it:\n" << ReadText(listing);
}

}  // namespace
