#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The traditional PKWARE ZIP stream cipher: three 32-bit keys, updated with
// every plain byte through the standard CRC-32 table.
struct ZipKeys {
  uint32_t k0 = 0x12345678u;
  uint32_t k1 = 0x23456789u;
  uint32_t k2 = 0x34567890u;
};

inline constexpr uint32_t kZipEncryptionHeaderSize = 12;

uint32_t Crc32Update(uint32_t crc, uint8_t byte);  // one step with the standard table
uint32_t Crc32(std::span<const uint8_t> bytes);    // the usual ZIP/zlib CRC-32

void ZipUpdateKeys(ZipKeys& keys, uint8_t plain);
uint8_t ZipDecryptByte(const ZipKeys& keys);          // the next keystream byte
uint8_t ZipDecodeByte(ZipKeys& keys, uint8_t cipher);  // returns the plain byte
uint8_t ZipEncodeByte(ZipKeys& keys, uint8_t plain);   // returns the cipher byte

// The initial keys with every byte of the password fed through ZipUpdateKeys.
ZipKeys ZipKeysFromPassword(std::string_view password);

// Largest file the archives hand out, and the most a zlib stream can expand
// (deflate's ratio limit is about 1032:1); sizes beyond either are damage.
inline constexpr uint32_t kMaxEntrySize = 256u << 20;
inline constexpr uint64_t kMaxInflateRatio = 1032;

// Turns an entry's bytes into the file. The buffer holds the bytes present
// (storedSize of them, or size when storedSize is 0: not compressed); on
// success it holds the file. Enciphered bytes are deciphered from a copy of
// the keys and lose their 12-byte encryption header; compressed bytes are a
// zlib stream that must inflate to exactly size bytes.
bool DecodeEntry(uint32_t size, uint32_t storedSize, bool enciphered, const ZipKeys& keys,
                 std::vector<uint8_t>& buffer);
