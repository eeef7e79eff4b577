/*
 * Checks the mapping between SDL scancode names, SDL scancodes and the game's DIK_ key codes. A
 * table pairs each SDL key name with the code the game expects. Each entry must resolve by name
 * and survive the round trip from code to scancode and back. A few codes are pinned to fixed
 * numbers, and unknown names or out-of-range numbers must give 0 in every direction.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/input_device.h"
#include "platform/key_codes.h"

namespace {

// One table row: an SDL scancode name and the key code that name must yield.
struct NamedKey {
  const char* scancodeName;  // SDL's name of the key
  int keyCode;
};

// Every key the game asks for by code, and the rest of the main block.
const NamedKey kNamedKeys[] = {
    {"Escape", DIK_ESCAPE},   {"Return", DIK_RETURN},      {"Space", DIK_SPACE},
    {"Backspace", DIK_BACK},  {"Tab", DIK_TAB},            {"Left", DIK_LEFT},
    {"Right", DIK_RIGHT},     {"Up", DIK_UP},              {"Down", DIK_DOWN},
    {"Left Shift", DIK_LSHIFT}, {"Right Shift", DIK_RSHIFT}, {"Left Ctrl", DIK_LCONTROL},
    {"Right Ctrl", DIK_RCONTROL}, {"Left Alt", DIK_LMENU}, {"Right Alt", DIK_RMENU},
    {"PageUp", DIK_PRIOR},    {"PageDown", DIK_NEXT},      {"Home", DIK_HOME},
    {"End", DIK_END},         {"Insert", DIK_INSERT},      {"Delete", DIK_DELETE},
    {"Keypad +", DIK_ADD},    {"Keypad -", DIK_SUBTRACT},  {"Keypad Enter", DIK_NUMPADENTER},
    {"Keypad *", DIK_MULTIPLY}, {"Keypad /", DIK_DIVIDE},  {"Keypad 0", DIK_NUMPAD0},
    {"Keypad 9", DIK_NUMPAD9}, {"Keypad .", DIK_DECIMAL},
    {"F1", DIK_F1},   {"F2", DIK_F2},   {"F3", DIK_F3},   {"F4", DIK_F4},
    {"F5", DIK_F5},   {"F6", DIK_F6},   {"F7", DIK_F7},   {"F8", DIK_F8},
    {"F9", DIK_F9},   {"F10", DIK_F10}, {"F11", DIK_F11}, {"F12", DIK_F12},
    {"0", DIK_0}, {"1", DIK_1}, {"2", DIK_2}, {"3", DIK_3}, {"4", DIK_4},
    {"5", DIK_5}, {"6", DIK_6}, {"7", DIK_7}, {"8", DIK_8}, {"9", DIK_9},
    {"A", DIK_A}, {"B", DIK_B}, {"C", DIK_C}, {"D", DIK_D}, {"E", DIK_E},
    {"F", DIK_F}, {"G", DIK_G}, {"H", DIK_H}, {"I", DIK_I}, {"J", DIK_J},
    {"K", DIK_K}, {"L", DIK_L}, {"M", DIK_M}, {"N", DIK_N}, {"O", DIK_O},
    {"P", DIK_P}, {"Q", DIK_Q}, {"R", DIK_R}, {"S", DIK_S}, {"T", DIK_T},
    {"U", DIK_U}, {"V", DIK_V}, {"W", DIK_W}, {"X", DIK_X}, {"Y", DIK_Y},
    {"Z", DIK_Z},
    {"-", DIK_MINUS}, {"=", DIK_EQUALS}, {"[", DIK_LBRACKET}, {"]", DIK_RBRACKET},
    {"\\", DIK_BACKSLASH}, {";", DIK_SEMICOLON}, {"'", DIK_APOSTROPHE}, {"`", DIK_GRAVE},
    {",", DIK_COMMA}, {".", DIK_PERIOD}, {"/", DIK_SLASH}, {"CapsLock", DIK_CAPITAL},
};

TEST(KeyCodes, EverySystemKeyTheGameNamesHasItsCode) {
  for (const NamedKey& key : kNamedKeys) {
    SCOPED_TRACE(key.scancodeName);
    // The name lookup is checked first; the round trip then goes from code to SDL scancode and
    // back, which passes only if both directions agree for that key.
    EXPECT_EQ(platform::KeyCodeFromScancodeName(key.scancodeName), key.keyCode);
    // And back: the key code leads to a scancode of the same key.
    EXPECT_EQ(platform::KeyCodeFromScancode(platform::ScancodeFromKeyCode(key.keyCode)),
              key.keyCode);
  }
}

TEST(KeyCodes, ScanCodeNumbering) {
  // The numbers the bindings and editors were written against.
  EXPECT_EQ(DIK_ESCAPE, 0x01);
  // Pinned values: F1 to F10 run 0x3B to 0x44, then F11 jumps to 0x57, so the function row is not
  // one run of codes.
  EXPECT_EQ(DIK_RETURN, 0x1C);
  EXPECT_EQ(DIK_F1, 0x3B);
  EXPECT_EQ(DIK_F10, 0x44);
  EXPECT_EQ(DIK_F11, 0x57);
  EXPECT_EQ(DIK_F12, 0x58);
  // Right Ctrl, the arrows and Delete lie above 0x80, so valid codes reach well past the low half
  // of a byte.
  EXPECT_EQ(DIK_RCONTROL, 0x9D);
  EXPECT_EQ(DIK_UP, 0xC8);
  EXPECT_EQ(DIK_LEFT, 0xCB);
  EXPECT_EQ(DIK_RIGHT, 0xCD);
  EXPECT_EQ(DIK_DOWN, 0xD0);
  EXPECT_EQ(DIK_DELETE, 0xD3);
}

TEST(KeyCodes, KeysWithoutCodeAndOutOfRange) {
  // 0 is the answer for no key in both directions, whether the name is unknown or the number is
  // out of range.
  EXPECT_EQ(platform::KeyCodeFromScancodeName("no such key"), 0);
  EXPECT_EQ(platform::KeyCodeFromScancode(-1), 0);
  EXPECT_EQ(platform::KeyCodeFromScancode(100000), 0);
  EXPECT_EQ(platform::ScancodeFromKeyCode(-1), 0);
  // 256 lies past the last code that fits in a byte.
  EXPECT_EQ(platform::ScancodeFromKeyCode(256), 0);
  EXPECT_EQ(platform::ScancodeFromKeyCode(0xFF), 0);  // no key has code 255
}

}  // namespace
