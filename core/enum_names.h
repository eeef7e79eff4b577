#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/strings.h"

// The names of an enum whose values run 0..N-1, as the record text files
// spell them: the name of a value and the value of a name.
template <class Enum, size_t N>
class EnumNames {
 public:
  constexpr explicit EnumNames(const std::string_view (&names)[N]) {
    for (size_t i = 0; i < N; ++i) names_[i] = names[i];
  }
  // The names of a longer list without the one at skip (and without those
  // past N): the tables of a program that lacks a value.
  constexpr EnumNames(std::span<const std::string_view> all, size_t skip) {
    size_t n = 0;
    for (size_t i = 0; i < all.size() && n < N; ++i) {
      if (i != skip) names_[n++] = all[i];
    }
  }

  // Empty outside the table.
  constexpr std::string_view Name(Enum value) const {
    const auto i = static_cast<int64_t>(value);
    return (i >= 0 && i < static_cast<int64_t>(N)) ? names_[static_cast<size_t>(i)] : std::string_view{};
  }

  // ASCII letter case ignored, as every file has always been read; out is
  // left as it was when no name matches.
  bool FromName(std::string_view name, Enum& out) const {
    for (size_t i = 0; i < N; ++i) {
      if (StrEqualNoCase(name, names_[i])) {
        out = static_cast<Enum>(i);
        return true;
      }
    }
    return false;
  }

  static constexpr size_t Count() { return N; }

 private:
  std::array<std::string_view, N> names_{};
};
