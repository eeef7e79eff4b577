/*
 * Drives Input through a ScriptedInputDevice whose keyboard, joystick, mouse and typed text the
 * tests set directly. Each Update(changed, elapsed ms) polls the device, and the queries then
 * report held, pressed, event and repeat state, action bindings, joystick virtual keys, mouse
 * position and buttons, and text entry. Init and SetActive(true, false) come first, since Input
 * reads nothing while inactive. The fixture keeps a raw pointer to the device it hands over, so
 * the script stays reachable after ownership moves. Repeat timing is driven only by the
 * milliseconds passed to Update, never by a clock.
 */
#include "core/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scripted_input_device.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    // The raw pointer is taken before the move; once Init owns the device, device_ is the only
    // handle left for scripting it.
    device_ = device.get();
    ASSERT_TRUE(input_.Init(std::move(device), 0, 0, 800, 600));
    // The second argument is the exclusive flag, which IsExclusive reports later; tests start
    // non-exclusive.
    input_.SetActive(true, false);
  }

  // Re-initialises so that Input sees the joystick the device now reports.
  void ReinitWithJoystick(int povs = 1) {
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    device_ = device.get();
    // The joystick is connected before Init, because Input only sees a joystick the device reports
    // when it is initialised; the third value is the hat count.
    device_->ConnectJoystick({6, 32, povs});
    ASSERT_TRUE(input_.Init(std::move(device), 0, 0, 800, 600));
    input_.SetActive(true, false);
  }

  Input input_;
  platform::ScriptedInputDevice* device_ = nullptr;
};

