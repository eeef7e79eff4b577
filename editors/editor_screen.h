#pragma once
// The editors own what their screens keep between frames: each editor screen
// holds the state it shares with the others, and its parts work on a screen
// context with that state beside it.
#include <memory>
#include <utility>

#include "editors/editor_state.h"
#include "frontend/screen.h"

// What an editor screen's parts work with.
struct EditorContext : ScreenContext {
  EditorState& editor;
};

// A screen that works on the editors' state. The screens the editors register
// share one state; a screen given none keeps its own.
class EditorScreen : public Screen {
 public:
  explicit EditorScreen(std::shared_ptr<EditorState> state)
      : state_(state != nullptr ? std::move(state) : std::make_shared<EditorState>()) {}

  EditorState& State() const { return *state_; }

 protected:
  EditorContext Editing(const ScreenContext& context) const { return EditorContext{context, *state_}; }

 private:
  std::shared_ptr<EditorState> state_;
};
