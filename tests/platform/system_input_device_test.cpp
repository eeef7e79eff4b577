/*
 * Tests the input device that takes keyboard, text and wheel events from the platform message
 * pump. Injected events reach the device only once `PumpAll` drains the pump. The fixture must
 * start the headless system scope before any device is made. The last test drives the same path
 * through `Input`, as far as a text-entry buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/input.h"
#include "platform/event_injection.h"
#include "platform/input_device.h"
#include "platform_test_env.h"
#include "platform/window.h"

namespace {

// Peeks until the queue is empty. Each peek passes a message on to the pump's input sink, if one
// is set.
void PumpAll() {
  platform::Message m;
  while (platform::GetMessagePump().Peek(m)) {
  }
}

TEST(SystemInputDevice, NeedsSdl) {
  ASSERT_FALSE(platform::SystemScope::Running());
  EXPECT_EQ(platform::CreateSystemInputDevice(), nullptr);
  Input input;
  EXPECT_FALSE(input.Init(0, 0, 800, 600));
}

class SystemInputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessDrivers();
    sdl_ = std::make_unique<platform::SystemScope>();
    ASSERT_TRUE(sdl_->Ok());
    // Clears events queued during start-up, so each test sees only what it injects.
    PumpAll();
  }
  void TearDown() override { sdl_.reset(); }

  std::unique_ptr<platform::SystemScope> sdl_;
};

TEST_F(SystemInputDeviceTest, TypedTextFromThePump) {
  auto device = platform::CreateSystemInputDevice();
  ASSERT_NE(device, nullptr);
  device->SetAcquired(true);
  ASSERT_TRUE(platform::InjectKeyDown(DIK_A, false));
  ASSERT_TRUE(platform::InjectText("a?\xC3\xA9"));  // the accented letter is beyond ASCII
  ASSERT_TRUE(platform::InjectKeyDown(DIK_BACK, false));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_B, false, /*repeat=*/true));
  ASSERT_TRUE(platform::InjectText("b"));  // typed by a held key: dropped
  ASSERT_TRUE(platform::InjectKeyDown(DIK_BACK, false, /*repeat=*/true));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_NUMPADENTER, false));
  PumpAll();
  // Each piece kept in order: "a?" (the é dropped), then the first backspace as \b, then numpad
  // enter as \r. The held B's text and the repeated backspace add nothing.
  EXPECT_EQ(device->TakeTypedText(), "a?\b\r");
  EXPECT_EQ(device->TakeTypedText(), "");

  // What was typed before the device is acquired again is dropped.
  ASSERT_TRUE(platform::InjectText("old"));
  PumpAll();
  device->SetAcquired(false);
  device->SetAcquired(true);
  // Toggling acquisition clears text that arrived before it.
  EXPECT_EQ(device->TakeTypedText(), "");
}

TEST_F(SystemInputDeviceTest, WheelBelongsToOnePoll) {
  auto device = platform::CreateSystemInputDevice();
  ASSERT_NE(device, nullptr);
  device->SetAcquired(true);
  ASSERT_TRUE(platform::InjectWheel(2));
  ASSERT_TRUE(platform::InjectWheel(-1));
  PumpAll();
  platform::MouseState mouse;
  ASSERT_TRUE(device->ReadMouse(mouse));
  // The wheel moves sum to 2 + (-1) = 1 notch, read as 120. The next read shows 0, so a read
  // clears the sum.
  EXPECT_EQ(mouse.wheel, 120);
  ASSERT_TRUE(device->ReadMouse(mouse));
  EXPECT_EQ(mouse.wheel, 0);
  platform::KeyboardState keys;
  EXPECT_TRUE(device->ReadKeyboard(keys));
}

TEST_F(SystemInputDeviceTest, DeviceGoneLeavesThePumpWithoutSink) {
  {
    auto device = platform::CreateSystemInputDevice();
    EXPECT_NE(platform::GetMessagePump().GetInputSink(), nullptr);
  }
  EXPECT_EQ(platform::GetMessagePump().GetInputSink(), nullptr);
  ASSERT_TRUE(platform::InjectText("x"));
  PumpAll();  // nobody to hand the text to: dropped
}

TEST_F(SystemInputDeviceTest, TextEntryThroughTheWholeChain) {
  Input input;
  ASSERT_TRUE(input.Init(0, 0, 800, 600));
  input.SetActive(true, false);
  char name[8] = "old";
  ASSERT_TRUE(input.StartTextEntry(name, true));
  ASSERT_TRUE(platform::InjectText("map?1"));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_RETURN, false));
  PumpAll();
  input.Update(nullptr, 16);
  // The old text is replaced, the '?' is dropped, and Return, handled during Update, ends the
  // entry.
  EXPECT_STREQ(name, "map1");
  EXPECT_FALSE(input.TextEntryActive());
}

}  // namespace
