#include "formats/intel_hex_writer.h"

#include <algorithm>

#include "formats/hex_text.h"

namespace talveros {

bool write_intel_hex_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last,
                             int32_t offset, const Progress& progress) {
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  uint32_t file_address = static_cast<uint32_t>(offset) & 0xFFFFF;
  uint32_t last_segment = 0;
  int32_t room = 15 - static_cast<int32_t>(file_address % 16);
  ProgressCounter counter(progress);
  const uint8_t* bytes = buffer.data();

  for (int32_t address = first; address <= last && !out.failed();) {
    int32_t n = std::min(last - address, 15);
    if (n > room) {
      n = room;
      room = 15;
    }
    uint32_t segment = (file_address & 0xF0000) >> 4;
    if (segment != last_segment) {
      out.write(":02000002");
      put_hex_byte(out, static_cast<uint8_t>(segment >> 8));
      put_hex_byte(out, 0);
      put_hex_byte(out, static_cast<uint8_t>(0xFC - (segment >> 8)));
      put_line_end(out);
      last_segment = segment;
    }
    uint8_t count = static_cast<uint8_t>(n + 1);
    uint8_t sum = static_cast<uint8_t>(count + (file_address >> 8) + file_address);
    out.put(':');
    put_hex_byte(out, count);
    put_hex_byte(out, static_cast<uint8_t>(file_address >> 8));
    put_hex_byte(out, static_cast<uint8_t>(file_address));
    put_hex_byte(out, 0);
    for (int i = 0; i < count; ++i) {
      uint8_t b = bytes[address++];
      sum = static_cast<uint8_t>(sum + b);
      put_hex_byte(out, b);
    }
    file_address = (file_address + count) & 0xFFFFF;
    put_hex_byte(out, static_cast<uint8_t>(-sum));
    put_line_end(out);
    counter.record(static_cast<uint32_t>(address));
  }
  if (!out.flush()) return false;
  out.write(":00000001FF");
  put_line_end(out);
  return out.flush();
}

}  // namespace talveros
