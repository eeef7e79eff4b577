#pragma once
// Every difference between the two programs built from this tree is a
// constant here. skarnwar is built with SKARNWAR_DD=0, skarnwar-dd with 1.

#ifndef SKARNWAR_DD
#define SKARNWAR_DD 0
#endif

inline constexpr bool kDirectDrawProgram = SKARNWAR_DD != 0;

// The settings file of the second program has no DEBUG record.
inline constexpr bool kHasDebugSettings = !kDirectDrawProgram;
// The second program has no co-op screen, so its screen ids from GameOver on are one lower.
inline constexpr bool kHasCoopScreen = !kDirectDrawProgram;
// Window icon resource of each program.
inline constexpr int kWindowIconResource = kDirectDrawProgram ? 102 : 101;
// The window's client size: the main program shows the 400 x 300 screen doubled.
inline constexpr int kWindowWidth = kDirectDrawProgram ? 400 : 800;
inline constexpr int kWindowHeight = kDirectDrawProgram ? 300 : 600;
// The second program makes its sound effects without frequency control and
// plays them at their own rate.
inline constexpr bool kEffectPitchControl = !kDirectDrawProgram;
// The second program's text files are stored with a running-sum encoding.
inline constexpr bool kTextFilesEncoded = kDirectDrawProgram;
// The display: textured quads, or software surfaces with a gamma table.
inline constexpr bool kSoftwareSurfaceDisplay = kDirectDrawProgram;
// The window title: the main program adds its build date, the second has a fixed one.
inline constexpr bool kTitleHasBuildDate = !kDirectDrawProgram;
inline constexpr const char* kFixedWindowTitle = "Skarnwar: Nethrax 09/09/2005";
// The second program's supersize doubles the mode and so the window; the
// main program's window is 800 x 600 either way.
inline constexpr bool kSupersizeDoublesWindow = kDirectDrawProgram;
// The second program has no briefing font (slot 2): its briefing text is in
// the menu font, and font names are taken as bitmap names unchanged.
inline constexpr bool kHasBriefingFont = !kDirectDrawProgram;
inline constexpr bool kFontNameSuffixCut = !kDirectDrawProgram;
// The second program seeds the random numbers once at start-up, the main
// program each time the fixed resources load.
inline constexpr bool kSeedRandomAtStartup = kDirectDrawProgram;
// The second program's WinMain returns 1 when start-up fails, without shut-down.
inline constexpr int kStartFailureExitCode = kDirectDrawProgram ? 1 : 0;
// The status line F2 leaves in the editors.
inline constexpr const char* kGameModeStatusLine =
    kDirectDrawProgram ? "Game Mode - move mouse to edges to scroll - F1 select level, F3 map mode, F4 Object Anim view"
                       : "";
// The second program writes save games running-sum encoded and decodes them
// when it loads them; the main program's saves are plain text.
inline constexpr bool kSavesEncoded = kDirectDrawProgram;
// The second program has no sockets, chat connection or socket holder.
inline constexpr bool kHasChatConnection = !kDirectDrawProgram;
// The second program's DeleteFileConfirm only deletes: no question, no
// read-only retry.
inline constexpr bool kDeleteFileAsks = !kDirectDrawProgram;
// The second program keeps an XM module's sample data after the mixer has
// its copies, and writes "cur %d len %d" to standard output when a song
// starts and at each move to the next order.
inline constexpr bool kKeepsXmSampleData = kDirectDrawProgram;
inline constexpr bool kPrintsXmOrders = kDirectDrawProgram;

// ---- The world rules ----
// The second program's object kinds have no "explosion" (the kinds from
// projectile on are one lower there), its AI types no "barrel" and its unit
// states no "inactive"; explosion and barrel types load there as kind and AI
// type none, and an "inactive" animation is an unknown state.
inline constexpr bool kHasExplosionKind = !kDirectDrawProgram;
inline constexpr bool kHasBarrelAI = !kDirectDrawProgram;
inline constexpr bool kHasInactiveState = !kDirectDrawProgram;
// Object types of the second program have no BLAST record, so no unit is
// ever blown away with an action there.
inline constexpr bool kHasBlastActions = !kDirectDrawProgram;
// The key of the tenth unit stat (the fire and hit flash timer) in STATS and
// UNIT records; the data set writes both.
inline constexpr const char* kFlashStatKeyMain = "fireflash";
inline constexpr const char* kFlashStatKeyDd = "inteligence";
inline constexpr const char* kFlashStatKey = kDirectDrawProgram ? kFlashStatKeyDd : kFlashStatKeyMain;
// The second program's script words end at IFMODECOUNTDOWN: SETVAL and IFVAL
// are unknown words there and do nothing.
inline constexpr bool kHasScriptValueWords = !kDirectDrawProgram;
// The second program's action handling deals only the give actions, always
// to the player unit; its contacts apply damage and kills themselves.
inline constexpr bool kActionsGiveOnlyToPlayer = kDirectDrawProgram;
// The second program plays "explodesmall.wav" when a door is destroyed.
inline constexpr bool kDoorKillSound = kDirectDrawProgram;
// Level files of the second program have no ACTION or VARIABLE records
// (neither written nor read); both programs skip GAMMADATA.
inline constexpr bool kHasLevelActionRecords = !kDirectDrawProgram;
// The second program's game owns the tool and weapon table; the main
// program's is a global of its own.
inline constexpr bool kGameOwnsWeaponTable = kDirectDrawProgram;
// WEAPON records of the second program have no "pitchvary" key.
inline constexpr bool kWeaponPitchVaryKey = !kDirectDrawProgram;

// ---- Screens and editors ----
// The second program's tool purchase and cheat keys credit the first player
// record whether or not the level has a player unit, and every cheat key
// pressed in a frame acts (the main program's last one only).
inline constexpr bool kCreditsWithoutPlayerUnit = kDirectDrawProgram;
inline constexpr bool kEveryCheatKeyActs = kDirectDrawProgram;
// The second program's window close request quits only in a window; in full
// screen it is swallowed.
inline constexpr bool kCloseQuitsInFullscreen = !kDirectDrawProgram;
// The map editor's line when the level has no tile bitmap.
inline constexpr const char* kNoTileBitmapLine =
    kDirectDrawProgram ? "Bitmap Not present" : "level invalid - Bitmap Not present";
// The editor read-out line (frame count, rate, elapsed, steps): the main
// program forms it only while the AI read-out is on, the second whenever the
// editor switch is on.
inline constexpr bool kReadoutLineNeedsAIDebug = !kDirectDrawProgram;
// The second program's camera centres a unit by half its size counted in
// whole map tiles, so a one-tile unit has its top-left corner at the centre.
inline constexpr bool kCameraOffsetInWholeTiles = kDirectDrawProgram;
// The second program writes the menu's stars straight into the locked back
// buffer: every byte of a star's pixel is its brightness (the fourth byte
// 255 at 4 bytes per pixel). At 4 bytes per pixel its stars are grey; at 16
// bits the two equal bytes split unevenly over the 5-6-5 channels (red from
// the top five bits, blue from the low five, green from the low three and
// the top three), so the dimmest come out purple and the rest in scattered
// hues. The main program's are (b, b, 255 - b): bluish far, yellowish near.
inline constexpr bool kStarsWrittenIntoBackBuffer = kDirectDrawProgram;
// The main program draws the map's still layers from a cached picture (a
// render target) where the second program blits every tile.
inline constexpr bool kCachesMapLayers = !kDirectDrawProgram;
