#pragma once
// Writer of the game's two archive kinds, shared by the pack command and the
// data-set builder: the packed archive and the ZIP-layout archive (real ZIP
// local headers with a central directory behind, so standard tools list it).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace archive {

struct File {
  std::string name;  // path inside the archive, "/" separators
  std::vector<uint8_t> data;
};

struct Options {
  bool zipLayout = false;
  bool encipher = true;
  std::string password;  // used when encipher is set
};

// Checks every name as the game's lookup will see it: names are stored in
// lower case; refused are an empty file, an empty or over-long name (63
// characters in the packed archive, 259 in the ZIP layout), "\" in a name,
// "." or ".." components, and two names with one hash.
bool CheckFiles(std::vector<File>& files, const Options& options, std::string& error);

// The archive bytes. Entries go in name order; timestamps and encryption
// headers are fixed by the content, so the same files give the same bytes.
bool BuildArchive(std::vector<File> files, const Options& options, std::vector<uint8_t>& out,
                  std::string& error);

// Reads ROOT/arg for every arg (a folder adds every file below it) and names
// each by its path relative to root.
bool CollectFiles(const std::filesystem::path& root, const std::vector<std::string>& args,
                  std::vector<File>& files, std::string& error);

}  // namespace archive
