/*
 * Prepares each screen when it is entered and undoes that when it is left, through PrepareScreen
 * and ReleaseScreen, which switch on the screen id. Preparation starts fades and registers
 * pictures in the slots of ScreenResources, where an index of -1 marks a free slot. It also loads
 * selector animations, starts or stops music and loop sounds, fills the one shared MenuList with
 * labels and menu commands, and sets the host's screen timer. The terminal screen has pages chosen
 * by terminal.page, each with its own text or menu; one is a statistics page built from the first
 * player's counters. ReleaseScreen frees what the screen being left registered, and keeps some of
 * it depending on the next screen.
 */
#include "frontend/screen_preparation.h"

#include <array>
#include <cstdio>

#include "audio/sound_manager.h"
#include "audio/xm_player.h"
#include "core/data_files.h"
#include "core/input.h"
#include "core/strings.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen_resources.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr char kMenuSong[] = "data\\sound\\menu.xm";
constexpr char kEndSong[] = "data\\sound\\end.xm";
// This is the key repeat used while the information page scrolls. ReleaseScreen restores the
// default interval on every exit from the terminal, even to another terminal page.
constexpr uint32_t kInfoPageRepeatMs = 50;
// Loop channel 0 carries background.wav in normal mode and channel 1 carries siren.wav in
// count-down mode. StopLoopSounds always stops both together.
constexpr int32_t kLoopChannelBackground = 0;
constexpr int32_t kLoopChannelSiren = 1;
// The game-end timer allows 60 ms for each character of the loaded text, so 1500 characters give
// 90000 ms.
constexpr int32_t kGameEndMsPerCharacter = 60;
constexpr int32_t kTerminalToolRows = 5;
// Weapon names in the statistics are padded with dots to this width: a 6-letter name gets 10 dots,
// and a name of 16 or more letters gets none.
constexpr size_t kWeaponNameWidth = 16;
constexpr int32_t kSaveListBackRow = kSaveSlotCount;

// A null command becomes no command (nullopt). That differs from the empty command string the
// weapon page gives an owned weapon.
struct MenuItem {
  const char* label;
  const char* command;  // nullptr: none
};

// ---- small steps the tables are made of

void FadeInFromBlack(ScreenContext& ctx, int16_t ms) {
  // A zero-length fade to black comes first, so the screen starts dark before it fades back over
  // ms.
  ctx.display.StartFade(0, kFadeToBlack);
  ctx.display.StartFade(ms, kFadeToNormal);
}

// Registers a picture while its slot is free; a failed load still leaves the
// slot registered, and leaving releases it as usual.
void AddPicture(ScreenContext& ctx, PictureSlotId slot, std::string_view name, std::string_view file) {
  int32_t& index = ctx.resources.Slot(slot);
  // A slot that is already held keeps its picture, even when this call names a different file.
  if (index != -1) return;
  ctx.display.Pictures().Add(index, name, file);
}

// The same for the pictures a screen registers on every entry.
void AddPictureAlways(ScreenContext& ctx, PictureSlotId slot, std::string_view name,
                      std::string_view file) {
  // Release comes first because AddPicture skips any slot that is not at -1. Without it, a picture
  // still held from an earlier entry would stay.
  ctx.display.Pictures().Release(ctx.resources.Slot(slot));
  AddPicture(ctx, slot, name, file);
}

void ReleasePicture(ScreenContext& ctx, int32_t slot) {
  // This takes a raw index into resources.pictures, unlike the PictureSlotId helpers.
  // ReleasePictures walks an inclusive range of such indices.
  ctx.display.Pictures().Release(ctx.resources.pictures[static_cast<size_t>(slot)]);
}

void ReleasePictures(ScreenContext& ctx, int32_t first, int32_t last) {
  for (int32_t slot = first; slot <= last; ++slot) ReleasePicture(ctx, slot);
}

void StopMusic(ScreenContext& ctx) {
  if (ctx.music != nullptr) ctx.music->Stop(true);
}

