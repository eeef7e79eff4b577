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
