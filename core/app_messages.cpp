/*
 * Recomputes the input's mouse area and active state from the display's window after it moves or
 * resizes.
 */
#include "core/app_messages.h"

#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "platform/window.h"

bool UpdateMouseAreaAfterMove() {
  Display& display = GetDisplay();
  platform::Window& window = display.GetWindow();
  bool active = false;
  // Inactive only when the window is both unfocused and minimised, and then the stored position is
  // left as it was.
  if (window.HasFocus() || !window.IsMinimized()) {
    active = true;
    if (!display.IsFullscreen() && window.IsOpen()) {
      int left = 0, top = 0;
      window.GetPosition(left, top);
      display.SetWindowPosition(left, top);
    }
  }
  // A closed window falls back to kWindowWidth x kWindowHeight for the area's size.
  int width = kWindowWidth, height = kWindowHeight;
  if (window.IsOpen()) window.GetClientSize(width, height);
  Input& input = GetInput();
  input.SetMouseArea(display.GetWindowLeft(), display.GetWindowTop(), width, height);
  input.SetActive(active, display.IsFullscreen());
  return active;
}