void PlayForever(ScreenContext& ctx, std::string_view song) {
  if (ctx.music == nullptr) return;
  ctx.music->PlayFile(song);
  ctx.music->SetLoopCount(-1);
}

// The menu song goes on without a break between the menu screens.
void MainMenuMusic(ScreenContext& ctx) {
  XmPlayer* music = ctx.music;
  if (music == nullptr) return;
  const std::string& held = music->FileName();
  // If a different song is held, the looping menu song replaces it. If the menu song is held but
  // stopped, or no file is held, the player restarts from the top and is set to loop. A menu song
  // that is already playing is left running. The name compare ignores case.
  if (!held.empty() && !StrEqualNoCase(held, kMenuSong)) {
    PlayForever(ctx, kMenuSong);
  } else if (!music->IsPlaying()) {
    music->Restart();
    music->Resume();
    music->SetLoopCount(-1);
  }
}

void StopLoopSounds(ScreenContext& ctx) {
  if (ctx.sound == nullptr) return;
  ctx.sound->StopLoopSound(kLoopChannelBackground);
  ctx.sound->StopLoopSound(kLoopChannelSiren);
}

void SetItems(MenuList& menu, std::initializer_list<MenuItem> items) {
  menu.Resize(static_cast<int32_t>(items.size()));
  int32_t row = 0;
  for (const MenuItem& item : items) {
    menu.SetItem(row++, item.label,
                 item.command ? std::optional<std::string_view>(item.command) : std::nullopt);
  }
}

void ResetMenuBackground(FrontendState& frontend) {
  frontend.menuBackground.phase = 0;
  frontend.menuBackground.timer = frontend.menuBackground.startValue;
}

// ---- the screens

void PrepareMainMenu(ScreenContext& ctx) {
  // Unlike FadeInFromBlack, this fades over 2000 ms from whatever the display currently shows.
  ctx.display.StartFade(2000, kFadeToNormal);
  MainMenuMusic(ctx);
  if constexpr (kHasCoopScreen) {
    SetItems(ctx.menu, {{"Start", "displayCampaignScreen"},
                        {"Play Coop", "displayNetworkScreen"},
                        {"Load Game", "displayLoadMenu"},
                        {"Credits", "displayCredits"},
                        {"Quit", "displayQuitScreen"}});
  } else {
    SetItems(ctx.menu, {{"Start", "displayCampaignScreen"},
                        {"Load Game", "displayLoadMenu"},
                        {"Credits", "displayCredits"},
                        {"Quit", "displayQuitScreen"}});
  }
  ctx.host.ScreenTimer() = 500;
  ResetMenuBackground(ctx.frontend);
  ctx.frontend.demo.pageTime = 0;
  ctx.frontend.demo.page = 0;
  ctx.menu.SetPhase(MenuPhase::Active);
}

void PrepareSaveList(ScreenContext& ctx, bool saving) {
  FadeInFromBlack(ctx, 2000);
  MenuList& menu = ctx.menu;
  menu.Resize(kSaveSlotCount + 1);
  for (int32_t row = 0; row < kSaveSlotCount; ++row) {
    char label[16];
    // %2d pads the number to two columns, so row 0 gives " 1 EMPTY" and row 9 gives "10 EMPTY",
    // well within the 16-byte buffer. Every slot gets this placeholder before BuildFileMenu runs
    // over the saved games.
    std::snprintf(label, sizeof label, "%2d EMPTY", row + 1);
    menu.SetItem(row, label, std::nullopt);
  }
  menu.BuildFileMenu(FileMenuMode::SavedGames);
  // The save list is reached from the game, so its Back returns to the game menu, while the load
  // list returns to the main menu. The cursor starts on that row.
  if (saving) {
    menu.SetItem(kSaveListBackRow, "Back", "displayGameMenu");
  } else {
    menu.SetItem(kSaveListBackRow, "Main Menu", "displayMainMenu");
  }
  menu.SetCursor(kSaveListBackRow);
  ctx.host.ScreenTimer() = 500;
  ctx.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
}

