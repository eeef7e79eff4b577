// The menu list, its folder and object builders, and the keyword helpers.
#include "frontend/menu_list.h"
#include "core/menu_command.h"
#include "world/world.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/streamed_file.h"
#include "support/child_process.h"
#include "support/packed_archive.h"
#include "support/scratch_dir.h"

namespace {

// The file's modification time as the system's own tool prints it in UTC.
std::string DateOf(const std::filesystem::path& file) {
  const std::string command = "date -u -r '" + file.string() + "' '+%d-%m-%Y %H:%M:%S'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  std::string text = read ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Writes a file with a fixed modification time (seconds since 1970).
void WriteFileAt(const std::filesystem::path& file, int64_t seconds) {
  WriteText(file, "x");
  const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0) << file;
}

using testsupport::PackedArchiveOf;

std::vector<std::string> Labels(const MenuList& menu) {
  std::vector<std::string> labels;
  for (int32_t row = 0; row < menu.Count(); ++row) labels.emplace_back(menu.Label(row));
  return labels;
}

std::vector<std::string> Commands(const MenuList& menu) {
  std::vector<std::string> commands;
  for (int32_t row = 0; row < menu.Count(); ++row) commands.emplace_back(menu.Command(row));
  return commands;
}

TEST(MenuList, CursorWrapsAndRowsKeepWhatIsNotGiven) {
  MenuList menu;
  EXPECT_FALSE(menu.IsActive());
  EXPECT_FALSE(menu.SetItem(0, "a", "b")) << "an inactive list takes no items";
  EXPECT_FALSE(menu.Resize(0));
  EXPECT_FALSE(menu.IsActive());

  ASSERT_TRUE(menu.Resize(3));
  EXPECT_FALSE(menu.SetItem(3, "x", "y"));
  EXPECT_FALSE(menu.SetItem(-1, "x", "y"));
  EXPECT_FALSE(menu.SetItem(0, std::nullopt, std::nullopt));
  EXPECT_TRUE(menu.SetItem(0, "label", "command"));
  EXPECT_TRUE(menu.SetItem(0, "", std::nullopt)) << "an empty label removes the label only";
  EXPECT_EQ(menu.Label(0), "");
  EXPECT_EQ(menu.Command(0), "command");
  EXPECT_TRUE(menu.SetItem(0, "again", std::nullopt));
  EXPECT_EQ(menu.Command(0), "command");

  EXPECT_EQ(menu.CurrentCommand(), "command");
  menu.Prev();
  EXPECT_EQ(menu.Cursor(), 2) << "Prev on row 0 goes to the last row";
  EXPECT_EQ(menu.CurrentCommand(), "") << "a row without command";
  menu.Next();
  EXPECT_EQ(menu.Cursor(), 0) << "Next on the last row goes to row 0";

  menu.SetPhase(MenuPhase::Closing);
  menu.SetClosing(true);
  menu.Clear();
  EXPECT_FALSE(menu.IsActive());
  EXPECT_FALSE(menu.Closing());
  EXPECT_EQ(menu.Phase(), MenuPhase::Closing) << "Clear leaves the phase";
  EXPECT_EQ(menu.CurrentCommand(), "");
}

TEST(MenuList, KeywordsMatchByTheirStartAndPageNamesWhole) {
  EXPECT_TRUE(KeywordMatches("displaymainmenu", "displayMainMenu"));
  EXPECT_TRUE(KeywordMatches("displayMainMenuPlease", "displayMainMenu"));
  EXPECT_FALSE(KeywordMatches("Continue", "continueGame")) << "a shorter name never matches";
  EXPECT_EQ(FindNameInTable("GMSRADAR", kTerminalPageNames), gmsRadar);
  EXPECT_EQ(FindNameInTable("gmsStats", kTerminalPageNames), gmsStats);
  EXPECT_EQ(FindNameInTable("gmsRadarX", kTerminalPageNames), -1);
  EXPECT_EQ(FindNameInTable("", kTerminalPageNames), -1);
}

class MenuFolderTest : public ::testing::Test {
 protected:
  ScratchDir scratch_{"data", "saves"};
  MenuList menu_;
};

TEST_F(MenuFolderTest, SavedGamesFillTheRowOfTheirSlot) {
  const std::filesystem::path saves = scratch_.Path() / "saves";
  // Two files for slot 3: the newer one, "03 b.sav", is shown.
  WriteFileAt(saves / " 3 a.sav", 1'100'000'000);
  WriteFileAt(saves / "03 b.sav", 1'234'567'890);
  WriteFileAt(saves / "11 c.sav", 1'000'000'000);
  WriteFileAt(saves / "00 d.sav", 1'000'000'000);
  std::filesystem::create_directories(saves / "d.sav");
  WriteFileAt(saves / "abc.SAV", 1'000'000'000);
  WriteFileAt(saves / "xxsav", 1'000'000'000);
  EXPECT_EQ(CountFiles("saves\\*", "sav", ""), 6) << "every file ending in the letters, not the folder";

  EXPECT_FALSE(menu_.BuildFileMenu(FileMenuMode::SavedGames)) << "the save list needs its rows first";
  ASSERT_TRUE(menu_.Resize(kSaveSlotCount + 1));
  for (int32_t row = 0; row < kSaveSlotCount; ++row) menu_.SetItem(row, "EMPTY", std::nullopt);
  EXPECT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));

  std::vector<std::string> labels(kSaveSlotCount, "EMPTY");
  labels[2] = "03 b " + DateOf(saves / "03 b.sav");
  labels.push_back("");
  EXPECT_EQ(Labels(menu_), labels);
  std::vector<std::string> commands(kSaveSlotCount + 1, "");
  commands[2] = "saves\\03 b.sav";
  EXPECT_EQ(Commands(menu_), commands);
  EXPECT_EQ(DateOf(saves / "03 b.sav"), "13-02-2009 23:31:30") << "the label's time is UTC";
}

// A save killed between its rename and the removal of the slot's old file
// leaves two files for one slot; one killed before its rename leaves the
// atomic writer's temporary file.
TEST_F(MenuFolderTest, TheNewestSaveOfASlotIsShownAndStaleTemporariesAreRemoved) {
  const std::filesystem::path saves = scratch_.Path() / "saves";
  WriteFileAt(saves / " 4 new.sav", 1'200'000'000);  // first in name order, and the newest
  WriteFileAt(saves / "04 old.sav", 1'100'000'000);
  WriteFileAt(saves / " 5 other.sav", 1'000'000'000);
  WriteFileAt(saves / " 2 x.sav.tmp-AbC123", 1'300'000'000);
  std::filesystem::create_directories(saves / "kept.tmp-folder");
  ASSERT_TRUE(menu_.Resize(kSaveSlotCount + 1));
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));
  EXPECT_EQ(menu_.Command(3), "saves\\ 4 new.sav");
  EXPECT_EQ(menu_.Command(1), "");
  EXPECT_FALSE(std::filesystem::exists(saves / " 2 x.sav.tmp-AbC123"));
  EXPECT_TRUE(std::filesystem::exists(saves / "kept.tmp-folder"));
  EXPECT_TRUE(std::filesystem::exists(saves / "04 old.sav")) << "kept until the slot is saved into";

  RemoveOtherSlotSaves(3, "saves\\ 4 NEW.sav");  // what a save into slot 4 does once it is written
  EXPECT_TRUE(std::filesystem::exists(saves / " 4 new.sav"));
  EXPECT_FALSE(std::filesystem::exists(saves / "04 old.sav"));
  EXPECT_TRUE(std::filesystem::exists(saves / " 5 other.sav"));
}

// A file in the saves folder whose name holds a back slash names another file
// in the game's path form ("01 a\\b.sav" is "01 a/b.sav"): no list or clean-up
// takes it, so a player's file in a folder of the same name is never removed.
TEST_F(MenuFolderTest, ASaveNameHoldingASeparatorTouchesNoOtherFile) {
  const std::filesystem::path saves = scratch_.Path() / "saves";
  WriteFileAt(saves / "01 a" / "b.sav", 1'000'000'000);
  WriteFileAt(saves / "01 a" / "c.sav.tmp-AbC123", 1'000'000'000);
  WriteFileAt(saves / "01 a\\b.sav", 1'100'000'000);
  WriteFileAt(saves / "01 a\\c.sav.tmp-AbC123", 1'100'000'000);
  WriteFileAt(saves / " 2 x.sav", 1'000'000'000);
  ASSERT_TRUE(menu_.Resize(kSaveSlotCount + 1));
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));
  EXPECT_EQ(menu_.Command(0), "") << "its path would load another file";
  EXPECT_EQ(menu_.Command(1), "saves\\ 2 x.sav");
  RemoveOtherSlotSaves(0, "saves\\ 1 new.sav");
  EXPECT_TRUE(std::filesystem::exists(saves / "01 a" / "b.sav"));
  EXPECT_TRUE(std::filesystem::exists(saves / "01 a" / "c.sav.tmp-AbC123"));
}

// A player keeps notes of their own in the saves folder: opening the save list
// removes only names the atomic writer makes for a save (a ".sav" target,
// ".tmp-" and six letters or digits), never a file whose name merely holds the
// mark or a temporary name of some other kind of file.
TEST_F(MenuFolderTest, TheSaveListRemovesOnlyTheWritersOwnTemporaryNames) {
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {" 2 x.sav.tmp-AbC123", true},
      {"other.SAV.tmp-Zz09aQ", true},      // a save named in capitals by the data tool
      {"notes.txt.tmp-000000", false},     // not a save's
      {"notes.tmp-backup", false},
      {"draft.tmp-2024v1", false},
      {"Holiday.tmp-ABC123", false},
      {".sav.tmp-ABC123", false},          // no name before the extension
      {"x.savs.tmp-ABC123", false},
      {"notes.tmp-keep", false},           // too short a tail
      {" 3 y.sav.tmp-AbC1234", false},     // one character too many
      {" 3 y.sav.tmp-AbC-12", false},      // not a letter or digit
      {" 3 y.sav.tmp-AbC12 ", false},
      {".tmp-AbC123", false},              // no target before the mark
      {" 3 y.sav.TMP-AbC123", false},      // the writer's mark is lower case
      {" 3 y.tmp-AbC123.sav", false},      // the mark inside the name
      {" 3 y.sav.tmp-AbC123~", false},
  };
  const std::filesystem::path saves = scratch_.Path() / "saves";
  WriteFileAt(saves / " 1 first.sav", 1'000'000'000);
  for (const Case& c : cases) WriteFileAt(saves / c.name, 1'000'000'000);
  ASSERT_TRUE(menu_.Resize(kSaveSlotCount + 1));
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(saves / c.name), !c.removed) << '"' << c.name << '"';
  }
  // Asked directly, the clean-up refuses any name the writer does not make.
  EXPECT_FALSE(platform::DeleteAbandonedTemporary("saves\\notes.tmp-keep", "sav"));
  EXPECT_FALSE(platform::DeleteAbandonedTemporary("saves\\Holiday.tmp-ABC123", "sav"));
  EXPECT_FALSE(platform::DeleteAbandonedTemporary("saves\\notes.txt.tmp-000000", "sav"));
  for (const char* kept : {"notes.tmp-keep", "Holiday.tmp-ABC123", "notes.txt.tmp-000000"}) {
    EXPECT_TRUE(std::filesystem::exists(saves / kept)) << kept;
  }
}

// Another process (the data tool's headless run writing its save) is in the
// middle of a save while the player opens the save list, where a killed
// save's temporary file lies too: only the killed one is removed, and the
// other process's save goes through.
TEST_F(MenuFolderTest, TheSaveListLeavesATemporaryFileAnotherProcessIsWriting) {
  const std::filesystem::path saves = scratch_.Path() / "saves";
  WriteFileAt(saves / " 1 first.sav", 1'000'000'000);
  WriteFileAt(saves / " 2 x.sav.tmp-AbC123", 1'300'000'000);
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = StartChild([&] {
    const auto bytes = [](std::string_view text) {
      return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    platform::StreamedFile file;
    if (!file.Open("saves/ 3 other.sav") || !file.Write(bytes("NAME name=other\r\n"))) return 1;
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) return 2;
    return file.Write(bytes("UNIT file=player.uni\r\n")) && file.Commit(false) ? 0 : 3;
  });
  ASSERT_GE(writer, 0);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer did not start its save";
  const auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves)) {
      const std::string name = entry.path().filename().string();
      if (name.find(platform::kTemporaryMark) != std::string::npos) names.push_back(name);
    }
    return names;
  };
  ASSERT_EQ(temporaries().size(), 2u);

  menu_.Resize(kSaveSlotCount + 1);
  const bool built = menu_.BuildFileMenu(FileMenuMode::SavedGames);
  const std::vector<std::string> left = temporaries();
  // The writer goes on in every case, so no failure below leaves it waiting.
  const bool told = ::write(go[1], &c, 1) == 1;
  const int writerEnd = WaitForChild(writer);
  ASSERT_TRUE(built && told);
  ASSERT_EQ(left.size(), 1u) << "the killed save's temporary file is removed, the live one kept";
  EXPECT_EQ(left[0].rfind(" 3 other.sav" + std::string(platform::kTemporaryMark), 0), 0u) << left[0];
  EXPECT_EQ(menu_.Command(0), "saves\\ 1 first.sav");
  EXPECT_EQ(writerEnd, 0) << "the other process's save failed";
  EXPECT_EQ(ReadText(saves / " 3 other.sav"), "NAME name=other\r\nUNIT file=player.uni\r\n");
  EXPECT_TRUE(temporaries().empty());
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TEST_F(MenuFolderTest, LevelsAndCampaigns) {
  const std::filesystem::path data = scratch_.Path() / "data";
  WriteFileAt(data / "a01b.lev", 1'000'000'000);
  WriteFileAt(data / "deck01.lev", 1'000'000'000);
  WriteFileAt(data / "other.lev", 1'200'000'000);
  WriteFileAt(data / "notes.txt", 1'000'000'000);
  std::filesystem::create_directories(data / "dir01.lev");

  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Levels));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"a01b " + DateOf(data / "a01b.lev"),
                                                     "deck01 " + DateOf(data / "deck01.lev"),
                                                     "other " + DateOf(data / "other.lev")}));
  EXPECT_EQ(Commands(menu_),
            (std::vector<std::string>{"data\\a01b.lev", "data\\deck01.lev", "data\\other.lev"}));

  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Campaigns));
  // Row 0 and the last row are left for the campaign screen; the two
  // characters before the extension are dropped, "01" or not.
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"", "a0", "deck", ""}));
  EXPECT_EQ(Commands(menu_), (std::vector<std::string>{"", "startGame level=data\\a01b.lev",
                                                       "startGame level=data\\deck01.lev", ""}));
}

TEST_F(MenuFolderTest, ANameTooLongForACommandLineIsNotListed) {
  const std::filesystem::path data = scratch_.Path() / "data";
  WriteFileAt(data / (std::string(240, 'x') + "01.lev"), 1'000'000'000);
  WriteFileAt(data / "b01.lev", 1'000'000'000);
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Campaigns));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"", "b", ""}))
      << "the long one is passed over; too long to load, it takes no row";
  for (int32_t row = 0; row < menu_.Count(); ++row) EXPECT_LE(menu_.Command(row).size(), kMenuCommandMax);
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Levels));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"b01 " + DateOf(data / "b01.lev"), ""}))
      << "on the level list its row stays empty";
  for (int32_t row = 0; row < menu_.Count(); ++row) EXPECT_LE(menu_.Command(row).size(), kMenuCommandMax);
}

