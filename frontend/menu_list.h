#pragma once
// The one list of menu items every menu of the game shows: each row has a
// label the screen draws and a command line of the menu command language
// that runs when the row is chosen. The builders fill it from folders and
// from the object list file.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/global.h"

class DataFiles;

// The appear/close phase of a menu.
enum class MenuPhase : int32_t { None = 0, Appearing = 1, Active = 2, Closing = 3 };

// The terminal's pages; the index is the page number.
enum TerminalPage : int32_t {
  gmsIntro = 0,
  gmsMain = 1,
  gmsInfo = 2,
  gmsEntertainment = 3,
  gmsOutro = 4,
  gmsWeapons = 5,
  gmsTools = 6,
  gmsRadar = 7,
  gmsMission = 8,
  gmsStats = 9,
};
inline constexpr int32_t kTerminalPageCount = 10;
// The page names in page order, ending with an empty entry.
inline constexpr std::array<std::string_view, kTerminalPageCount + 1> kTerminalPageNames = {
    "gmsIntro", "gmsMain",  "gmsInfo",  "gmsEntertainment", "gmsOutro", "gmsWeapons",
    "gmsTools", "gmsRadar", "gmsMission", "gmsStats",      ""};

// What BuildFileMenu lists.
enum class FileMenuMode : int32_t { SavedGames = 0, Levels = 1, Campaigns = 2 };

inline constexpr int32_t kMenuMaxRows = 4096;          // a longer folder listing is cut
inline constexpr size_t kMenuLabelMax = 247;           // a label built from a file name
inline constexpr size_t kMenuCommandMax = 255;         // a command line built from a file name
inline constexpr int32_t kSaveSlotCount = 10;          // rows 0..9 of the save and load lists

class MenuList {
 public:
  MenuList() = default;
  ~MenuList() { Clear(); }
  MenuList(const MenuList&) = delete;
  MenuList& operator=(const MenuList&) = delete;

  // Cursor movement with wrap-around.
  void Next();
  void Prev();
  // True when the list has rows.
  bool IsActive() const { return !rows_.empty(); }
  // Empties the list: no rows, cursor 0, closing flag cleared; the phase stays.
  void Clear();
  // Empties the list and gives it n rows without label or command; false
  // (and empty) for n below 1 or above kMenuMaxRows.
  bool Resize(int32_t n);
  // Sets a row's label and command; an absent one leaves that part as it is,
  // an empty one removes it. False for a missing row, an inactive list or
  // neither given.
  bool SetItem(int32_t row, std::optional<std::string_view> label,
               std::optional<std::string_view> command);
  // The command of the row under the cursor; empty when there is none.
  std::string_view CurrentCommand() const;

  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  // Empty for a missing row or a row without label (command).
  std::string_view Label(int32_t row) const;
  std::string_view Command(int32_t row) const;

  int32_t Cursor() const { return cursor_; }
  void SetCursor(int32_t row) { cursor_ = row; }
  MenuPhase Phase() const { return phase_; }
  void SetPhase(MenuPhase phase) { phase_ = phase; }
  // Set by a screen when a row was chosen and its command waits for the fade.
  bool Closing() const { return closing_; }
  void SetClosing(bool closing) { closing_ = closing; }

  // Fills the list from a folder (the save and load lists need their rows
  // made first); false when nothing matched or the folder cannot be read.
  bool BuildFileMenu(FileMenuMode mode);
  // The object names of the packed archive's "objectnames.txt", then the
  // ".uni" files of "data\", then "Exit". `files` may be null (no archive).
  bool BuildObjectList(DataFiles* files);

 private:
  struct Row {
    std::string label;    // empty: none
    std::string command;  // empty: none
  };
  bool Valid(int32_t row) const { return row >= 0 && row < Count(); }

  std::vector<Row> rows_;
  int32_t cursor_ = 0;
  MenuPhase phase_ = MenuPhase::None;
  bool closing_ = false;
};

inline MenuList& GetMenuList() { return Global<MenuList>(); }

// Entries of a folder pattern such as "data\*" that are files, end in the
// three-letter extension (case ignored; empty: any) and hold the substring
// (case kept; empty: any).
// Removes every save file of the slot (0-based) but the one at keep
// ("saves\name.sav"): what a save killed before it removed the old file left.
void RemoveOtherSlotSaves(int32_t slot, std::string_view keep);

int32_t CountFiles(std::string_view pattern, std::string_view extension, std::string_view substring);

// The index of the first entry equal to name (case ignored) before the
// table's empty entry; -1 when none.
int32_t FindNameInTable(std::string_view name, std::span<const std::string_view> table);
