/*
 * Drives a shared message pump with injected window, keyboard, wheel, quit and render-reset
 * events, and checks which Messages come out, in what order and with what fields. The fixture
 * starts a SystemScope on the headless drivers, opens a window and drains what the window produced
 * by itself, so each test sees only its own injections; TakeAll then empties the pump through
 * Peek. The pump comes from GetMessagePump, so its state and its input sink outlive a test:
 * TearDown clears the sink, and the test without SDL calls Reset before and after. Further tests
 * cover nested SystemScope lifetimes, window creation, fullscreen switching and video driver
 * acceptance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_injection.h"
#include "platform/input_device.h"
#include "platform_test_env.h"
#include "platform/window.h"

namespace {

using platform::InjectedWindowEvent;
using platform::Message;
using platform::MessageKind;

class MessagePumpTest : public ::testing::Test {
 protected:
  // The environment must be set before SystemScope starts SDL; UseHeadlessDrivers does not
  // overwrite, so a driver chosen by hand stays.
  void SetUp() override {
    UseHeadlessDrivers();
    sdl_ = std::make_unique<platform::SystemScope>();
    ASSERT_TRUE(sdl_->Ok());
    platform::WindowDesc desc;
    desc.title = "pump test";
    desc.fullscreen = false;
    ASSERT_TRUE(window_.Create(desc));
    Drain();
  }

  // The sink is cleared first because a sink set by a test is a local object of that test, while
  // the pump lives on; the window goes before the SystemScope that started SDL.
  void TearDown() override {
    platform::GetMessagePump().SetInputSink(nullptr);
    window_.Destroy();
    sdl_.reset();
  }

  // What the window produced by itself (shown, exposed) is not part of a test.
  void Drain() {
    Message m;
    while (platform::GetMessagePump().Peek(m)) {
    }
  }

  // Peek returns false once the pump has nothing left, so this empties it, keeping the order in
  // which Peek yields the messages.
  std::vector<Message> TakeAll() {
    std::vector<Message> messages;
    Message m;
    while (platform::GetMessagePump().Peek(m)) messages.push_back(m);
    return messages;
  }

  std::vector<MessageKind> TakeKinds() {
    std::vector<MessageKind> kinds;
    for (const Message& m : TakeAll()) kinds.push_back(m.kind);
    return kinds;
  }

  // Returns whether the injection succeeded, so callers can assert it before reading messages.
  bool Window(InjectedWindowEvent kind) { return platform::InjectWindowEvent(&window_, kind); }

  std::unique_ptr<platform::SystemScope> sdl_;
  platform::Window window_;
};

// A quit posted between injections arrives in posting order, after the paint and wheel before it
// and before the close after it. Two wheel notches give a delta of 240, 120 per notch. QuitPosted
// stays true after the quit message itself has been taken.
TEST_F(MessagePumpTest, QuitComesAfterTheQueuedMessages) {
  ASSERT_TRUE(Window(InjectedWindowEvent::kExposed));
  ASSERT_TRUE(platform::InjectWheel(2));
  platform::GetMessagePump().PostQuit(7);
  ASSERT_TRUE(Window(InjectedWindowEvent::kClose));

  const std::vector<Message> messages = TakeAll();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].kind, MessageKind::kPaint);
  EXPECT_EQ(messages[1].kind, MessageKind::kMouseWheel);
  EXPECT_EQ(messages[1].wheelDelta, 240);
  EXPECT_EQ(messages[2].kind, MessageKind::kQuit);
  EXPECT_EQ(messages[2].exitCode, 7);
  EXPECT_EQ(messages[3].kind, MessageKind::kClose);
  EXPECT_TRUE(platform::GetMessagePump().QuitPosted());
}

// Quits posted before any is taken collapse into one message carrying the last exit code.
TEST_F(MessagePumpTest, OneQuitAtATimeWithTheLastCode) {
  auto& pump = platform::GetMessagePump();
  pump.PostQuit(1);
  pump.PostQuit(2);
  std::vector<Message> messages = TakeAll();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, MessageKind::kQuit);
  EXPECT_EQ(messages[0].exitCode, 2);
  // Posted again after it was taken: another quit.
  pump.PostQuit(3);
  messages = TakeAll();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].exitCode, 3);
}

// The pump is drained after each injection; an empty kinds list means the event must produce no
// message. The third argument of InjectKeyDown marks a held key, so Alt+F4 counts only on its
// first press; of the keys tried, only Enter, keypad Enter and F4 with Alt become window messages.
TEST_F(MessagePumpTest, EventsBecomeMessages) {
  struct Case {
    const char* name;
    std::function<bool()> inject;
    std::vector<MessageKind> kinds;
  };
  const Case cases[] = {
      {"exposed", [&] { return Window(InjectedWindowEvent::kExposed); }, {MessageKind::kPaint}},
      {"close button", [&] { return Window(InjectedWindowEvent::kClose); }, {MessageKind::kClose}},
      {"quit request", [] { return platform::InjectQuitRequest(); }, {MessageKind::kEndSession}},
      {"Alt+Enter", [] { return platform::InjectKeyDown(DIK_RETURN, true); },
       {MessageKind::kAltEnter}},
      {"Alt+keypad Enter", [] { return platform::InjectKeyDown(DIK_NUMPADENTER, true); },
       {MessageKind::kAltEnter}},
      {"Alt+F4", [] { return platform::InjectKeyDown(DIK_F4, true); }, {MessageKind::kAltF4}},
      {"held Alt+F4", [] { return platform::InjectKeyDown(DIK_F4, true, true); }, {}},
      {"Alt+Tab", [] { return platform::InjectKeyDown(DIK_TAB, true); }, {}},
      {"Enter alone", [] { return platform::InjectKeyDown(DIK_RETURN, false); }, {}},
      {"F4 alone", [] { return platform::InjectKeyDown(DIK_F4, false); }, {}},
      {"typed text", [] { return platform::InjectText("abc"); }, {}},
      {"targets reset", [] { return platform::InjectRenderReset(false); },
       {MessageKind::kRenderReset}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.inject());
    EXPECT_EQ(TakeKinds(), c.kinds);
  }
}

// The delta is notches times 120, negated when the flag is set: 1 gives 120, -3 gives -360, 1
// flipped gives -120.
TEST_F(MessagePumpTest, WheelAndRenderResetDetails) {
  struct Case {
    int notches;
    bool flipped;
    int delta;
  };
  for (const Case& c : {Case{1, false, 120}, Case{-3, false, -360}, Case{1, true, -120}}) {
    ASSERT_TRUE(platform::InjectWheel(c.notches, c.flipped));
    const std::vector<Message> messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wheelDelta, c.delta);
  }
  ASSERT_TRUE(platform::InjectWheel(0));  // sideways motion only
  EXPECT_TRUE(TakeAll().empty());

  // The flag passed to InjectRenderReset reaches the message as deviceReset.
  ASSERT_TRUE(platform::InjectRenderReset(true));
  const std::vector<Message> messages = TakeAll();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, MessageKind::kRenderReset);
  EXPECT_TRUE(messages[0].deviceReset);
}

// Activation messages come only on a change, and the window counts as active only while it has
// focus and is not minimised. Traced: focus activates; focus again changes nothing; minimising
// deactivates; focus while minimised stays inactive; restoring then activates; losing focus
// deactivates; restoring without focus stays inactive; regaining focus activates.
TEST_F(MessagePumpTest, ActivationFollowsFocusAndMinimising) {
  struct Step {
    InjectedWindowEvent event;
    std::vector<MessageKind> kinds;
  };
  const Step steps[] = {
      {InjectedWindowEvent::kFocusGained, {MessageKind::kActivate}},
      {InjectedWindowEvent::kFocusGained, {}},  // no change, no message
      {InjectedWindowEvent::kMinimized, {MessageKind::kDeactivate}},
      {InjectedWindowEvent::kFocusGained, {}},  // focus while minimised
      {InjectedWindowEvent::kRestored, {MessageKind::kActivate}},
      {InjectedWindowEvent::kFocusLost, {MessageKind::kDeactivate}},
      {InjectedWindowEvent::kRestored, {}},  // restored without focus
      {InjectedWindowEvent::kFocusGained, {MessageKind::kActivate}},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    ASSERT_TRUE(Window(step.event));
    EXPECT_EQ(TakeKinds(), step.kinds);
  }
}

// Repeats are stored negated, so one list shows both the key codes and which presses were repeats.
class RecordingSink : public platform::InputEventSink {
 public:
  void OnWheel(int32_t delta) override { wheel += delta; }
  void OnKeyDown(int keyCode, bool repeat) override {
    keys.push_back(repeat ? -keyCode : keyCode);
  }
  void OnText(std::string_view utf8) override { text += utf8; }

  int32_t wheel = 0;
  std::vector<int> keys;
  std::string text;
};

// TakeAll runs the pump, which passes the events to the sink before the checks. Text arrives as
// the same UTF-8 bytes, a held key arrives with repeat set, Alt+Enter is kept back, and one notch
// down adds -120.
TEST_F(MessagePumpTest, KeyboardAndWheelGoOnToTheInputSink) {
  RecordingSink sink;
  platform::GetMessagePump().SetInputSink(&sink);
  ASSERT_TRUE(platform::InjectText("h\xC3\xA9"));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_BACK, false));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_A, false, true));
  ASSERT_TRUE(platform::InjectKeyDown(DIK_RETURN, true));  // Alt+Enter is the window's
  ASSERT_TRUE(platform::InjectWheel(-1));
  TakeAll();
  EXPECT_EQ(sink.text, "h\xC3\xA9");
  EXPECT_EQ(sink.keys, (std::vector<int>{DIK_BACK, -DIK_A}));
  EXPECT_EQ(sink.wheel, -120);
}

// With nothing queued, a timeout of 0 or 5 ms returns false; -1 is passed only once a quit is
// already posted, so it returns at once.
TEST_F(MessagePumpTest, WaitReturnsAMessageOrTimesOut) {
  auto& pump = platform::GetMessagePump();
  Message m;
  EXPECT_FALSE(pump.Wait(m, 0));
  EXPECT_FALSE(pump.Wait(m, 5));
  ASSERT_TRUE(Window(InjectedWindowEvent::kExposed));
  ASSERT_TRUE(pump.Wait(m, 1000));
  EXPECT_EQ(m.kind, MessageKind::kPaint);
  pump.PostQuit(4);
  ASSERT_TRUE(pump.Wait(m, -1));
  EXPECT_EQ(m.kind, MessageKind::kQuit);
  EXPECT_EQ(m.exitCode, 4);
}

// With SDL not running, a posted quit is still delivered exactly once by Peek, while
// InjectQuitRequest fails. Reset at both ends clears the shared pump for other tests.
TEST(MessagePumpWithoutSdl, PostedQuitStillArrives) {
  ASSERT_FALSE(platform::SystemScope::Running());
  auto& pump = platform::GetMessagePump();
  pump.Reset();
  Message m;
  EXPECT_FALSE(pump.Peek(m));
  pump.PostQuit(9);
  ASSERT_TRUE(pump.Peek(m));
  EXPECT_EQ(m.kind, MessageKind::kQuit);
  EXPECT_EQ(m.exitCode, 9);
  EXPECT_FALSE(pump.Peek(m));
  EXPECT_FALSE(platform::InjectQuitRequest());
  pump.Reset();
}

// Only the outermost scope's end stops SDL: after the inner one ends, Running is still true.
TEST(SystemScope, NestedScopesShareOneStart) {
  UseHeadlessDrivers();
  {
    platform::SystemScope outer;
    ASSERT_TRUE(outer.Ok());
    {
      platform::SystemScope inner;
      EXPECT_TRUE(inner.Ok());
    }
    EXPECT_TRUE(platform::SystemScope::Running());
  }
  EXPECT_FALSE(platform::SystemScope::Running());
}

// Fullscreen asked for before Create is only recorded, and the desc's windowed setting then wins.
// With no size in the desc the client area is 800 by 600.
TEST(Window, CreateAndSwitchHeadless) {
  UseHeadlessDrivers();
  platform::SystemScope sdl;
  ASSERT_TRUE(sdl.Ok());
  platform::Window window;
  EXPECT_TRUE(window.SetFullscreen(true));  // before creation it is only recorded
  EXPECT_TRUE(window.IsFullscreen());
  platform::WindowDesc desc;
  desc.title = "window test";
  desc.fullscreen = false;
  ASSERT_TRUE(window.Create(desc));
  EXPECT_FALSE(window.IsFullscreen());
  int w = 0, h = 0;
  window.GetClientSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_TRUE(window.SetFullscreen(true));
  EXPECT_TRUE(window.IsFullscreen());
  EXPECT_TRUE(window.SetFullscreen(false));
  EXPECT_FALSE(window.IsFullscreen());
  const uint32_t icon[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
  window.SetIcon(icon, 2, 2);
  window.SetIcon(icon, 4, 4);  // too few pixels: refused, not read past the end
  window.Destroy();
  EXPECT_FALSE(window.IsOpen());
}

// Display drivers are accepted whatever was requested; the headless ones in this table only when
// their name appears in the requested value, which may be a comma-separated list such as
// x11,dummy. An empty driver name is refused even when dummy is requested.
TEST(VideoDriver, HeadlessDriversServeOnlyWhenAskedFor) {
  struct Case {
    const char* driver;
    const char* requested;
    bool accepted;
  };
  const Case cases[] = {
      {"x11", "", true},
      {"wayland", "", true},
      {"KMSDRM", "", true},
      {"offscreen", "", false},  // no display reachable: SDL's fallback
      {"dummy", "", false},
      {"evdev", "", false},
      {"Offscreen", "", false},
      {"offscreen", "offscreen", true},
      {"dummy", "dummy", true},
      {"dummy", "x11,dummy", true},
      {"x11", "x11", true},
      {"", "", false},  // video never started
      {"", "dummy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " / " + c.requested);
    EXPECT_EQ(platform::VideoDriverAccepted(c.driver, c.requested), c.accepted);
  }
}

// SDL runs on its dummy driver; without the variable that asked for it the
// window is refused as on a machine with no display.
TEST(Window, RefusesAHeadlessDriverNobodyAskedFor) {
  // getenv cannot return null below because UseHeadlessDrivers has just set the variable if it was
  // missing. It is put back before the checks so the later Create, and later tests, still get the
  // dummy driver.
  UseHeadlessDrivers();
  platform::SystemScope sdl;
  ASSERT_TRUE(sdl.Ok());
  const std::string requested = std::getenv("SDL_VIDEODRIVER");
  unsetenv("SDL_VIDEODRIVER");
  platform::Window window;
  platform::WindowDesc desc;
  desc.title = "window test";
  desc.fullscreen = false;
  testing::internal::CaptureStderr();
  const bool created = window.Create(desc);
  const std::string written = testing::internal::GetCapturedStderr();
  setenv("SDL_VIDEODRIVER", requested.c_str(), 1);
  EXPECT_FALSE(created);
  EXPECT_FALSE(window.IsOpen());
  EXPECT_NE(written.find("no display reachable"), std::string::npos) << written;
  EXPECT_NE(written.find("window test: Error Cant create window\n"), std::string::npos) << written;

  EXPECT_TRUE(window.Create(desc));  // asked for again: accepted
}

// A window that starts windowed must get back the spot set by SetPosition; one that starts
// fullscreen gets the centred spot, (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. Two rounds
// check the place survives repeated switches, not only the first.
TEST(Window, LeavingFullScreenRestoresPlaceAndSize) {
  UseHeadlessDrivers();
  platform::SystemScope sdl;
  ASSERT_TRUE(sdl.Ok());
  platform::WindowDesc desc;
  desc.title = "window test";
  desc.width = 640;
  desc.height = 480;
  for (const bool startFullscreen : {false, true}) {
    SCOPED_TRACE(startFullscreen);
    desc.fullscreen = startFullscreen;
    platform::Window window;
    ASSERT_TRUE(window.Create(desc));
    int expectX = 0, expectY = 0;
    if (startFullscreen) {
      // Never windowed yet: centred on the dummy driver's 1024 x 768 desktop.
      expectX = (1024 - 640) / 2;
      expectY = (768 - 480) / 2;
    } else {
      window.SetPosition(37, 41);
      expectX = 37;
      expectY = 41;
    }
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      if (window.IsFullscreen()) {
        ASSERT_TRUE(window.SetFullscreen(false));
      } else {
        ASSERT_TRUE(window.SetFullscreen(true));
        ASSERT_TRUE(window.SetFullscreen(false));
      }
      int x = 0, y = 0, w = 0, h = 0;
      window.GetPosition(x, y);
      window.GetClientSize(w, h);
      EXPECT_EQ(x, expectX);
      EXPECT_EQ(y, expectY);
      EXPECT_EQ(w, 640);
      EXPECT_EQ(h, 480);
    }
  }
}

}  // namespace