void PrepareCampaign(ScreenContext& ctx) {
  FadeInFromBlack(ctx, 2000);
  MenuList& menu = ctx.menu;
  menu.BuildFileMenu(FileMenuMode::Campaigns);
  // If the list is inactive after the build, preparation ends with no timer or selector set.
  if (!menu.IsActive()) return;
  // Row 0 and the last row are overwritten below, so with fewer than three rows there is no
  // campaign row between them.
  if (menu.Count() < 3) {
    // No campaign to choose: the first level starts at once (a nested screen change).
    ctx.host.ExecuteMenuCommand("startGame level=data\\level1.lev");
    return;
  }
  menu.SetItem(0, "deep space outpost VR8-T3K", "startGame level=data\\level1.lev");
  menu.SetCursor(0);
  menu.SetItem(menu.Count() - 1, "Main Menu", "displayMainMenu");
  ctx.host.ScreenTimer() = 100;
  ctx.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
}

void PrepareCoop(ScreenContext& ctx) {
  FadeInFromBlack(ctx, 2000);
  SetItems(ctx.menu, {{"Your IP", nullptr}, {"Partners IP", nullptr}, {"Start", nullptr},
                      {"Main Menu", "displayMainMenu"}});
  // The cursor starts on row 1, the partner's address row.
  ctx.menu.SetCursor(1);
  ctx.host.ScreenTimer() = 500;
  ResetMenuBackground(ctx.frontend);
  ctx.menu.SetPhase(MenuPhase::Active);
  ctx.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
}

void PrepareInGame(ScreenContext& ctx) {
  AddPicture(ctx, kPicCountDown, "inCountDown", "countdown.bmp");
  // Both loop channels are stopped before one is started, so entering in another game mode never
  // leaves the old loop playing. Modes other than Normal and CountDown get no loop.
  StopLoopSounds(ctx);
  if (ctx.sound != nullptr) {
    if (ctx.level.gameMode == GameMode::Normal) {
      ctx.sound->PlayLoopSound("background.wav", kLoopChannelBackground, true);
    } else if (ctx.level.gameMode == GameMode::CountDown) {
      ctx.sound->PlayLoopSound("siren.wav", kLoopChannelSiren, true);
    }
  }
  // Only the first entry moves NewGame to Playing. PrepareStory reads this phase: a new game shows
  // deckstart.bmp without the walker, and a later briefing shows decklift.bmp and loads the
  // walker.
  if (ctx.world.gamePhase == GamePhase::NewGame) ctx.world.gamePhase = GamePhase::Playing;
}

void PrepareGameOver(ScreenContext& ctx) {
  FadeInFromBlack(ctx, 1000);
  // One picture is registered per slot from kPicGameOverFirst to kPicGameOverLast, named
  // inGameOver1 and gameover1.bmp, and so on. ReleaseScreen frees the same range.
  for (int32_t i = 0; i <= kPicGameOverLast - kPicGameOverFirst; ++i) {
    const std::string number = std::to_string(i + 1);
    AddPicture(ctx, static_cast<PictureSlotId>(kPicGameOverFirst + i), "inGameOver" + number,
               "gameover" + number + ".bmp");
  }
  PlayForever(ctx, kMenuSong);
  ctx.host.ScreenTimer() = 3250;
}

void PrepareStory(ScreenContext& ctx) {
  FadeInFromBlack(ctx, 2000);
  ctx.frontend.briefingWalkerY = 0.0f;
  ctx.display.Shake().Stop();
  SetItems(ctx.menu, {{"Continue", "Continue"}});
  ctx.menu.SetCursor(0);
  ctx.menu.SetPhase(MenuPhase::Appearing);
  ctx.host.ScreenTimer() = 2000;
  ctx.frontend.typewriter = Typewriter{1, 1, 40};
  // While the deck slot is held none of this runs, so neither the deck picture nor the walker is
  // loaded again.
  if (ctx.resources.Slot(kPicStoryDeck) == -1) {
    const bool newGame = ctx.world.gamePhase == GamePhase::NewGame;
    AddPicture(ctx, kPicStoryDeck, "inStoryDeck", newGame ? "deckstart.bmp" : "decklift.bmp");
    if (ctx.world.gamePhase == GamePhase::Playing) {
      ctx.resources.Anim(kAnimBriefingWalker).Load("deckman.aff");
    }
  }
}

