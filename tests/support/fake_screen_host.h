#pragma once
// The game's screen state machine as a screen sees it, for screen tests: it
// switches at once and records the screens and menu commands it was given.
// Given a screen table and a context, a switch runs the screens' real Leave
// and Enter in the game's order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/screen.h"
#include "frontend/screen_table.h"

class FakeScreenHost : public ScreenHost {
 public:
  explicit FakeScreenHost(ScreenId start = ScreenId::MainMenu, bool editorOn = false, bool cheatsOn = false)
      : current(start), previous(start), editor(editorOn), cheats(cheatsOn) {}

  void Attach(const ScreenTable& table, ScreenContext& context) {
    table_ = &table;
    context_ = &context;
  }

  void SetScreen(ScreenId id) override {
    screens.push_back(id);
    if (Screen* screen = Attached(current)) screen->Leave(*context_, id);
    previous = current;
    current = id;
    cursor = 0;
    if (Screen* screen = Attached(id)) screen->Enter(*context_, id);
    cursor = 0;
  }
  ScreenId CurrentScreen() const override { return current; }
  ScreenId PreviousScreen() const override { return previous; }
  std::string_view StatusLine() const override { return status; }
  void SetStatusLine(std::string_view text) override { status = std::string(text); }
  int32_t CursorRow() const override { return cursor; }
  void SetCursorRow(int32_t row) override { cursor = row; }
  int32_t& ScreenTimer() override { return timer; }
  bool EditorEnabled() const override { return editor; }
  bool CheatsEnabled() const override { return cheats; }
  bool ExecuteMenuCommand(std::string_view line) override {
    commands.emplace_back(line);
    return false;
  }

  ScreenId current;
  ScreenId previous;
  std::string status;
  int32_t cursor = 0;
  int32_t timer = 0;
  bool editor;
  bool cheats;
  std::vector<ScreenId> screens;
  std::vector<std::string> commands;

 private:
  Screen* Attached(ScreenId id) const { return table_ != nullptr ? table_->Get(id) : nullptr; }

  const ScreenTable* table_ = nullptr;
  ScreenContext* context_ = nullptr;
};