// A save or campaign whose path ("saves\\" or "data\\" and its name) does not
// fit the world's level file name could not be loaded: the lists leave it
// out, so choosing it cannot fail. One that just fits is listed.
TEST_F(MenuFolderTest, SavesAndCampaignsTooLongToLoadAreNotListed) {
  const std::filesystem::path saves = scratch_.Path() / "saves", data = scratch_.Path() / "data";
  const std::string fits = " 4 " + std::string(21, 'f') + ".sav";      // 34 characters with "saves\\"
  const std::string tooLong = " 5 " + std::string(22, 'g') + ".sav";  // 35
  ASSERT_EQ(std::string("saves\\").size() + fits.size(), kLevelFileNameCapacity - 1);
  for (const std::string& name : {std::string(" 2 Deck.sav"), std::string(" 3 A Very Long Name Of A Deck.sav"), fits,
                                  tooLong}) {
    WriteFileAt(saves / name, 1'000'000'000);
  }
  ASSERT_TRUE(menu_.Resize(kSaveSlotCount + 1));
  for (int32_t row = 0; row < kSaveSlotCount; ++row) menu_.SetItem(row, "EMPTY", std::nullopt);
  EXPECT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));
  std::vector<std::string> commands(kSaveSlotCount + 1, "");
  commands[1] = "saves\\ 2 Deck.sav";
  commands[3] = "saves\\" + fits;
  EXPECT_EQ(Commands(menu_), commands);
  EXPECT_EQ(menu_.Label(2), "EMPTY");
  EXPECT_EQ(menu_.Label(4), "EMPTY");

  // Nor does it take a row: alone it leaves the campaign list with no campaign.
  WriteFileAt(data / "outerringpatrolmissionsx01.lev", 1'000'000'000);  // 35 with "data\\"
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Campaigns));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"", ""}));
  WriteFileAt(data / "outerringpatrolmissions01.lev", 1'000'000'000);  // 34
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Campaigns));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"", "outerringpatrolmissions", ""}));
  EXPECT_EQ(Commands(menu_), (std::vector<std::string>{"", "startGame level=data\\outerringpatrolmissions01.lev", ""}));
}