void PrepareGameEnd(ScreenContext& ctx) {
  FadeInFromBlack(ctx, 2000);
  AddPictureAlways(ctx, kPicEndScreen, "inEndScreen", "ending.bmp");
  PlayForever(ctx, kEndSong);
  TerminalState& text = ctx.frontend.terminal;
  text.FreeText();
  text.LoadText("data\\GameEndText.txt");
  text.scrollFlag = 1;
  ctx.host.ScreenTimer() = kGameEndMsPerCharacter * text.textLength;
}

void PrepareDemo(ScreenContext& ctx) {
  for (int32_t i = 0; i <= kPicDemoScreenLast - kPicDemoScreenFirst; ++i) {
    const std::string number = std::to_string(i + 1);
    AddPictureAlways(ctx, static_cast<PictureSlotId>(kPicDemoScreenFirst + i), "inDemoScreen" + number,
                     "demoScreen" + number + ".bmp");
  }
  // The developer picture is added only if its slot is free, while the demo pictures are reloaded
  // on every entry.
  AddPicture(ctx, kPicDeveloper, "inDeveloper", "developer.bmp");
  ctx.frontend.demo = DemoState{0, 0, true};
  ctx.frontend.menuBackground.phase = 0;
}

void PrepareCheats(ScreenContext& ctx) {
  StopMusic(ctx);
  // The cheats screen acts by row, so two rows may share a command.
  SetItems(ctx.menu, {{"Give me 1 life", "givelife"},
                      {"Give me 100000 credits", "givemoney"},
                      {"Give me 10 keys", "givemoney"},
                      {"Give me 1 ammo clip", "giveammo"},
                      {"Give all weaps and tools", "givewepandtools"},
                      {"Toggle Walk through walls", "walkthroughwalls"},
                      {"AI Debug Info", "ai debug info"},
                      {"Game Speed", "gamespeed"},
                      {"Camera On", "cameraon"}});
  // The cursor starts on row 3, the ammo clip row.
  ctx.menu.SetCursor(3);
}

// The view centred on a unit, as the level editor opens on its selected unit.
void CentreCameraOnUnit(ScreenContext& ctx, int32_t slot) {
  // A missing unit or unit type leaves the view where it was.
  const Unit* unit = ctx.units.GetUnit(slot);
  if (unit == nullptr || unit->type == nullptr) return;
  const int32_t halfScreenW = ctx.display.GetWidth() / 2;
  const int32_t halfScreenH = ctx.display.GetHeight() / 2;
  int32_t halfW = unit->type->tileWidth / 2;
  int32_t halfH = unit->type->tileHeight / 2;
  const int32_t mapTileW = ctx.world.map.TileWidth();
  const int32_t mapTileH = ctx.world.map.TileHeight();
  // With whole-tile offsets, the half unit size is rounded down to whole map tiles. Take a 640x480
  // screen with 32-pixel tiles and a unit 64 wide at x 1000: halfW is 32, so viewX = 1000 + 32 -
  // 320 = 712. A 48-wide unit gives 48 / 32 / 2 = 0, so viewX = 680.
  if (kCameraOffsetInWholeTiles && mapTileW > 0 && mapTileH > 0) {
    halfW = unit->type->tileWidth / mapTileW / 2 * mapTileW;
    halfH = unit->type->tileHeight / mapTileH / 2 * mapTileH;
  }
  ctx.world.map.viewX = unit->x + static_cast<float>(halfW - halfScreenW);
  ctx.world.map.viewY = unit->y + static_cast<float>(halfH - halfScreenH);
}

