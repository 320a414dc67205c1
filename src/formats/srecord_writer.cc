#include "formats/srecord_writer.h"

#include <algorithm>

#include "formats/hex_text.h"

namespace talveros {

bool write_srecord_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last, int kind,
                           uint32_t first_address, const Progress& progress) {
  kind = std::clamp(kind, 1, 3);
  const int address_bytes = kind + 1;
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  uint32_t file_address = first_address;
  int32_t room = 15 - static_cast<int32_t>(first_address % 16);
  ProgressCounter counter(progress);
  const uint8_t* bytes = buffer.data();

  for (int32_t address = first; address <= last && !out.failed();) {
    int32_t n = std::min(last - address, 15);
    if (n > room) {
      n = room;
      room = 15;
    }
    uint8_t data_count = static_cast<uint8_t>(n + 1);
    uint8_t count = static_cast<uint8_t>(data_count + address_bytes + 1);
    out.put('S');
    out.put(static_cast<uint8_t>('0' + kind));
    put_hex_byte(out, count);
    uint8_t sum = count;
    for (int shift = 8 * (address_bytes - 1); shift >= 0; shift -= 8) {
      uint8_t b = static_cast<uint8_t>(file_address >> shift);
      sum = static_cast<uint8_t>(sum + b);
      put_hex_byte(out, b);
    }
    for (int i = 0; i < data_count; ++i) {
      uint8_t b = bytes[address++];
      sum = static_cast<uint8_t>(sum + b);
      put_hex_byte(out, b);
    }
    file_address += data_count;  // the address field wraps, the file address runs on
    put_hex_byte(out, static_cast<uint8_t>(0xFF - sum));
    put_line_end(out);
    counter.record(static_cast<uint32_t>(address));
  }
  if (!out.flush()) return false;
  static constexpr const char* END_RECORDS[] = {"S9030000FC", "S804000000FB", "S70500000000FA"};
  out.write(END_RECORDS[kind - 1]);
  put_line_end(out);
  return out.flush();
}

}  // namespace talveros