// Campaign files whose names a command line reads in pieces (a space, an
// "=", a quote, the block marks): every campaign row offered starts the file
// it is named after, and one whose name no command line can carry is not
// offered. A plain name keeps the plain command.
TEST_F(MenuFolderTest, EveryCampaignOfferedStartsItsOwnFile) {
  const std::filesystem::path data = scratch_.Path() / "data";
  const std::vector<std::string> names = {"plain01.lev", "outer ring01.lev", "a=b01.lev", "<x>01.lev",
                                          "say \"hi\"01.lev", "q\"uote01.lev"};
  for (const std::string& name : names) WriteFileAt(data / name, 1'000'000'000);
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::Campaigns));
  std::vector<std::string> started;
  for (int32_t row = 0; row < menu_.Count(); ++row) {
    const std::string_view command = menu_.Command(row);
    if (command.empty()) continue;
    MenuCommandLine parsed;
    ASSERT_TRUE(ParseMenuCommand(command, parsed)) << command;
    EXPECT_EQ(parsed.command, MenuCommand::StartGame) << command;
    ASSERT_TRUE(parsed.hasArgument) << command;
    const std::string label(menu_.Label(row));
    EXPECT_EQ(parsed.argument, "data\\" + label + "01.lev") << command;
    started.push_back(parsed.argument.substr(5));
  }
  EXPECT_EQ(static_cast<int32_t>(started.size()), menu_.Count() - 2) << "no row of the list is left empty";
  EXPECT_NE(std::find(started.begin(), started.end(), "plain01.lev"), started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "outer ring01.lev"), started.end());
  for (int32_t row = 0; row < menu_.Count(); ++row) {
    if (menu_.Label(row) == "plain") {
      EXPECT_EQ(menu_.Command(row), "startGame level=data\\plain01.lev");
    }
  }
}