// ---- the terminal

const ToolsAndWeapons* WeaponTable() { return GlobalOrNull<ToolsAndWeapons>(); }
const PlayerStats* FirstPlayer() {
  const PlayerStatsPair* stats = GlobalOrNull<PlayerStatsPair>();
  // Both global lookups may give null, and every caller checks for that. FirstPlayer takes entry 0
  // of the stats pair.
  return stats ? &(*stats)[0] : nullptr;
}

void SetPageText(TerminalState& terminal, std::string text, bool withLength) {
  terminal.pageText = std::move(text);
  terminal.hasText = true;
  // Without withLength, the previous textLength is left as it was.
  if (withLength) terminal.textLength = static_cast<int32_t>(terminal.pageText.size());
}

// A page text from a file; a missing file gives an empty page, which its keys still leave.
void LoadPageText(TerminalState& terminal, std::string_view path) {
  if (!terminal.LoadText(path)) SetPageText(terminal, {}, true);
}

bool PrepareWeaponPage(ScreenContext& ctx) {
  AnimPicture& pictures = ctx.resources.Anim(kAnimWeaponShop);
  // The shop animation loads only when it is not already loaded, and ReleaseScreen releases it on
  // every terminal exit. If it cannot load, the page keeps the empty menu that PrepareTerminal
  // left.
  if (!pictures.IsLoaded() && !pictures.Load("allweaps.aff")) return false;
  const ToolsAndWeapons* table = WeaponTable();
  const int32_t shown = ctx.frontend.terminal.shownShopEntry;
  const Weapon* weapon = table ? table->GetWeapon(shown) : nullptr;
  // The frame changes only for a tile index inside the animation; otherwise the previous frame
  // stays.
  if (weapon != nullptr && weapon->tileImage >= 0 && weapon->tileImage < pictures.FrameCount()) {
    pictures.SetCurrentFrame(weapon->tileImage);
  }
  MenuList& menu = ctx.menu;
  menu.Resize(2);
  const PlayerStats* player = FirstPlayer();
  if (player != nullptr && player->OwnsWeapon(shown)) {
    menu.SetItem(0, "Already Purchased", "");
  } else {
    menu.SetItem(0, "Purchase", "buyWeapon");
  }
  menu.SetItem(1, "exit", "setGameMenu menu=gmsMain");
  return true;
}

void PrepareToolPage(ScreenContext& ctx) {
  MenuList& menu = ctx.menu;
  // There are five tool rows and an exit row. A row whose tool the table lacks is not set here,
  // and neither is any tool row when there is no table. The tool's name serves as its menu
  // command.
  menu.Resize(kTerminalToolRows + 1);
  if (const ToolsAndWeapons* table = WeaponTable()) {
    for (int32_t row = 0; row < kTerminalToolRows; ++row) {
      if (const Tool* tool = table->GetTool(row)) menu.SetItem(row, tool->description, tool->name);
    }
  }
  menu.SetItem(kTerminalToolRows, "                 exit", "setGameMenu menu=gmsMain");
  menu.SetCursor(0);
}

