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
