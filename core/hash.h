#pragma once
#include <cstdint>
#include <string_view>

// 32-bit FNV-1a over the bytes of a name, each byte taken as a signed 8-bit
// value before the exclusive or (so bytes of 128 and above differ from plain
// FNV-1a: stored archives and files were keyed this way).
uint32_t HashName(std::string_view name);
