/*
 * Builds the game's archives from in-memory files. CheckFiles lower-cases the names, then refuses
 * bad names, empty or oversized data, and hash collisions. BuildArchive sorts the files by name
 * and compresses each with zlib, enciphering it if asked, to make a Prepared entry. It then lays
 * the entries out either as the packed format (header, data, hash table) or as a ZIP (local
 * headers, central directory, end record). Every Prepared entry points into the sorted vector, so
 * that vector must not change once Prepare has run. CollectFiles is the separate step that reads
 * files below a root folder into File records.
 */
#include "tools/archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "core/byte_order.h"
#include "core/hash.h"
#include "core/packed_archive.h"
#include "core/zip_cipher.h"
#include "core/zip_index.h"

namespace archive {
namespace {

namespace fs = std::filesystem;

// 1980-01-01 00:00, the earliest ZIP time: fixed so output is deterministic.
constexpr uint16_t kZipTime = 0;
// DOS date bit layout: years since 1980 from bit 9, month from bit 5, and day in the low bits,
// which gives January 1, 1980.
constexpr uint16_t kZipDate = (0 << 9) | (1 << 5) | 1;
constexpr uint16_t kZipVersion = 20;
// These are the ZIP signatures of a central directory header and of the end-of-central-directory
// record.
constexpr uint32_t kCentralSignature = 0x02014B50u;
constexpr uint32_t kEndSignature = 0x06054B50u;


bool Compress(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  // compressBound is zlib's worst-case output size for this input. compress2 then sets length to
  // the real size, and the buffer is trimmed to it.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  out.resize(length);
  if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  out.resize(length);
  return true;
}

// The stored bytes of one entry: the zlib stream, or, enciphered, a 12-byte
// header from a generator seeded by the content, then the stream, all as one
// cipher stream. The header's last two bytes are the CRC's high bytes, which
// standard tools check the password against.
std::vector<uint8_t> Encipher(const std::vector<uint8_t>& stream, uint32_t crc, uint32_t seed,
                              const std::string& password) {
  std::vector<uint8_t> plain;
  plain.reserve(stream.size() + kZipEncryptionHeaderSize);
  // A xorshift state of zero would stay zero for good, so a zero seed is replaced by a fixed
  // nonzero one.
  uint32_t state = seed ? seed : 0x9E3779B9u;
  // This stops two bytes short of the header size. The remaining two header bytes are the CRC's
  // high bytes, pushed after the loop.
  for (uint32_t i = 0; i + 2 < kZipEncryptionHeaderSize; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    plain.push_back(static_cast<uint8_t>(state >> 24));
  }
  plain.push_back(static_cast<uint8_t>(crc >> 16));
  plain.push_back(static_cast<uint8_t>(crc >> 24));
  plain.insert(plain.end(), stream.begin(), stream.end());
  ZipKeys keys = ZipKeysFromPassword(password);
  // All the bytes go through one key state in order, header first, so the stream can only be
  // deciphered from its start.
  for (uint8_t& b : plain) b = ZipEncodeByte(keys, b);
  return plain;
}

// The file pointer refers into the caller's vector, which must stay unmoved and unsorted while
// entries are in use.
struct Prepared {
  const File* file;
  std::vector<uint8_t> stored;
  uint32_t crc;
};

bool Prepare(const std::vector<File>& files, const Options& options, std::vector<Prepared>& out,
             std::string& error) {
  for (const File& f : files) {
    Prepared p{&f, {}, Crc32(f.data)};
    if (!Compress(f.data, p.stored)) {
      error = f.name + ": cannot compress";
      return false;
    }
    if (options.encipher) {
      // The seed mixes the CRC with the name hash, so the same name and content always give the
      // same header, and two files with equal content but different names get different headers.
      p.stored = Encipher(p.stored, p.crc, p.crc ^ HashName(f.name), options.password);
    }
    // This is checked after enciphering, because the 12-byte header and the compression can make
    // the stored bytes larger than the file.
    if (p.stored.size() > kMaxEntrySize) {
      error = f.name + ": too large for the archive";
      return false;
    }
    out.push_back(std::move(p));
  }
  return true;
}

void BuildPacked(const std::vector<Prepared>& entries, bool enciphered, std::vector<uint8_t>& out) {
  // The header is the 4-byte tag, then version, cipher flag, entry count and table offset as
  // 32-bit little-endian values: 20 bytes, so the first entry's data starts at offset 20.
  out.assign(PackedArchive::kTag, PackedArchive::kTag + 4);
  AppendLe32(out, PackedArchive::kVersion);
  AppendLe32(out, enciphered ? 1u : 0u);
  AppendLe32(out, static_cast<uint32_t>(entries.size()));
  const size_t tableOffsetAt = out.size();
  // This placeholder at byte 16 is patched once the data is in place and the table's offset is
  // known.
  AppendLe32(out, 0);
  std::vector<uint32_t> offsets;
  for (const Prepared& p : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), p.stored.begin(), p.stored.end());
  }
  WriteLe32(out, tableOffsetAt, static_cast<uint32_t>(out.size()));
  // Each table row takes 16 bytes: name hash, stored size, original size and data offset, in
  // sorted-name order.
  for (size_t i = 0; i < entries.size(); ++i) {
    const Prepared& p = entries[i];
    AppendLe32(out, HashName(p.file->name));
    AppendLe32(out, static_cast<uint32_t>(p.stored.size()));
    AppendLe32(out, static_cast<uint32_t>(p.file->data.size()));
    AppendLe32(out, offsets[i]);
  }
}

