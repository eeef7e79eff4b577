#pragma once
// Small pieces every editor screen uses: formatted text lines, row cursors,
// clamped steps, the names a developer may type, and the typed text itself.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/data_files.h"
#include "editors/editor_state.h"
#include "world/map.h"
#include "world/object_type.h"

#include "display/display_fwd.h"
class Input;


namespace editor {

inline constexpr uint32_t kWhite = 0xffffffff;
inline constexpr uint32_t kGreen = 0xff00ff00;
inline constexpr uint32_t kGrey = 0xff646464;
inline constexpr int32_t kTextFont = 0;

// The line step of the editors' rows: font 0's line height + 4.
int32_t RowStep(Display& display);
int32_t LineHeight(Display& display);

// printf-style text in font 0, opaque white.
void DrawLine(Display& display, int32_t x, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// value + delta kept in low..high.
int32_t StepClamped(int32_t value, int32_t delta, int32_t low, int32_t high);
// row + delta wrapping over 0..count-1.
int32_t WrapRow(int32_t row, int32_t delta, int32_t count);
// Up (-1) and Down (+1) as events of this frame, 0 when neither.
int32_t UpDownStep(const Input& input);
// Left (-1) and Right (+1) as events of this frame, 0 when neither.
int32_t LeftRightStep(const Input& input);

// The longest map file name the level loader reads back: "data\" and the
// name make one data file path.
// Deliberate: the map's name fields hold 255 characters, but a longer name would save a level that cannot load.
inline constexpr size_t kMapFileNameReadable =
    std::min(kMapFileNameMax, DataFiles::kMaxPathLength - std::string_view("data\\").size());

// A data file name as the editors accept it, typed or read from a level:
// not empty, relative, folders split by "\" or "/" as the file lookup takes
// them, no ".." or empty component, none of the other characters text entry
// refuses, and short enough for the file's name field.
bool IsSafeDataName(std::string_view name, size_t maxLength);

// The text of a NUL-terminated buffer.
std::string_view BufferText(std::span<const char> buffer);
void SetBuffer(std::span<char> buffer, std::string_view text);

// The buffer of a text target, empty for none.
std::span<char> TargetBuffer(EditorState& state);
// Starts typing into the target's buffer; false when an entry runs already.
bool BeginTextEntry(Input& input, EditorState& state, TextTarget target, bool clear);
// Ends any entry the editors started (the text stays in its buffer).
void EndTextEntry(Input& input, EditorState& state);

// The current object type and the viewer's frame are dropped when the type is
// not among `types` (a level load since it was picked freed it).
void DropTypeOfALevelGone(EditorState& state, const ObjectTypeList& types);

}  // namespace editor