TEST_F(InputTest, DefaultBindings) {
  struct Case {
    InputAction action;
    int primary;
    int secondary;
  };
  // Zero means no key is bound. The POV actions have only secondary keys, the arrows, which is why
  // an arrow key also triggers its POV action.
  const Case cases[] = {
      {InputAction::kRight, DIK_RIGHT, 0},
      {InputAction::kLeft, DIK_LEFT, 0},
      {InputAction::kDown, DIK_DOWN, 0},
      {InputAction::kUp, DIK_UP, 0},
      {InputAction::kMenu, DIK_ESCAPE, DIK_ESCAPE},
      {InputAction::kNextWeapon, DIK_RSHIFT, DIK_LSHIFT},
      {InputAction::kUse, DIK_SPACE, DIK_SPACE},
      {InputAction::kFire, DIK_RCONTROL, DIK_LCONTROL},
      {InputAction::kPovRight, 0, DIK_RIGHT},
      {InputAction::kPovLeft, 0, DIK_LEFT},
      {InputAction::kPovDown, 0, DIK_DOWN},
      {InputAction::kPovUp, 0, DIK_UP},
      {InputAction::kZPlus, 0, 0},
      {InputAction::kRzMinus, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    EXPECT_EQ(input_.PrimaryKey(c.action), c.primary);
    EXPECT_EQ(input_.SecondaryKey(c.action), c.secondary);
  }
  // The default repeat interval in milliseconds, the same value the first repeat case below uses.
  EXPECT_EQ(input_.RepeatInterval(), 160u);
}

TEST_F(InputTest, ActionsFollowTheirKeys) {
  struct Case {
    int key;
    std::vector<InputAction> actions;
  };
  const Case cases[] = {
      {DIK_RIGHT, {InputAction::kRight, InputAction::kPovRight}},
      {DIK_UP, {InputAction::kUp, InputAction::kPovUp}},
      {DIK_ESCAPE, {InputAction::kMenu}},
      {DIK_LSHIFT, {InputAction::kNextWeapon}},
      {DIK_RSHIFT, {InputAction::kNextWeapon}},
      {DIK_SPACE, {InputAction::kUse}},
      {DIK_LCONTROL, {InputAction::kFire}},
      {DIK_RCONTROL, {InputAction::kFire}},
      {DIK_A, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case starts from released keys and one empty poll, so the next poll sees a fresh press
    // in which down, pressed and event all hold at once.
    device_->ReleaseAllKeys();
    input_.Update(nullptr, 16);
    device_->SetKey(c.key, true);
    input_.Update(nullptr, 16);
    const std::set<InputAction> expected(c.actions.begin(), c.actions.end());
    // Every action is checked, so a key must trigger exactly its listed actions and no others;
    // DIK_A triggers none.
    for (int a = 0; a < kInputActionCount; ++a) {
      const auto action = static_cast<InputAction>(a);
      const bool want = expected.count(action) != 0;
      EXPECT_EQ(input_.ActionDown(action), want) << "action " << a;
      EXPECT_EQ(input_.ActionPressed(action), want) << "action " << a;
      EXPECT_EQ(input_.ActionEvent(action), want) << "action " << a;
    }
  }
  // Codes outside the action and key tables must read as not down rather than as some other entry.
  EXPECT_FALSE(input_.ActionDown(static_cast<InputAction>(16)));
  EXPECT_FALSE(input_.KeyDown(-1));
  EXPECT_FALSE(input_.KeyDown(256));
}

// Holding a key from t = 0 with updates every frameMs: the times of its events.
std::vector<uint32_t> EventTimes(uint32_t holdMs, uint32_t frameMs, uint32_t interval) {
  // A fresh Input per call keeps one case's interval and key state from leaking into the next.
  Input input;
  auto device = std::make_unique<platform::ScriptedInputDevice>();
  platform::ScriptedInputDevice* d = device.get();
  input.Init(std::move(device), 0, 0, 800, 600);
  input.SetActive(true, false);
  input.SetRepeatInterval(interval);
  std::vector<uint32_t> times;
  d->SetKey(DIK_DOWN, true);
  // t is the time at each poll. The press poll at t = 0 is the start, and its own elapsed time
  // does not count toward the delay.
  for (uint32_t t = 0; t <= holdMs; t += frameMs) {
    input.Update(nullptr, frameMs);
    if (input.KeyEvent(DIK_DOWN)) times.push_back(t);
    EXPECT_TRUE(input.KeyDown(DIK_DOWN));
    // Only the first poll is a press; every later event comes from the repeat.
    EXPECT_EQ(input.KeyPressed(DIK_DOWN), t == 0) << t;
  }
  return times;
}

TEST(InputRepeat, EventTimesOfAHeldKey) {
  struct Case {
    uint32_t holdMs, frameMs, interval;
    std::vector<uint32_t> events;
  };
  // With 16 ms frames, the delay ends at the first poll past 256 ms, t = 272. Each repeat then
  // needs strictly more than the interval since the last event, counted again from zero, so 160 ms
  // takes 11 frames (176 ms): 272, 448, 624.
  const Case cases[] = {
      // The threshold must be passed, and the step is one frame.
      {700, 16, 160, {0, 272, 448, 624}},
      // The terminal's quick repeat.
      {700, 16, 50, {0, 272, 336, 400, 464, 528, 592, 656}},
      // Exactly 256 ms does not end the delay; 160 ms exactly does not repeat.
      {1024, 256, 160, {0, 512, 768, 1024}},
      {960, 160, 160, {0, 320, 640, 960}},
      // A long frame gives at most one repeat.
      {3000, 1000, 160, {0, 1000, 2000, 3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holdMs << "/" << c.frameMs << "/" << c.interval);
    EXPECT_EQ(EventTimes(c.holdMs, c.frameMs, c.interval), c.events);
  }
}

TEST_F(InputTest, StateBytesThroughPressRepeatAndRelease) {
  device_->SetKey(DIK_F1, true);
  input_.Update(nullptr, 10);
  EXPECT_EQ(input_.KeyState(DIK_F1), 0xF0);  // held, pressed, event, delay
  // Held time counts from after the press poll: 100 ms so far, still inside the delay.
  input_.Update(nullptr, 100);
  EXPECT_EQ(input_.KeyState(DIK_F1), 0x90);  // held, delay
  // 157 more makes 257 ms, just past the 256 ms delay, so the delay ends with an event.
  input_.Update(nullptr, 157);
  EXPECT_EQ(input_.KeyState(DIK_F1), 0xA0);  // the delay ended with an event
  // 161 ms exceeds the 160 ms interval, so this poll brings a repeat event.
  input_.Update(nullptr, 161);
  EXPECT_EQ(input_.KeyState(DIK_F1), 0xA8);  // repeating
  // One ms later the event has lasted its single poll and clears, while the key keeps repeating.
  input_.Update(nullptr, 1);
  EXPECT_EQ(input_.KeyState(DIK_F1), 0x88);
  device_->SetKey(DIK_F1, false);
  input_.Update(nullptr, 1);
  // Release clears the whole state byte, including the repeat and delay state.
  EXPECT_EQ(input_.KeyState(DIK_F1), 0);
  device_->SetKey(DIK_F1, true);
  input_.Update(nullptr, 1);
  // Pressing again starts over as a fresh press with a new delay.
  EXPECT_EQ(input_.KeyState(DIK_F1), 0xF0);
}

TEST_F(InputTest, ActivationChangeClearsKeysAndAcquires) {
  EXPECT_TRUE(device_->Acquired());
  device_->SetKey(DIK_SPACE, true);
  input_.Update(nullptr, 16);
  input_.Update(nullptr, 16);
  EXPECT_TRUE(input_.KeyDown(DIK_SPACE));
  EXPECT_FALSE(input_.KeyPressed(DIK_SPACE));

  // Going inactive releases the device and drops held keys at once, before any poll.
  input_.SetActive(false, true);
  EXPECT_FALSE(device_->Acquired());
  EXPECT_TRUE(input_.IsExclusive());
  EXPECT_FALSE(input_.KeyDown(DIK_SPACE));
  input_.Update(nullptr, 16);  // inactive: nothing is read
  EXPECT_FALSE(input_.KeyDown(DIK_SPACE));

  // Space is still held on the device, yet it reads as a new press, because the activation change
  // cleared the old state.
  input_.SetActive(true, false);
  input_.Update(nullptr, 16);
  EXPECT_TRUE(input_.KeyPressed(DIK_SPACE));  // seen afresh after the change
}

TEST_F(InputTest, JoystickVirtualKeys) {
  ReinitWithJoystick();
  ASSERT_TRUE(input_.HasJoystick());
  struct Case {
    const char* name;
    std::function<void(platform::JoystickState&)> set;
    std::set<int> keys;
  };
  // Axis keys fire only beyond 500 in magnitude, so 501 triggers and 500 does not. Positive and
  // negative x, y, z and rz give keys 0–3 and 12–15, the hat gives 8–11, and buttons 1–4 give keys
  // 7 down to 4. Only the eight exact hat angles count, so 1000 gives nothing.
  const Case cases[] = {
      {"x 501", [](auto& j) { j.x = 501; }, {0}},
      {"x 500", [](auto& j) { j.x = 500; }, {}},
      {"x -501", [](auto& j) { j.x = -501; }, {1}},
      {"y 1000", [](auto& j) { j.y = 1000; }, {2}},
      {"y -1000", [](auto& j) { j.y = -1000; }, {3}},
      {"z", [](auto& j) { j.z = 900; }, {12}},
      {"-z", [](auto& j) { j.z = -900; }, {13}},
      {"rz", [](auto& j) { j.rz = 900; }, {14}},
      {"-rz", [](auto& j) { j.rz = -900; }, {15}},
      {"rx is not used", [](auto& j) { j.rx = 1000; }, {}},
      // The hat drives the direction keys 0..3 as well as its own 8..11.
      {"pov 0", [](auto& j) { j.pov[0] = 0; }, {3, 11}},
      {"pov 4500", [](auto& j) { j.pov[0] = 4500; }, {0, 3, 8, 11}},
      {"pov 9000", [](auto& j) { j.pov[0] = 9000; }, {0, 8}},
      {"pov 13500", [](auto& j) { j.pov[0] = 13500; }, {0, 2, 8, 10}},
      {"pov 18000", [](auto& j) { j.pov[0] = 18000; }, {2, 10}},
      {"pov 22500", [](auto& j) { j.pov[0] = 22500; }, {1, 2, 9, 10}},
      {"pov 27000", [](auto& j) { j.pov[0] = 27000; }, {1, 9}},
      {"pov 31500", [](auto& j) { j.pov[0] = 31500; }, {1, 3, 9, 11}},
      {"pov between", [](auto& j) { j.pov[0] = 1000; }, {}},
      {"pov centred", [](auto& j) { j.pov[0] = platform::kPovCentred; }, {}},
      {"second pov", [](auto& j) { j.pov[1] = 9000; }, {}},
      {"button 1", [](auto& j) { j.buttons[0] = 0x80; }, {7}},
      {"button 2", [](auto& j) { j.buttons[1] = 0x80; }, {6}},
      {"button 3", [](auto& j) { j.buttons[2] = 0x80; }, {5}},
      {"button 4", [](auto& j) { j.buttons[3] = 0x80; }, {4}},
      {"button 5", [](auto& j) { j.buttons[4] = 0x80; }, {}},
      {"stick and hat together", [](auto& j) { j.x = 800; j.pov[0] = 9000; }, {0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets the stick and polls once, so the case's keys show as fresh presses on the
    // next poll.
    device_->Joystick() = {};
    input_.Update(nullptr, 16);
    c.set(device_->Joystick());
    input_.Update(nullptr, 16);
    for (int k = 0; k < kJoyKeyCount; ++k) {
      const bool want = c.keys.count(k) != 0;
      EXPECT_EQ(input_.JoyKeyDown(k), want) << "key " << k;
      EXPECT_EQ(input_.JoyKeyPressed(k), want) << "key " << k;
    }
  }
}

TEST_F(InputTest, HatMovesThePlayer) {
  ReinitWithJoystick();
  // A diagonal hat sets both POV actions and, by driving keys 0–3, the plain Right and Up actions
  // as well.
  device_->Joystick().pov[0] = 4500;
  input_.Update(nullptr, 16);
  EXPECT_TRUE(input_.ActionDown(InputAction::kPovRight));
  EXPECT_TRUE(input_.ActionDown(InputAction::kPovUp));
  EXPECT_TRUE(input_.ActionDown(InputAction::kRight));
  EXPECT_TRUE(input_.ActionDown(InputAction::kUp));
  EXPECT_FALSE(input_.ActionDown(InputAction::kDown));
  EXPECT_FALSE(input_.ActionDown(InputAction::kLeft));
}

TEST_F(InputTest, HatIgnoredWithoutPovAndJoystickKeysRepeat) {
  // With zero hats reported, pov[0] is ignored, so hat key 8 never goes down.
  ReinitWithJoystick(/*povs=*/0);
  device_->Joystick().pov[0] = 9000;
  device_->SetJoystickButton(0, true);
  std::vector<uint32_t> fireEvents;
  for (uint32_t t = 0; t <= 700; t += 16) {
    input_.Update(nullptr, 16);
    if (input_.ActionEvent(InputAction::kFire)) fireEvents.push_back(t);
    EXPECT_FALSE(input_.JoyKeyDown(8));
  }
  // A held joystick button repeats on the keyboard's schedule, with the same times as the 160 ms
  // case with 16 ms frames.
  EXPECT_EQ(fireEvents, (std::vector<uint32_t>{0, 272, 448, 624}));
}

TEST_F(InputTest, LostJoystickReleasesItsKeys) {
  ReinitWithJoystick();
  device_->SetJoystickButton(0, true);
  device_->Joystick().x = 1000;
  input_.Update(nullptr, 16);
  ASSERT_TRUE(input_.ActionDown(InputAction::kFire));
  // One poll after the disconnect releases every joystick key, so actions held only by the stick
  // end.
  device_->DisconnectJoystick();
  input_.Update(nullptr, 16);
  EXPECT_FALSE(input_.ActionDown(InputAction::kFire));
  EXPECT_FALSE(input_.ActionDown(InputAction::kRight));
}

TEST_F(InputTest, NoJoystickIsNoError) {
  EXPECT_FALSE(input_.HasJoystick());
  // Having no joystick is not a failure: Update still succeeds and every joystick key stays up.
  EXPECT_TRUE(input_.Update(nullptr, 16));
  for (int k = 0; k < kJoyKeyCount; ++k) EXPECT_FALSE(input_.JoyKeyDown(k));
}

TEST(InputInit, WithoutDeviceFails) {
  Input input;
  // Init refuses a null device and reports it by returning false.
  EXPECT_FALSE(input.Init(nullptr, 0, 0, 800, 600));
}

TEST_F(InputTest, MouseModesAndSensitivity) {
  struct Case {
    int32_t mode;
    float sensitivity;
    int32_t motion;  // per poll, on both axes
    int polls;
    int32_t expectedShift;
  };
  // Scaled mode multiplies each poll's motion by the sensitivity and truncates toward zero per
  // poll, so the lost fractions never add up: 3 × 0.5 gives 1 per poll, 4 over four polls.
  // Unscaled mode ignores the sensitivity.
  const Case cases[] = {
      {kMouseModeScaled, 0.5f, 1, 10, 0},  // a count of one is lost at 0.5
      {kMouseModeUnscaled, 0.5f, 1, 10, 10},
      {kMouseModeScaled, 0.5f, 3, 4, 4},    // 1.5 truncates to 1
      {kMouseModeScaled, 0.5f, -3, 4, -4},  // toward zero
      {kMouseModeScaled, 1.0f, 7, 3, 21},
      {kMouseModeScaled, 2.0f, 5, 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.sensitivity << " " << c.motion);
    // Position, mode and sensitivity are set again for each case, so the shifts do not build up
    // across cases.
    input_.SetMousePosition(400, 300);
    input_.SetMouseMode(c.mode);
    input_.SetMouseSensitivity(c.sensitivity);
    for (int i = 0; i < c.polls; ++i) {
      device_->MoveMouse(c.motion, c.motion);
      input_.Update(nullptr, 16);
    }
    EXPECT_EQ(input_.MouseX(), 400 + c.expectedShift);
    EXPECT_EQ(input_.MouseY(), 300 + c.expectedShift);
  }
}

TEST_F(InputTest, MouseStaysInsideTheArea) {
  input_.SetMouseMode(kMouseModeUnscaled);
  input_.SetMousePosition(400, 300);
  // A huge motion is clamped to the area's right and bottom edges.
  device_->MoveMouse(100000, 100000);
  input_.Update(nullptr, 16);
  EXPECT_EQ(input_.MouseX(), 800);  // the area's far edges are reached exactly
  EXPECT_EQ(input_.MouseY(), 600);
  // A motion close to the int32 minimum must still land exactly on the left and top edges.
  device_->MoveMouse(-2000000000, -2000000000);
  input_.Update(nullptr, 16);
  EXPECT_EQ(input_.MouseX(), 0);
  EXPECT_EQ(input_.MouseY(), 0);

  input_.SetMousePosition(700, 500);
  input_.SetMouseArea(10, 20, 320, 240);  // a smaller area pulls the mouse in
  EXPECT_EQ(input_.MouseX(), 320);
  EXPECT_EQ(input_.MouseY(), 240);
  EXPECT_EQ(input_.AreaLeft(), 10);
  EXPECT_EQ(input_.AreaTop(), 20);
  // A zero-size area pins the mouse to 0, 0.
  input_.SetMouseArea(0, 0, 0, 0);
  EXPECT_EQ(input_.MouseX(), 0);
  EXPECT_EQ(input_.MouseY(), 0);
}

TEST_F(InputTest, MouseButtonsWheelAndChangedFlag) {
  bool changed = true;
  // changed starts as true, so the test can see Update write false when nothing changed.
  input_.Update(&changed, 16);
  EXPECT_FALSE(changed);

  device_->SetMouseButton(0, true);
  device_->SetMouseButton(1, true);
  device_->TurnWheel(-240);
  input_.Update(&changed, 16);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(input_.LeftButton());
  EXPECT_TRUE(input_.RightButton());
  EXPECT_FALSE(input_.MiddleButton());
  EXPECT_EQ(input_.Wheel(), -240);

  input_.Update(&changed, 16);  // the wheel is this poll's motion only
  EXPECT_TRUE(changed);
  EXPECT_EQ(input_.Wheel(), 0);
  input_.Update(&changed, 16);
  EXPECT_FALSE(changed);

  device_->SetMouseButton(2, true);
  input_.Update(&changed, 16);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(input_.MiddleButton());

  // While inactive, motion is not read: the position holds and changed reports false.
  input_.SetActive(false, false);
  device_->MoveMouse(50, 50);
  const int x = input_.MouseX();
  input_.Update(&changed, 16);
  EXPECT_FALSE(changed);
  EXPECT_EQ(input_.MouseX(), x);
}

TEST_F(InputTest, TextEntry) {
  struct Case {
    const char* name;
    std::string initial;
    size_t size;
    bool clear;
    std::string typed;
    std::string expected;
    bool activeAfter;
  };
  // Typing only replaces characters, so with clear, "ab" over "oldname" gives "abdname", while a
  // backspace ends the text at the cursor. A buffer of 4 holds three characters and the NUL, and
  // the entry ends when a character arrives with no room left, not when the buffer fills, so
  // "abc\bd" stays active.
  const Case cases[] = {
      {"clear overwrites the old text from the start", "oldname", 16, true, "ab", "abdname", true},
      {"clear and typing past the old text", "old", 16, true, "abcde", "abcde", true},
      {"clear and a backspace ends the text there", "oldname", 16, true, "ab\b", "a", true},
      {"without clear it appends", "old", 16, false, "er", "older", true},
      {"refused characters", "", 16, true, "a\"*/:<>?\\|b", "ab", true},
      {"outside 32..126", "", 16, true, "a\x01\x7f\tb~ ", "ab~ ", true},
      {"backspace", "abc", 16, false, "\b\bx", "ax", true},
      {"backspace at the start", "", 16, true, "\b\bq", "q", true},
      {"enter ends the entry", "", 16, true, "ab\rcd", "ab", false},
      {"full buffer ends the entry", "", 4, true, "abcdef", "abc", false},
      {"backspace on a full buffer", "", 4, true, "abc\bd", "abd", true},
      {"one-byte buffer", "", 1, true, "a", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(c.size + 8, '#');  // guard bytes behind the buffer
    // Copies the initial text with its NUL, cut to the buffer size; the one-byte case copies only
    // the NUL.
    std::memcpy(buffer.data(), c.initial.c_str(), std::min(c.initial.size() + 1, c.size));
    const std::span<char> target(buffer.data(), c.size);
    ASSERT_TRUE(input_.StartTextEntry(target, c.clear));
    device_->Type(c.typed);
    input_.Update(nullptr, 16);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(input_.TextEntryActive(), c.activeAfter);
    for (size_t i = c.size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');
    // Each entry is stopped, because only one may run at a time and the next case must be able to
    // start its own.
    input_.StopTextEntry(target);
  }
}

TEST_F(InputTest, TextEntryStartAndStop) {
  char first[8] = "abcdefg";
  char second[8] = "";
  char unterminated[4] = {'w', 'x', 'y', 'z'};
  EXPECT_FALSE(input_.StartTextEntry(std::span<char>(), true));
  // The array converts to a span of its full size. The unterminated text gets a NUL in its last
  // byte, and the cursor lands before it, at 3.
  ASSERT_TRUE(input_.StartTextEntry(unterminated, false));
  EXPECT_EQ(input_.TextCursor(), 3);
  EXPECT_EQ(std::string(unterminated), "wxy");  // terminated inside its size
  EXPECT_FALSE(input_.StartTextEntry(first, true));  // one entry at a time
  // Stopping with a buffer other than the active one fails and leaves the entry running.
  EXPECT_FALSE(input_.StopTextEntry(first));
  EXPECT_TRUE(input_.StopTextEntry(unterminated));
  EXPECT_FALSE(input_.TextEntryActive());

  // Text typed while no entry is active is not kept for a later one.
  device_->Type("zz");
  input_.Update(nullptr, 16);
  ASSERT_TRUE(input_.StartTextEntry(second, false));
  // The first poll after the start must not deliver the "zz" typed earlier.
  input_.Update(nullptr, 16);
  EXPECT_STREQ(second, "");
  device_->Type("ok");
  input_.Update(nullptr, 16);
  EXPECT_STREQ(second, "ok");
  EXPECT_STREQ(first, "abcdefg");
}

TEST(InputGlobal, AccessorReachesTheScopedInstance) {
  ScopedGlobal<Input> input;
  // GetInput must reach the object that the ScopedGlobal currently holds.
  EXPECT_EQ(&GetInput(), &input.Get());
}

}  // namespace