void PrepareTerminal(ScreenContext& ctx) {
  // If the cursor animation fails to load, nothing else runs, and the previous menu and text stay.
  if (!ctx.resources.Anim(kAnimTerminalCursor).Load("menucursor.aff")) return;
  AddPicture(ctx, kPicTerminalBackground, "inHalcorBG", "HalcorBG.bmp");
  TerminalState& terminal = ctx.frontend.terminal;
  // These common steps give every page a clean start before its own steps: a redraw, no scrolling,
  // timer 0, no text and an empty menu.
  terminal.redraw = true;
  terminal.scrollFlag = 0;
  ctx.host.ScreenTimer() = 0;
  terminal.FreeText();
  ctx.menu.Clear();

  switch (terminal.page) {
    case gmsIntro:
      FadeInFromBlack(ctx, 2000);
      if (ctx.sound != nullptr) ctx.sound->PlaySound("welcome.wav", false, false);
      LoadPageText(terminal, "data\\gamemenuintro.txt");
      ctx.host.ScreenTimer() = 4000;
      // Entering the intro resets the shop to its first weapon entry.
      terminal.shownShopEntry = 0;
      break;
    case gmsMain:
      SetItems(ctx.menu, {{"halcor weapon supplies", "setGameMenu menu=gmsWeapons"},
                          {"halcor tool supplies", "setGameMenu menu=gmsTools"},
                          {"halcor radar service", "setGameMenu menu=gmsRadar"},
                          {"mission objective", "setGameMenu menu=gmsMission"},
                          {"halcor entertainment", "setGameMenu menu=gmsEntertainment"},
                          {"game statistics", "setGameMenu menu=gmsStats"},
                          {"information database", "setGameMenu menu=gmsInfo"},
                          {"abort halcor network", "setGameMenu menu=gmsOutro"}});
      ctx.menu.SetCursor(0);
      break;
    case gmsInfo:
      LoadPageText(terminal, "data\\gamemenuinfo.txt");
      terminal.scrollFlag = 1;
      ctx.input.SetRepeatInterval(kInfoPageRepeatMs);
      break;
    case gmsEntertainment:
      LoadPageText(terminal, "data\\gamemenuentertainment.txt");
      break;
    case gmsOutro:
      LoadPageText(terminal, "data\\gamemenuoutro.txt");
      ctx.host.ScreenTimer() = 2000;
      // The outro fades to black over the same 2000 ms that its timer counts.
      ctx.display.StartFade(2000, kFadeToBlack);
      break;
    case gmsWeapons:
      PrepareWeaponPage(ctx);
      break;
    case gmsTools:
      PrepareToolPage(ctx);
      break;
    case gmsRadar: {
      AnimPicture& tiles = ctx.resources.Anim(kAnimRadarTiles);
      // The radar tiles load once and stay across terminal pages. ReleaseScreen frees them only
      // when the terminal is left for another screen.
      if (!tiles.IsLoaded()) tiles.Load("mapbits.aff");
      // Shown as the page's mark, never drawn or scrolled: no length.
      SetPageText(terminal, "        HALCOR MAPSYSTEMS V1.01", false);
      break;
    }
    case gmsMission:
      SetPageText(terminal,
                  ctx.level.missionText.empty() ? std::string("No Mission Information Available")
                                                : ctx.level.missionText,
                  false);
      break;
    case gmsStats:
      if (const PlayerStats* player = FirstPlayer()) {
        SetPageText(terminal, BuildStatisticsText(*player, WeaponTable(), ctx.level, ctx.units), true);
      } else {
        SetPageText(terminal, {}, true);
      }
      break;
    default:
      break;  // an unknown page gets only the common steps
  }
}

}  // namespace

std::string_view EnergyWord(int32_t health, int32_t maximum) {
  // The thresholds come from integer quarters of the maximum. With maximum 10, quarter is 2 and
  // half is 5, so health 2 is terrible, 5 is bad and 6 (3 x 2) is excellent. With maximum 100,
  // health from 51 to 74 is good. A maximum of 0 makes any positive health excellent.
  const int32_t quarter = maximum / 4;
  const int32_t half = maximum / 2;
  if (health <= quarter) return "terrible";
  if (health <= half) return "bad";
  if (health >= 3 * quarter) return "excellent";
  return "good";
}

