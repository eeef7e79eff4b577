#pragma once
// Window-message handling shared by both programs' application objects.

// The end of a window move or resize: reads the window position again (in a
// window), gives the input its new mouse area and active state. Returns the
// active flag: false when the window was minimised away.
bool UpdateMouseAreaAfterMove();
