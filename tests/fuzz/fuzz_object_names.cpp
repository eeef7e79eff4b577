// The object list (MenuList::BuildObjectList) over an arbitrary
// "objectnames.txt" in a packed archive, beside two ".uni" files in the data
// folder. The list never passes its row limit and always ends in "Exit".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "frontend/menu_list.h"
#include "fuzz_support.h"
#include "tools/archive_writer.h"

namespace {

struct TypeFiles {
  TypeFiles() {
    fuzz::WriteText("data/alien.uni", "x");
    fuzz::WriteText("data/door.uni", "x");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  static TypeFiles typeFiles;
  if (size == 0) return 0;  // the archive holds no empty file
  std::vector<archive::File> entries = {{"data/objectnames.txt", std::vector<uint8_t>(data, data + size)}};
  const archive::Options options{false, false, ""};
  std::vector<uint8_t> bytes;
  std::string error;
  if (!archive::BuildArchive(std::move(entries), options, bytes, error)) std::abort();
  DataFiles files;
  if (!files.OpenPackedArchiveMemory(std::move(bytes))) std::abort();

  MenuList menu;
  if (!menu.BuildObjectList(&files)) {
    if (menu.IsActive()) __builtin_trap();
    return 0;
  }
  if (menu.Count() < 1 || menu.Count() > kMenuMaxRows) __builtin_trap();
  if (menu.Label(menu.Count() - 1) != "Exit" || menu.Command(menu.Count() - 1) != "Exit") __builtin_trap();
  for (int32_t row = 0; row < menu.Count(); ++row) {
    if (menu.Label(row).size() > kMenuLabelMax || menu.Command(row).size() > kMenuCommandMax) __builtin_trap();
  }
  return 0;
}