std::string BuildStatisticsText(const PlayerStats& player, const ToolsAndWeapons* table,
                                const Level& level, const UnitManager& units) {
  // Money, ammo and energy keep these defaults when the level has no player unit. The counters and
  // weapon list below come from the stats either way.
  int32_t money = 0;
  int32_t ammo = 0;
  std::string_view energy = "good";
  if (const Unit* unit = units.GetUnit(level.SpecialUnitSlot(SpecialUnit::Player))) {
    money = player.money;
    ammo = player.ammo;
    if (unit->type != nullptr) {
      energy = EnergyWord(unit->Stat(UnitStat::Health), unit->type->defaultStats[static_cast<size_t>(UnitStat::Health)]);
    }
  }
  const Weapon* current = table ? table->GetWeapon(player.currentWeapon) : nullptr;
  // The first counter is widened, so the whole sum is computed in 64 bits.
  const int64_t score = static_cast<int64_t>(player.kills) + player.shots + player.doors;

  std::string text;
  // Each line ends with a carriage return, and leading spaces right-align the labels so the values
  // start in one column.
  text += "           halcor statistics     \r";
  text += std::string(31, ' ') + "\r";
  text += "     player score:    " + std::to_string(score) + " pts\r";
  text += "    aliens killed:    " + std::to_string(player.kills) + " aliens\r";
  text += "      shots fired:    " + std::to_string(player.shots) + " bullets\r";
  text += "     doors opened:    " + std::to_string(player.doors) + " doors\r";
  text += "     credit limit:    " + std::to_string(money) + " cr\r";
  text += "       ammo packs:    " + std::to_string(ammo) + " clip\r";
  text += "     energy state:    " + std::string(energy) + "\r";
  // A loaded game may name a weapon the table does not hold.
  text += "   current weapon:    " + (current ? current->name : std::string("none")) + "\r";
  text += "weapons available:\r";
  for (int32_t i = 0; table != nullptr && i < table->WeaponCount(); ++i) {
    const std::string& name = table->GetWeapon(i)->name;
    text += "    " + name;
    if (name.size() < kWeaponNameWidth) text.append(kWeaponNameWidth - name.size(), '.');
    text += player.OwnsWeapon(i) ? "   yes\r" : "   no\r";
  }
  return text;
}

void PrepareScreen(ScreenContext& ctx, ScreenId id) {
  switch (id) {
    case ScreenId::Splash:
      // The splash starts the looping menu song, which MainMenuMusic later leaves running because
      // that song is already held and playing.
      FadeInFromBlack(ctx, 4000);
      AddPicture(ctx, kPicDeveloper, "inDeveloper", "developer.bmp");
      PlayForever(ctx, kMenuSong);
      ctx.host.ScreenTimer() = 5000;
      break;
    case ScreenId::LevelSelect:
      StopMusic(ctx);
      ctx.menu.BuildFileMenu(FileMenuMode::Levels);
      break;
    case ScreenId::ObjectSelect:
      StopMusic(ctx);
      ctx.menu.BuildObjectList(GlobalOrNull<DataFiles>());
      break;
    case ScreenId::InGame: PrepareInGame(ctx); break;
    case ScreenId::MapEdit:
    case ScreenId::GameData: StopMusic(ctx); break;
    case ScreenId::LevelEdit:
      StopMusic(ctx);
      CentreCameraOnUnit(ctx, ctx.frontend.selectedUnit);
      break;
    case ScreenId::MainMenu: PrepareMainMenu(ctx); break;
    case ScreenId::Terminal: PrepareTerminal(ctx); break;
    case ScreenId::SaveGame: PrepareSaveList(ctx, true); break;
    case ScreenId::LoadGame: PrepareSaveList(ctx, false); break;
    case ScreenId::Campaign: PrepareCampaign(ctx); break;
    case ScreenId::GameOver: PrepareGameOver(ctx); break;
    case ScreenId::GameSaved:
      AddPicture(ctx, kPicDisk, "inDisk", "disk.bmp");
      SetItems(ctx.menu, {{"Back", "displayGameMenu"}});
      ctx.host.ScreenTimer() = 250;
      break;
    case ScreenId::Credits:
      FadeInFromBlack(ctx, 1000);
      AddPicture(ctx, kPicDeveloper, "inDeveloper", "developer.bmp");
      ctx.host.ScreenTimer() = 500;
      ctx.menu.Clear();
      break;
    case ScreenId::Quit:
      FadeInFromBlack(ctx, 2000);
      SetItems(ctx.menu, {{"Yes", "quitGame"}, {"No", "displayMainMenu"}});
      ctx.host.ScreenTimer() = 500;
      break;
    case ScreenId::Story: PrepareStory(ctx); break;
    case ScreenId::Cheats: PrepareCheats(ctx); break;
    case ScreenId::GameEnd: PrepareGameEnd(ctx); break;
    case ScreenId::Demo: PrepareDemo(ctx); break;
    default:
      // The coop screen is prepared only in builds where kHasCoopScreen is set.
      if (kHasCoopScreen && id == ScreenId::Coop) PrepareCoop(ctx);
      break;  // Init, Loading and the unnamed id prepare nothing
  }
}

