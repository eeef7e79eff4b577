/*
 * Implements the traditional ZIP stream cipher and the CRC-32 it rests on, and turns an entry's
 * stored, enciphered or zlib-compressed bytes into the file. The CRC table is built at compile
 * time, and Crc32Update is the single step that both Crc32 and the key schedule use.
 * ZipDecryptByte draws a keystream byte from k2. ZipDecodeByte and ZipEncodeByte then both advance
 * the keys with the plain byte, so decoding must run over the bytes in order, starting from the
 * keys the encoder started with. DecodeEntry deciphers first and then inflates.
 */
#include "core/zip_cipher.h"

#include <array>

#include <zlib.h>

#include "platform/allocation.h"

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight shift-and-conditional-xor steps per index give that byte value's table entry; for n =
    // 0 every step shifts a zero, so table[0] is 0.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t Crc32Update(uint32_t crc, uint8_t byte) {
  return kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = Crc32Update(crc, b);
  // Starting at all ones and inverting at the end gives the usual CRC-32; an empty span gives
  // 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
  return crc ^ 0xFFFFFFFFu;
}

void ZipUpdateKeys(ZipKeys& keys, uint8_t plain) {
  keys.k0 = Crc32Update(keys.k0, plain);
  keys.k1 = keys.k1 + (keys.k0 & 0xFFu);
  keys.k1 = keys.k1 * 134775813u + 1u;
  keys.k2 = Crc32Update(keys.k2, static_cast<uint8_t>(keys.k1 >> 24));
}

uint8_t ZipDecryptByte(const ZipKeys& keys) {
  // Only the low 16 bits of k2 feed the keystream byte, which is taken from bits 8-15 of the
  // product.
  const uint32_t temp = (keys.k2 | 2u) & 0xFFFFu;
  return static_cast<uint8_t>((temp * (temp ^ 1u)) >> 8);
}

uint8_t ZipDecodeByte(ZipKeys& keys, uint8_t cipher) {
  const uint8_t plain = cipher ^ ZipDecryptByte(keys);
  ZipUpdateKeys(keys, plain);
  return plain;
}

uint8_t ZipEncodeByte(ZipKeys& keys, uint8_t plain) {
  const uint8_t cipher = plain ^ ZipDecryptByte(keys);
  ZipUpdateKeys(keys, plain);
  return cipher;
}

ZipKeys ZipKeysFromPassword(std::string_view password) {
  ZipKeys keys;
  for (char c : password) ZipUpdateKeys(keys, static_cast<uint8_t>(c));
  return keys;
}

bool DecodeEntry(uint32_t size, uint32_t storedSize, bool enciphered, const ZipKeys& keys,
                 std::vector<uint8_t>& buffer) {
  if (size == 0) return false;
  const uint32_t present = storedSize != 0 ? storedSize : size;
  if (buffer.size() != present) return false;
  size_t begin = 0;
  if (enciphered) {
    // The whole buffer is deciphered, header included, because the file bytes need the key state
    // left after the 12 header bytes.
    if (present < kZipEncryptionHeaderSize) return false;
    ZipKeys state = keys;
    for (uint8_t& b : buffer) b = ZipDecodeByte(state, b);
    begin = kZipEncryptionHeaderSize;  // the header is dropped without a check
  }
  if (storedSize == 0) {
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(begin));
    return true;
  }
  const uint64_t streamLength = present - begin;
  // Worked number: 100 stream bytes may claim at most 100 * 1032 + 64 = 103264 bytes, and a larger
  // size is refused before anything is allocated.
  if (size > kMaxEntrySize || size > streamLength * kMaxInflateRatio + 64) return false;
  std::vector<uint8_t> out;
  if (!platform::TryAllocatingFileBytes(out, size)) return false;
  uLongf outLength = size;
  const int rc = uncompress(out.data(), &outLength, buffer.data() + begin, static_cast<uLong>(streamLength));
  if (rc != Z_OK || outLength != size) return false;  // exactly the stated size
  buffer = std::move(out);
  return true;
}
