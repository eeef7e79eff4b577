// The window messages both programs' application objects handle alike: the
// close request and the end of the session, and the wheel's way on.
#include "app/app_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global.h"
#include "core/variant.h"
#include "display/display.h"
#include "platform/window.h"

namespace {

using platform::Message;
using platform::MessageKind;

// Takes every waiting message; true when the quit message was among them.
bool QuitWaiting() {
  bool quit = false;
  Message message;
  while (platform::GetMessagePump().Peek(message)) quit = quit || message.kind == MessageKind::kQuit;
  return quit;
}

TEST(AppMessages, CloseQuitsWhereTheProgramSaysAndTheSessionsEndAlways) {
  ScopedGlobal<Display> display;
  ASSERT_FALSE(QuitWaiting());
  const struct {
    const char* name;
    MessageKind kind;
    bool fullscreen;
    bool quits;
  } cases[] = {
      {"close in a window", MessageKind::kClose, false, true},
      // The second program swallows it in full screen; the first quits.
      {"close in full screen", MessageKind::kClose, true, !kDirectDrawProgram},
      {"end of the session in a window", MessageKind::kEndSession, false, true},
      {"end of the session in full screen", MessageKind::kEndSession, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    display.Get().SetFullscreenFlag(c.fullscreen);
    Message message;
    message.kind = c.kind;
    bool active = true;
    HandleAppMessage(message, active, true, {});
    EXPECT_EQ(QuitWaiting(), c.quits);
    EXPECT_TRUE(active);
  }
}

TEST(AppMessages, EveryWheelMessageGoesOnWithItsOwnDelta) {
  ScopedGlobal<Display> display;
  std::vector<int32_t> deltas;
  AppMessageActions actions;
  actions.mouseWheel = [&](int32_t delta) { deltas.push_back(delta); };
  bool active = true;
  for (int32_t delta : {120, 120, -240}) {
    Message message;
    message.kind = MessageKind::kMouseWheel;
    message.wheelDelta = delta;
    HandleAppMessage(message, active, true, actions);
  }
  EXPECT_EQ(deltas, (std::vector<int32_t>{120, 120, -240}));
}

}  // namespace