void ReleaseScreen(ScreenContext& ctx, ScreenId leaving, ScreenId next) {
  switch (leaving) {
    case ScreenId::Splash:
    // The developer picture is shared by the splash, credits and demo screens, and leaving any of
    // them frees it.
    case ScreenId::Credits: ReleasePicture(ctx, kPicDeveloper); break;
    case ScreenId::LevelSelect:
    case ScreenId::MainMenu:
    case ScreenId::Quit:  // its Yes/No would otherwise show as the next screen's menu
    case ScreenId::Cheats: ctx.menu.Clear(); break;
    case ScreenId::ObjectSelect:
      ctx.level.RefreshDoorTiles();
      ctx.menu.Clear();
      break;
    case ScreenId::InGame:
      // A level change keeps the loop sounds through the briefing.
      if (next != ScreenId::Story) StopLoopSounds(ctx);
      break;
    case ScreenId::Terminal:
      ctx.input.SetRepeatInterval(kDefaultRepeatIntervalMs);
      // Moving between terminal pages keeps the radar tiles, the background and the page text. The
      // cursor and shop animations are released either way, and PrepareTerminal loads the cursor
      // again for the next page.
      if (next != ScreenId::Terminal) {
        ctx.resources.Anim(kAnimRadarTiles).Release();
        ReleasePicture(ctx, kPicTerminalBackground);
        ctx.frontend.terminal.FreeText();  // the page text is the terminal's too
      }
      ctx.resources.Anim(kAnimTerminalCursor).Release();
      ctx.resources.Anim(kAnimWeaponShop).Release();
      ctx.menu.Clear();
      break;
    case ScreenId::SaveGame:
    case ScreenId::LoadGame:
    case ScreenId::Campaign:
      ctx.resources.Anim(kAnimBigMenuSelector).Release();
      ctx.menu.Clear();
      break;
    case ScreenId::GameOver:
      ReleasePictures(ctx, kPicGameOverFirst, kPicGameOverLast);
      // The count-down picture that InGame registers is freed only here, on leaving the game-over
      // screen.
      ReleasePicture(ctx, kPicCountDown);
      break;
    case ScreenId::GameSaved:
      ReleasePicture(ctx, kPicDisk);  // the menu list stays: its "Back" builds the in-game menu
      break;
    case ScreenId::Story:
      ReleasePicture(ctx, kPicStoryDeck);
      ctx.resources.Anim(kAnimBriefingWalker).Release();
      ctx.menu.Resize(0);
      break;
    case ScreenId::GameEnd:
      ctx.frontend.terminal.FreeText();
      ReleasePicture(ctx, kPicEndScreen);
      break;
    case ScreenId::Demo:
      ReleasePictures(ctx, kPicDemoScreenFirst, kPicDemoScreenLast);
      ReleasePicture(ctx, kPicDeveloper);
      break;
    default:
      if (kHasCoopScreen && leaving == ScreenId::Coop) {
        ctx.resources.Anim(kAnimBigMenuSelector).Release();
        ctx.menu.Clear();
      }
      break;  // Init, MapEdit, LevelEdit, Loading, GameData and the unnamed id
  }
}