TEST_F(MenuFolderTest, ObjectListTakesTheTypeFilesThenExit) {
  EXPECT_FALSE(menu_.BuildObjectList(nullptr)) << "nothing on disk and no archive";
  EXPECT_FALSE(menu_.IsActive());
  const std::filesystem::path data = scratch_.Path() / "data";
  WriteText(data / "Alien.UNI", "x");
  WriteText(data / "door.uni", "x");
  WriteText(data / "door.txt", "x");
  std::filesystem::create_directories(data / "folder.uni");
  ASSERT_TRUE(menu_.BuildObjectList(nullptr));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"Alien.UNI", "door.uni", "Exit"}));
  EXPECT_EQ(Commands(menu_), Labels(menu_));
}

TEST_F(MenuFolderTest, ObjectNamesTooLongForALabelAreLeftOut) {
  // Lines end in "\r" ("\n" is dropped); a name over the label limit, even
  // one past the old word capacity, is skipped whole, and the text after the
  // last line end is no name.
  const std::string longest(kMenuLabelMax, 'a');
  const std::string names = "Alien\r\n" + std::string(kMenuLabelMax + 1, 'b') + "\r\n" + longest + "\r\n" +
                            std::string(600, 'c') + "\r\nDoor\r\n\r\nTail";
  DataFiles files;
  ASSERT_TRUE(files.OpenPackedArchiveMemory(PackedArchiveOf("data/objectnames.txt", names)));
  ASSERT_TRUE(menu_.BuildObjectList(&files));
  EXPECT_EQ(Labels(menu_), (std::vector<std::string>{"Alien", longest, "Door", "", "Exit"}));
  EXPECT_EQ(Commands(menu_), Labels(menu_));
}

}  // namespace
