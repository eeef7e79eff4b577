// Record text reader over arbitrary text: every record, every getter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text_reader.h"

// Each input is read as one text buffer, and every record it yields is put through every getter
// with a fixed set of keys.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextReader reader;
  if (!reader.ReadFromBuffer(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  int records = 0;
  // NextRecord is called before the counter is checked, so the body runs at most 100000 times even
  // for input that never runs out of records.
  while (reader.NextRecord() && records++ < 100000) {
    std::string name, text;
    reader.GetRecordName(name);
    reader.IsRecord("UNIT");
    for (const char* key : {"a", "k", "name", "x", "1"}) {
      int32_t i = 0;
      int16_t s = 0;
      float f = 0;
      bool b = false;
      uint32_t length = 0;
      // Eight bytes, so longer values go through the bounded string getter's truncating path.
      char small[8];
      reader.GetInt(key, i);
      reader.GetLong(key, i);
      reader.GetShort(key, s);
      reader.GetFloat(key, f);
      reader.GetBool(key, b);
      reader.GetString(key, text);
      reader.GetString(key, small, sizeof small);
      reader.GetValueLength(key, length);
      // When both getters succeed they must agree on the value's length; any mismatch traps.
      if (reader.GetString(key, text) && reader.GetValueLength(key, length) && length != text.size()) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
