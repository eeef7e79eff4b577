/*
 * Holds the helpers every editor screen shares. DrawLine and Format both format through one fixed
 * 512-byte buffer. The cursor helpers clamp or wrap a row, and the arrow helpers read Up/Down and
 * Left/Right as events of this frame. IsSafeDataName checks a typed or loaded file name, and the
 * buffer helpers read and write NUL-terminated char arrays. Text entry runs into one of
 * EditorState's own buffers, chosen by textTarget; BeginTextEntry and EndTextEntry both look the
 * buffer up through TargetBuffer, so the target must stay set for the whole entry.
 */
#include "editors/editor_common.h"

#include <algorithm>
#include <cstdio>

#include "core/input.h"
#include "display/display.h"
#include "editors/editor_state.h"

namespace editor {

namespace {

// Formatted text is cut to 511 characters plus the terminating NUL.
constexpr size_t kMaxLine = 512;
// What text entry refuses in a file name, and what would leave the data folder.
constexpr std::string_view kRefused = "\"*/:<>?\\|";
constexpr std::string_view kSeparators = "\\/";

bool IsSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }

std::string VFormat(const char* format, va_list args) {
  char text[kMaxLine];
  // vsnprintf returns the length the whole text would have had, so a 600-character result gives n
  // = 600 while only 511 characters were written.
  const int n = std::vsnprintf(text, sizeof text, format, args);
  // A negative count means formatting failed; no text is drawn or returned.
  if (n < 0) return {};
  return std::string(text, std::min(static_cast<size_t>(n), sizeof text - 1));
}

}  // namespace

int32_t LineHeight(Display& display) { return display.Fonts().LineHeight(kTextFont); }
int32_t RowStep(Display& display) { return LineHeight(display) + 4; }

void DrawLine(Display& display, int32_t x, int32_t y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  display.DrawText(x, y, text, kWhite, kTextFont);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  return text;
}

int32_t StepClamped(int32_t value, int32_t delta, int32_t low, int32_t high) {
  // The sum is taken in 64 bits, so a value near the int32 limits plus delta cannot overflow
  // before it is clamped.
  const int64_t next = int64_t{value} + delta;
  if (next > high) return high;
  if (next < low) return low;
  return static_cast<int32_t>(next);
}

// Wraps by jumping to the other end rather than by modulo. With count 6, row 0 and delta -1 give
// 5, and row 5 and delta +1 give 0.
int32_t WrapRow(int32_t row, int32_t delta, int32_t count) {
  if (count <= 0) return 0;
  int32_t next = row + delta;
  if (next < 0) next = count - 1;
  if (next >= count) next = 0;
  return next;
}

int32_t UpDownStep(const Input& input) {
  // Up is checked first, so Up and Down in the same frame count as -1.
  if (input.ActionEvent(InputAction::kUp)) return -1;
  if (input.ActionEvent(InputAction::kDown)) return 1;
  return 0;
}

int32_t LeftRightStep(const Input& input) {
  if (input.ActionEvent(InputAction::kLeft)) return -1;
  if (input.ActionEvent(InputAction::kRight)) return 1;
  return 0;
}

bool IsSafeDataName(std::string_view name, size_t maxLength) {
  if (name.empty() || name.size() > maxLength) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Only printable ASCII (space through '~') is accepted.
    if (u < 32 || u > 126) return false;
    // "\" and "/" separate folders inside the data folder, as the file lookup
    // takes them; the others are refused.
    if (!IsSeparator(c) && kRefused.find(c) != std::string_view::npos) return false;
  }
  // A leading separator would make the path absolute.
  if (IsSeparator(name.front())) return false;
  size_t start = 0;
  // The test is <= so that the part after a trailing separator is also checked. "maps\" splits
  // into "maps" and "", and "a\\b" holds an empty part between its two separators; both are
  // refused.
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of(kSeparators, start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string_view BufferText(std::span<const char> buffer) {
  // Without a NUL, the whole buffer is the text.
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return {buffer.data(), static_cast<size_t>(end - buffer.begin())};
}

void SetBuffer(std::span<char> buffer, std::string_view text) {
  if (buffer.empty()) return;
  // The last byte is kept for the NUL. A 20-character text in the 17-byte unitName buffer keeps 16
  // characters, and the rest of the buffer is zeroed so no old text remains.
  const size_t n = std::min(text.size(), buffer.size() - 1);
  std::copy_n(text.data(), n, buffer.data());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), '\0');
}

std::span<char> TargetBuffer(EditorState& state) {
  switch (state.textTarget) {
    case TextTarget::MapFileName: return state.mapFileName;
    case TextTarget::BmpMapFile: return state.bmpMapFile;
    case TextTarget::MatchFile: return state.matchFile;
    case TextTarget::UnitName: return state.unitName;
    case TextTarget::None: break;
  }
  return {};
}

bool BeginTextEntry(Input& input, EditorState& state, TextTarget target, bool clear) {
  if (state.TextEntryActive()) return false;
  // The target is set before TargetBuffer is called, because TargetBuffer picks the buffer by it.
  // It is reset if the input refuses, so no entry counts as active.
  state.textTarget = target;
  if (!input.StartTextEntry(TargetBuffer(state), clear)) {
    state.textTarget = TextTarget::None;
    return false;
  }
  return true;
}

void EndTextEntry(Input& input, EditorState& state) {
  if (!state.TextEntryActive()) return;
  // The input may have ended the entry itself (Return, a full buffer).
  input.StopTextEntry(TargetBuffer(state));
  state.textTarget = TextTarget::None;
  // The unit-name slot belongs to the entry and is forgotten with it.
  state.namingSlot = -1;
}

void DropTypeOfALevelGone(EditorState& state, const ObjectTypeList& types) {
  // SlotOf gives -1 for a type no longer in the list; only then is the type dropped, and the
  // viewer frame restarts at 0.
  if (state.currentType == nullptr || types.SlotOf(state.currentType) != -1) return;
  state.currentType = nullptr;
  state.viewerFrame = 0;
}

}  // namespace editor
