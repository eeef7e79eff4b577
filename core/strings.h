#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

// At most n characters compared without regard to ASCII letter case. True
// when n < 1, when all n agree, or when either text ends first while all so
// far agreed (a text equals any text it is the beginning of).
bool StrNEqualNoCase(std::string_view a, std::string_view b, int n);
// Same length and the same letters without regard to ASCII case.
bool StrEqualNoCase(std::string_view a, std::string_view b);
// True when name begins with keyword, case ignored (a shorter name never matches).
bool KeywordMatches(std::string_view name, std::string_view keyword);
// Bytes before the first NUL.
size_t StrLength(const char* text);

// Splits "d:dir\name.ext". Leading spaces are skipped; the drive is "d:" when
// the second character is a colon; the extension is everything after the
// first dot behind the last separator; with a separator and a name after it
// the directory keeps its trailing separator, otherwise the directory is the
// whole remaining path and the name is empty. "\" and "/" both separate.
bool SplitPath(std::string_view path, std::string& drive, std::string& directory,
               std::string& name, std::string& extension);

// Creates the folders of the path's directory part below the working
// directory (existing ones are fine); false when there is none or one fails.
bool MakePath(std::string_view path);

// Deletes a file. Unless noConfirm is set, asks first ("Do you want to delete
// this file?", the path as caption). A read-only file loses that attribute
// and is tried once more. The shell flag asked for the recycle bin, which has
// no counterpart here: the file is deleted all the same (a path ending in a
// separator fails).
bool DeleteFileConfirm(std::string_view path, bool shell, bool noConfirm, int ignored,
                       const platform::Window* owner);

// Only the read-only attribute has an effect (platform::kAttribReadOnly).
bool SetFileAttribs(std::string_view path, uint32_t attributes);

// The folder of the running program's file, with a trailing "/".
bool GetExeDirectory(std::string& directory);

// Moves value into low..high (raised to low first, then lowered to high);
// true when it was already inside.
bool ClampInt(int32_t& value, int32_t low, int32_t high);