// These are the 26 bytes that a local header and a central-directory header share. With its 4-byte
// signature, a local header is 30 bytes before the name.
void PutZipCommon(std::vector<uint8_t>& out, const Prepared& p, bool enciphered) {
  AppendLe16(out, kZipVersion);  // version needed
  AppendLe16(out, enciphered ? ZipIndex::kFlagEnciphered : 0u);
  AppendLe16(out, ZipIndex::kMethodZlib);
  AppendLe16(out, kZipTime);
  AppendLe16(out, kZipDate);
  AppendLe32(out, p.crc);
  AppendLe32(out, static_cast<uint32_t>(p.stored.size()));
  AppendLe32(out, static_cast<uint32_t>(p.file->data.size()));
  // The name length is written as 16 bits. CheckFiles limits ZIP names to kMaxNameLength, so it
  // fits.
  AppendLe16(out, static_cast<uint32_t>(p.file->name.size()));
  AppendLe16(out, 0);  // extra field length
}

void BuildZip(const std::vector<Prepared>& entries, bool enciphered, std::vector<uint8_t>& out) {
  out.clear();
  std::vector<uint32_t> offsets;
  for (const Prepared& p : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    AppendLe32(out, ZipIndex::kLocalHeaderSignature);
    PutZipCommon(out, p, enciphered);
    out.insert(out.end(), p.file->name.begin(), p.file->name.end());
    out.insert(out.end(), p.stored.begin(), p.stored.end());
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Prepared& p = entries[i];
    AppendLe32(out, kCentralSignature);
    AppendLe16(out, kZipVersion);  // version made by
    // A central header is the signature plus made-by plus these common fields and the ones below:
    // 46 bytes before the name.
    PutZipCommon(out, p, enciphered);
    AppendLe16(out, 0);  // comment length
    AppendLe16(out, 0);  // disk number
    AppendLe16(out, 0);  // internal attributes
    AppendLe32(out, 0);  // external attributes
    AppendLe32(out, offsets[i]);
    out.insert(out.end(), p.file->name.begin(), p.file->name.end());
  }
  const uint32_t centralSize = static_cast<uint32_t>(out.size()) - centralOffset;
  AppendLe32(out, kEndSignature);
  // These are this disk's number and the disk holding the central directory, both 0 because the
  // archive is a single file.
  AppendLe16(out, 0);
  AppendLe16(out, 0);
  // Entries on this disk and total entries are both 16-bit, which is why CheckFiles caps ZIP
  // archives at 0xFFFF files.
  AppendLe16(out, static_cast<uint32_t>(entries.size()));
  AppendLe16(out, static_cast<uint32_t>(entries.size()));
  AppendLe32(out, centralSize);
  AppendLe32(out, centralOffset);
  AppendLe16(out, 0);  // comment length
}

}  // namespace

