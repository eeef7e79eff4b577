/*
 * Plays a level headlessly, frame by frame, for routes and tests. RunLevel loads settings, data
 * and the weapon table in the game's start-up order, links a World, UnitManager, Level and
 * AIController through RunnerServices, then calls GameStep once per frame with actions held over
 * RunHold ranges and weapons bought at RunBuy frames. RunnerServices replaces display and audio:
 * it steps its own fade and shake, reads time from a frame clock and, when events are on, appends
 * each call to the output as a line. Chained legs go on only when a level change loaded the file
 * the next leg names, and each leg ends with a printed summary. ReadRouteFile and ParseRunHold
 * turn route text into those legs.
 */
#include "tools/level_runner.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/data_files.h"
#include "core/global.h"
#include "core/settings.h"
#include "core/strings.h"
#include "display/screen_fade.h"
#include "platform/files.h"
#include "platform/random.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/game_step.h"
#include "world/headless_world_services.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world_util.h"

namespace {

// Each action's index is also its bit in RunHold::actions (1u << action), so the count must stay
// within 32 and match kActionNames.
constexpr int32_t kInputActions = 16;
// Index of "NextWeapon" in kActionNames; RunLevel cycles the weapon itself on that press.
constexpr int32_t kNextWeaponAction = 5;
constexpr int32_t kEffectsTimeLimitMs = 30;  // the fade and shake step at most this per frame
// Length of the fade from the briefing into the game, in milliseconds.
constexpr int16_t kBriefingFadeMs = 2000;
// Read by OpenDataAsTheGame, relative to the working directory.
constexpr char kRunSettingsFile[] = "config.txt";

// The position of a name is its action index: "Right" is 0 (bit 0x1), "Fire" is 7 (bit 0x80).
constexpr std::array<std::string_view, kInputActions> kActionNames = {
    "Right", "Left", "Down", "Up", "Menu", "NextWeapon", "Use", "Fire",
    "PovRight", "PovLeft", "PovDown", "PovUp", "ZPlus", "ZMinus", "RzPlus", "RzMinus"};

std::string ScreenName(ScreenId id) {
  switch (id) {
    case ScreenId::InGame: return "InGame";
    case ScreenId::Story: return "Story";
    case ScreenId::GameOver: return "GameOver";
    case ScreenId::GameEnd: return "GameEnd";
    case ScreenId::MainMenu: return "MainMenu";
    case ScreenId::Terminal: return "Terminal";
    // Screens without a name print their number, so every change of screen still shows in the
    // events.
    default: return "screen " + std::to_string(ToInt(id));
  }
}

// Accepts only unsigned decimal digits; at most nine, so the largest value, 999999999, cannot
// overflow int32. Signs, spaces and empty text fail, and value is untouched on failure.
bool ParseInt(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

// The world's services for a run: pictures decoded as on every headless
// path, the fade and shake stepped as the display steps them, held actions
// from the options, a clock made of frames, and every call written down as an event.
class RunnerServices final : public HeadlessWorldServices {
 public:
  // out_ is a reference to the caller's text; with record false every Event call writes nothing.
  RunnerServices(std::string& out, bool record) : out_(out), record_(record) {}

  // RunLevel sets frame and nowMs before each step, so events carry the frame they happened on and
  // the world sees the frame clock.
  int32_t frame = 0;
  uint64_t nowMs = 0;
  std::array<bool, kInputActions> held{};
  std::array<bool, kInputActions> pressed{};
  ScreenId screen = ScreenId::Init;
  ScreenFade fade;
  ScreenShake shake;

  // One line per call, "frame kind detail": PlayMusic("a.xm") on frame 12 writes "12 music a.xm".
  void Event(std::string_view kind, std::string_view detail) {
    if (!record_) return;
    out_ += std::to_string(frame);
    out_ += ' ';
    out_ += kind;
    out_ += ' ';
    out_ += detail;
    out_ += '\n';
  }

  int32_t PlaySound(std::string_view name, bool loop, bool pitchVary) override {
    Event("sound", std::string(name) + (loop ? " loop" : "") + (pitchVary ? " pitch" : ""));
    // Only PlaySound passes on to the base services; the loop and music calls below just record
    // and report success.
    return HeadlessWorldServices::PlaySound(name, loop, pitchVary);
  }
  bool PlayLoopSound(std::string_view name, int32_t channel, bool loop) override {
    Event("loop", std::string(name) + " channel " + std::to_string(channel) + (loop ? " looping" : ""));
    return true;
  }
  bool StopLoopSound(int32_t channel) override {
    Event("loop", "stop channel " + std::to_string(channel));
    return true;
  }
  bool PlayMusic(std::string_view file) override {
    Event("music", file);
    return true;
  }
  void StopMusic() override { Event("music", "stop"); }
  bool StartFade(int32_t durationMs, int32_t kind) override {
    Event("fade", std::to_string(durationMs) + " ms kind " + std::to_string(kind));
    // The fade really starts on the runner's own ScreenFade, which RunLevel updates every frame,
    // so FadeIdle follows the frame clock.
    return fade.Start(durationMs, kind);
  }
  bool FadeIdle() override { return fade.IsIdle(); }
  int32_t PreviousFadeKind() override { return fade.PreviousKind(); }
  void StartShake(int32_t amplitude, int32_t time, int32_t speed) override {
    Event("shake", std::to_string(amplitude) + " " + std::to_string(time) + " ms speed " + std::to_string(speed));
    shake.Start(amplitude, time, speed);
  }
  bool GetShake(ShakeData& s) override {
    CopyShake(shake, s);
    return true;
  }
  void SetShake(const ShakeData& s) override { CopyShake(s, shake); }
  void SetScreen(ScreenId id) override {
    screen = id;
    Event("screen", ScreenName(id));
  }
  // Actions outside 0..15 read as neither held nor pressed.
  bool ActionHeld(int32_t action) override { return action >= 0 && action < kInputActions && held[action]; }
  bool ActionPressed(int32_t action) override {
    return action >= 0 && action < kInputActions && pressed[action];
  }
  uint64_t NowMs() override { return nowMs; }
  void NoteScript(std::string_view line, int32_t unit) override {
    Event("script", "unit " + std::to_string(unit) + ": " + std::string(line));
  }
  void NoteAction(int32_t action, int32_t unit, int32_t attacker) override {
    Event("action", std::string(ActionName(static_cast<Action>(action))) + " to unit " + std::to_string(unit) +
                        " from " + std::to_string(attacker));
  }

 private:
  std::string& out_;
  bool record_;
};

// A bare name is looked for where the game keeps such files.
std::string LevelPath(std::string_view name, bool isSave) {
  // Either slash makes the name a path, used as given; otherwise "level1.lev" becomes
  // "data\level1.lev" and "a.sav" becomes "saves\a.sav".
  if (name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos) {
    return std::string(name);
  }
  return std::string(isSave ? "saves\\" : "data\\") + std::string(name);
}

// What the gameplay screen's entry does to the world: the phase and the loop sounds.
void EnterInGame(GameContext& ctx, RunnerServices& services) {
  services.SetScreen(ScreenId::InGame);
  // Only a new game moves to Playing; a loaded save is already Playing.
  if (ctx.world.gamePhase == GamePhase::NewGame) ctx.world.gamePhase = GamePhase::Playing;
  // Both loop channels are stopped first, so a level change does not leave the siren running;
  // other game modes start no loop.
  services.StopLoopSound(0);
  services.StopLoopSound(1);
  if (ctx.level.gameMode == GameMode::Normal) services.PlayLoopSound("background.wav", 0, true);
  if (ctx.level.gameMode == GameMode::CountDown) services.PlayLoopSound("siren.wav", 1, true);
}

void PrintCounters(std::string& out, std::string_view title, GameContext& ctx) {
  out += title;
  for (int32_t i = 0; i < kPlayerCounterCount; ++i) {
    // One line: the title, then name=value for each player counter in counter order.
    out += " " + std::string(PlayerCounterName(i)) + "=" + std::to_string(*ctx.Player().Counter(i));
  }
  out += "\n";
}

// Where a level's boss died, seen from the marine: the frame and the offset
// between their centres, so a route shows whether the kill was on screen.
class BossWatch {
 public:
  // While both units exist the latest offset is kept; the first frame the boss is gone after being
  // seen fixes the death frame, and a boss never seen prints nothing.
  void Step(const GameContext& ctx, int32_t frame) {
    const Unit* boss = ctx.units.GetUnit(ctx.BossSlot());
    const Unit* player = ctx.units.GetUnit(ctx.PlayerSlot());
    if (boss != nullptr && player != nullptr && boss->type != nullptr && player->type != nullptr) {
      seen_ = true;
      // A centre is the truncated position plus half the tile size: a boss at 100.7 with width 32
      // gives 116, a player at 90 with width 16 gives 98, so dx is 18.
      dx_ = Centre(boss->x, boss->type->tileWidth) - Centre(player->x, player->type->tileWidth);
      dy_ = Centre(boss->y, boss->type->tileHeight) - Centre(player->y, player->type->tileHeight);
    } else if (boss == nullptr && seen_ && diedAt_ < 0) {
      diedAt_ = frame;
    }
  }
  void Print(std::string& out) const {
    if (diedAt_ < 0) return;
    char line[96];
    std::snprintf(line, sizeof line, "boss: died at frame %d, %d %d px from the player\n", diedAt_, dx_, dy_);
    out += line;
  }

 private:
  static int32_t Centre(float at, int32_t size) { return static_cast<int32_t>(at) + size / 2; }
  bool seen_ = false;
  int32_t diedAt_ = -1;
  int32_t dx_ = 0, dy_ = 0;
};

void PrintSummary(std::string& out, int32_t frames, GameContext& ctx, const RunnerServices& services) {
  char line[160];
  // frames is what the leg played, counting the frame that left InGame.
  std::snprintf(line, sizeof line, "frames: %d\n", frames);
  out += line;
  out += "game mode: " + std::string(GameModeName(ctx.level.gameMode)) + "\n";
  out += "screen: " + ScreenName(services.screen) + "\n";
  if (const Unit* player = ctx.units.GetUnit(ctx.PlayerSlot())) {
    std::snprintf(line, sizeof line, "player: %.3f %.3f health %d\n", static_cast<double>(player->x),
                  static_cast<double>(player->y), player->Stat(UnitStat::Health));
    out += line;
  } else {
    out += "player: none\n";
  }
  int32_t driven = 0;
  // Counts AI slots whose unitIndex is not -1.
  for (const AIData& ai : ctx.units.AISlots()) driven += ai.unitIndex != -1 ? 1 : 0;
  std::snprintf(line, sizeof line, "units: %d, %d on AI slots\n", ctx.units.CountUnits(), driven);
  out += line;
  PrintCounters(out, "counters:", ctx);
}

}  // namespace

// Changes into the target's folder so Level::Save gets a bare file name, then changes back; a
// failed return is reported only when nothing failed before. A "sav" extension in any case selects
// the save format, and errors are appended to error.
bool SaveTo(Level& level, const std::string& path, std::string& error) {
  const std::filesystem::path target = std::filesystem::absolute(path);
  const std::filesystem::path back = std::filesystem::current_path();
  const bool isSave = StrEqualNoCase(world_util::PathExtension(path), "sav");
  std::string reason;
  if (::chdir(target.parent_path().c_str()) != 0) {
    reason = platform::FileErrorText(errno);
  } else if (!level.Save(target.filename().string(), isSave)) {
    reason = level.LastError();
  }
  if (::chdir(back.c_str()) != 0 && reason.empty()) reason = std::strerror(errno);
  if (!reason.empty()) error += "cannot write " + path + ": " + reason + "\n";
  return reason.empty();
}

namespace {

// What the terminal's weapon shop does for a route's purchase; false (with
// the reason) away from a terminal, without the credits or for no such weapon.
bool BuyForRoute(GameContext& ctx, const RunBuy& buy, std::string& error) {
  PlayerStats& player = ctx.Player();
  // Names match case-insensitively and the first match decides; the terminal and money tests come
  // only after a match, so an unknown name always reports "no weapon".
  for (int32_t i = 0; i < ctx.weapons.WeaponCount(); ++i) {
    const Weapon* weapon = ctx.weapons.GetWeapon(i);
    if (weapon == nullptr || !StrEqualNoCase(weapon->name, buy.weapon)) continue;
    if (!IsPlayerAtComputer(ctx)) {
      error += "frame " + std::to_string(buy.frame) + ": buying " + buy.weapon + " away from a terminal\n";
      return false;
    }
    if (player.money < weapon->cost) {
      error += "frame " + std::to_string(buy.frame) + ": " + std::to_string(player.money) + " credits do not buy " +
               buy.weapon + "\n";
      return false;
    }
    // The owned flag is set only when the index is inside ownedWeapons; the cost is taken in
    // either case.
    if (i < static_cast<int32_t>(player.ownedWeapons.size())) player.ownedWeapons[static_cast<size_t>(i)] = 1;
    player.money -= weapon->cost;
    return true;
  }
  error += "no weapon called " + buy.weapon + "\n";
  return false;
}

}  // namespace

// Case-insensitive: "fire" gives 7; an unknown or empty name gives -1.
int32_t InputActionFromName(std::string_view name) {
  for (int32_t i = 0; i < kInputActions; ++i) {
    if (StrEqualNoCase(name, kActionNames[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// Parses "FROM-TO:ACTION[+ACTION...]" at the first dash and first colon: "10-40:Right+Fire" gives
// from 10, to 40, actions 0x81. TO equal to FROM passes but holds nothing, since a hold covers
// frames from FROM up to but not including TO.
bool ParseRunHold(std::string_view text, RunHold& hold) {
  const size_t dash = text.find('-');
  const size_t colon = text.find(':');
  if (dash == std::string_view::npos || colon == std::string_view::npos || colon < dash) return false;
  RunHold h;
  if (!ParseInt(text.substr(0, dash), h.from) || !ParseInt(text.substr(dash + 1, colon - dash - 1), h.to)) {
    return false;
  }
  std::string_view names = text.substr(colon + 1);
  while (true) {
    const size_t plus = names.find('+');
    // With no '+' left, substr takes the rest, so an empty or trailing part fails as an unknown
    // name.
    const int32_t action = InputActionFromName(names.substr(0, plus));
    if (action < 0) return false;
    h.actions |= 1u << action;
    if (plus == std::string_view::npos) break;
    names.remove_prefix(plus + 1);
  }
  if (h.to < h.from) return false;
  // hold is written only after every check passed.
  hold = h;
  return true;
}

// Reads "key value" lines into a local route, so route is unchanged on any error; blank lines and
// ';' lines are skipped and a trailing CR is dropped. Later level, seed, frames or expect lines
// replace earlier ones, while holds and buys add up.
bool ReadRouteFile(const std::string& path, RouteFile& route, std::string& error) {
  const std::string file = std::filesystem::path(path).filename().string();
  std::ifstream in(path);
  if (!in) {
    error += "cannot read " + path + "\n";
    return false;
  }
  RouteFile read;
  // frames starts at 0 so a route without a frames line fails the final check.
  read.leg.frames = 0;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string key, value;
    words >> key;
    std::getline(words >> std::ws, value);
    const std::string where = file + ":" + std::to_string(number) + ": ";
    const size_t space = value.find(' ');
    int32_t n = 0;
    if (key == "level") {
      read.leg.level = value;
    } else if (key == "seed" && ParseInt(value, n)) {
      read.seed = static_cast<uint32_t>(n);
    } else if (key == "frames" && ParseInt(value, n)) {
      read.leg.frames = n;
    } else if (key == "expect") {
      read.expect = value;
    } else if (key == "hold" && space != std::string::npos) {
      // "hold FROM-TO ACTION[+ACTION...]", the runner's own --hold with a space.
      RunHold hold;
      // "hold 10-40 Right+Fire" becomes "10-40:Right+Fire" for ParseRunHold.
      if (!ParseRunHold(value.substr(0, space) + ":" + value.substr(space + 1), hold)) {
        error += where + "bad hold\n";
        return false;
      }
      read.leg.holds.push_back(hold);
    } else if (key == "buy" && space != std::string::npos && ParseInt(value.substr(0, space), n)) {
      // "buy 300 Rifle" buys "Rifle" at frame 300; the name is the rest of the line and may hold
      // spaces.
      read.leg.buys.push_back({n, value.substr(space + 1)});
    } else {
      error += where + "unknown line\n";
      return false;
    }
  }
  if (read.leg.level.empty() || read.expect.empty() || read.leg.frames < 1) {
    error += file + ": a route needs level, frames and expect\n";
    return false;
  }
  route = std::move(read);
  return true;
}

// The settings load whatever happens to the archive; the result says only whether the archive
// opened.
bool OpenDataAsTheGame(DataFiles& data, Settings& settings) {
  LoadSettingsFile(kRunSettingsFile, settings);
  const bool archive = data.OpenStartupArchive();
  data.SetLooseFirst(settings.editor);
  return archive;
}

int RunLevel(const RunOptions& options, std::string& out, std::string& error) {
  // Returns 2 for bad options, 1 for any failure to load, start, chain, buy or save, and 0
  // otherwise; messages are appended to error.
  if (options.level.empty() || options.frames < 0 || options.frames > kRunMaxFrames ||
      options.frameMs < 0 || options.frameMs > kRunMaxFrameMs) {
    error += "bad run options\n";
    return 2;
  }
  const bool isSave = StrEqualNoCase(world_util::PathExtension(options.level), "sav");
  const std::string path = LevelPath(options.level, isSave);

  // Start-up's order: the settings, the archive, the weapon table, the
  // player records. With the editors on in "config.txt" a loose file wins
  // over the archive's copy, so a deck the editors saved is the one played.
  ScopedGlobal<DataFiles> data;
  Settings settings;
  OpenDataAsTheGame(*data, settings);
  ScopedGlobal<ToolsAndWeapons> table;
  if (!table->Load("toolsandweapons.wep")) {
    error += "no usable weapon table (data\\toolsandweapons.wep): " + table->LastError() + "\n";
    return 1;
  }
  ScopedGlobal<PlayerStatsPair> stats;
  AllocPlayerWeapons(*stats, *table);
  ScopedGlobal<World> world;

  RunnerServices services(out, options.events);
  services.SetSoundsEnabled(settings.soundEnabled);
  // From here on the world's calls go to services until installed leaves scope.
  ScopedWorldServices installed(services);
  // Seeded before the level starts, so the same seed replays the same game.
  platform::Srand(options.seed);
  // The units and the level come after the services they release pictures through.
  auto units = std::make_unique<UnitManager>();
  auto level = std::make_unique<Level>();
  AIController ai;
  ai.SetLinks(units.get(), level.get(), &services);
  // ctx holds references to these locals; the runAction lambda below captures ctx by reference and
  // makes a ScriptRunner for each line.
  GameContext ctx{*units, world->map, *level, *world, *stats, *table, services, ai};
  ctx.rules.retreatStyle = settings.retreatStyle;
  LevelContext context;
  context.units = units.get();
  context.map = &world->map;
  context.stats = &*stats;
  context.weapons = &*table;
  context.services = &services;
  context.runAction = [&ctx](std::string_view line, int32_t unit) { return ScriptRunner(ctx).Run(line, unit); };
  level->SetContext(context);
  ai.Init();  // after the level knows its map: the AI takes the map from it

  // A new game from the campaign list, or a saved game from the load screen.
  if (isSave) {
    // A save only names the file and shows the story screen; the load itself happens in
    // enterLevel.
    world->SetLevelFileName(path);
    world->levelLoaded = false;
    world->gamePhase = GamePhase::Playing;
    level->gameMode = GameMode::Normal;
    level->Reset();
    ResetAllPlayerStats(*stats);
    services.SetScreen(ScreenId::Story);
  } else {
    world->gamePhase = GamePhase::NewGame;
    if (!StartLevel(ctx, path)) {
      error += "cannot start " + path + "\n";
      return 1;
    }
    level->gameMode = GameMode::Normal;
    ResetAllPlayerStats(*stats);
  }
  // The briefing loads the level, then its Continue fades into the game.
  auto enterLevel = [&]() {
    world->levelLoaded = true;
    services.Event("level", world->LevelFileName());
    if (!LoadCurrentLevel(ctx)) {
      error += "cannot load " + world->LevelFileName() + ": " + level->LastError() + "\n";
      return false;
    }
    // A zero-length white fade comes first, then the briefing fade, red when a countdown or
    // destruction level asks for it.
    services.StartFade(0, kFadeWhite);
    const bool red = (level->gameMode == GameMode::CountDown || level->gameMode == GameMode::Destruction) &&
                     level->countdownRedFade != 0;
    services.StartFade(kBriefingFadeMs, red ? kFadeRed : kFadeNormal);
    EnterInGame(ctx, services);
    CentreCameraOnUnit(ctx, ctx.PlayerSlot());
    return true;
  };
  if (!enterLevel()) return 1;

  RunLeg first{options.level, options.frames, options.holds, options.buys};
  // The first leg comes from the options' own fields, the rest from options.then, in order.
  std::vector<const RunLeg*> legs{&first};
  for (const RunLeg& leg : options.then) legs.push_back(&leg);
  int32_t frame = 0;
  uint64_t clockMs = 0;
  for (size_t l = 0; l < legs.size(); ++l) {
    const RunLeg& leg = *legs[l];
    if (l > 0) {
      // The next leg goes on where the level change left the game.
      if (!StrEqualNoCase(world->LevelFileName(), LevelPath(leg.level, false))) {
        error += "the chain expects " + leg.level + " next, the game loads " + world->LevelFileName() + "\n";
        return 1;
      }
      out += "leg: " + leg.level + "\n";
      if (!enterLevel()) return 1;
      PrintCounters(out, "start counters:", ctx);
      // Clearing held makes an action held on the new leg's first frame count as pressed.
      services.held.fill(false);
    }
    std::string stopped;
    int32_t firstDriven = -1, mostDriven = 0;  // units on AI slots: when first, how many at once
    BossWatch boss;
    for (frame = 0; frame < leg.frames; ++frame) {
      services.frame = frame;
      services.nowMs = clockMs;
      // The clock advances after nowMs is set: with 20 ms frames, frame 0 sees 0 and frame 3 sees
      // 60.
      clockMs += static_cast<uint64_t>(options.frameMs);
      for (int32_t a = 0; a < kInputActions; ++a) {
        bool held = false;
        // An action is held on frames FROM to TO-1 and pressed only on the first of them:
        // "10-40:Fire" presses Fire at frame 10 alone.
        for (const RunHold& h : leg.holds) {
          if (frame >= h.from && frame < h.to && (h.actions & (1u << a)) != 0) held = true;
        }
        services.pressed[static_cast<size_t>(a)] = held && !services.held[static_cast<size_t>(a)];
        services.held[static_cast<size_t>(a)] = held;
      }
      // Buys happen before the frame's step; a failed buy ends the whole run with 1.
      for (const RunBuy& buy : leg.buys) {
        if (buy.frame != frame) continue;
        if (!BuyForRoute(ctx, buy, error)) return 1;
        services.Event("buy", buy.weapon);
      }
      // Effects step at most 30 ms a frame: 50 ms frames advance the fade by 30, and 0 ms frames
      // leave fade and shake still.
      const int32_t effects = std::min(options.frameMs, kEffectsTimeLimitMs);
      if (options.frameMs != 0) {
        services.fade.Update(effects);
        services.shake.Update(effects);
      }
      if (services.pressed[kNextWeaponAction]) {
        PlayerStats& player = ctx.Player();
        table->NextOwnedWeapon(player.ownedWeapons, player.currentWeapon, false);
      }
      const int32_t step = TakeGameTime(ctx, options.frameMs);
      const bool inGame = GameStep(ctx, step) && services.screen == ScreenId::InGame;
      if (!inGame) {
        stopped = "left InGame for " + ScreenName(services.screen);
        if (services.screen == ScreenId::Story) stopped += " (next level " + world->LevelFileName() + ")";
        // The frame that left InGame still counts in the summary.
        ++frame;
        break;
      }
      CentreCameraOnUnit(ctx, ctx.PlayerSlot());
      boss.Step(ctx, frame);
      int32_t driven = 0;
      for (const AIData& ai : ctx.units.AISlots()) driven += ai.unitIndex != -1 ? 1 : 0;
      // firstDriven stays -1 when no unit ever took an AI slot.
      if (driven > 0 && firstDriven < 0) firstDriven = frame;
      mostDriven = std::max(mostDriven, driven);
    }
    if (!stopped.empty()) out += "stopped: " + stopped + "\n";
    boss.Print(out);
    out += "ai units: first at frame " + std::to_string(firstDriven) + ", at most " + std::to_string(mostDriven) +
           " at once\n";
    PrintSummary(out, frame, ctx, services);
    // The chain goes on only after a level change, which shows as the story screen.
    if (l + 1 < legs.size() && services.screen != ScreenId::Story) break;  // the chain ends here
  }
  // The save is written after every leg, from the level as the run left it.
  if (!options.savePath.empty() && !SaveTo(*level, options.savePath, error)) return 1;
  return 0;
}