bool CheckFiles(std::vector<File>& files, const Options& options, std::string& error) {
  const size_t maxName = options.zipLayout ? ZipIndex::kMaxNameLength : PackedArchive::kMaxNameLength;
  std::map<uint32_t, std::string> hashes;
  for (File& f : files) {
    // Lookups lower-case the name they are given, so a name is stored in lower case.
    for (char& c : f.name) {
      // The names are changed in place, so the caller's vector comes back lower-cased.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (f.name.empty() || f.name.size() > maxName) {
      error = "\"" + f.name + "\": name length must be 1 to " + std::to_string(maxName) + " characters";
      return false;
    }
    if (f.name.find('\\') != std::string::npos) {
      error = "\"" + f.name + "\": a name cannot hold \"\\\" (lookups read it as a separator)";
      return false;
    }
    // This walks the "/"-separated parts, including the one after the last slash. For example,
    // "a/b/" ends in an empty part and "/a" starts with one, so both are refused, as is "a/../b".
    for (size_t start = 0; start <= f.name.size();) {
      size_t end = f.name.find('/', start);
      if (end == std::string::npos) end = f.name.size();
      const std::string_view part(f.name.data() + start, end - start);
      if (part.empty() || part == "." || part == "..") {
        error = "\"" + f.name + "\": empty, \".\" or \"..\" path component";
        return false;
      }
      start = end + 1;
    }
    if (f.data.empty()) {
      error = "\"" + f.name + "\": empty file (an empty entry can never be loaded)";
      return false;
    }
    if (f.data.size() > kMaxEntrySize) {
      error = "\"" + f.name + "\": larger than the archive's entry limit";
      return false;
    }
    const uint32_t hash = HashName(f.name);
    // An exact duplicate name has the same hash too, so it is refused here as well.
    const auto [it, inserted] = hashes.emplace(hash, f.name);
    if (!inserted) {
      error = "\"" + f.name + "\" and \"" + it->second + "\" have the same name hash";
      return false;
    }
  }
  // An empty list passes the loop untouched and is only refused here.
  if (files.empty()) {
    error = "no files to pack";
    return false;
  }
  if (options.zipLayout && files.size() > 0xFFFF) {
    error = "too many files for the ZIP layout";
    return false;
  }
  return true;
}

bool BuildArchive(std::vector<File> files, const Options& options, std::vector<uint8_t>& out,
                  std::string& error) {
  if (!CheckFiles(files, options, error)) return false;
  // The sort runs on the lower-cased names and happens before Prepare takes pointers into the
  // vector. The fixed order is what makes the output repeatable.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
  std::vector<Prepared> entries;
  if (!Prepare(files, options, entries, error)) return false;
  uint64_t total = 0;
  // This is a per-entry estimate: stored bytes plus 64 plus the name counted twice. Offsets and
  // sizes are written as 32-bit, so at or above UINT32_MAX the build is refused.
  for (const Prepared& p : entries) total += p.stored.size() + 64 + p.file->name.size() * 2;
  if (total >= UINT32_MAX) {
    error = "archive would exceed 4 GiB";
    return false;
  }
  if (options.zipLayout) BuildZip(entries, options.encipher, out);
  else BuildPacked(entries, options.encipher, out);
  return true;
}

bool CollectFiles(const fs::path& root, const std::vector<std::string>& args, std::vector<File>& files,
                  std::string& error) {
  std::error_code ec;
  // weakly_canonical resolves "." and ".." and any symbolic links along the existing part of the
  // path, so the containment check below compares real locations.
  const fs::path base = fs::weakly_canonical(root, ec);
  if (ec || !fs::is_directory(base)) {
    error = root.string() + ": not a folder";
    return false;
  }
  std::vector<fs::path> paths;
  for (const std::string& arg : args) {
    const fs::path p = fs::weakly_canonical(base / arg, ec);
    if (ec || !fs::exists(p)) {
      error = arg + ": no such file below " + root.string();
      return false;
    }
    if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p)) {
        // Only regular files are taken from a folder; subfolders themselves add nothing.
        if (e.is_regular_file()) paths.push_back(e.path());
      }
    } else {
      paths.push_back(p);
    }
  }
  std::sort(paths.begin(), paths.end());
  // The sort and dedupe drop a file named twice, for example by itself and through its folder,
  // before it could reach CheckFiles as a duplicate name.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  for (const fs::path& p : paths) {
    const fs::path rel = p.lexically_relative(base);
    // A path that resolves outside root, through ".." or a link, gives a relative path starting
    // with ".."; that case is refused.
    if (rel.empty() || *rel.begin() == "..") {
      error = p.string() + ": outside " + root.string();
      return false;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      error = p.string() + ": cannot read";
      return false;
    }
    File f;
    // generic_string gives "/" separators on every platform. The names are not lower-cased until
    // CheckFiles runs.
    f.name = rel.generic_string();
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      error = p.string() + ": read failed";
      return false;
    }
    files.push_back(std::move(f));
  }
  return true;
}

}  // namespace archive
