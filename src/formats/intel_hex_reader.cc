#include "formats/intel_hex_reader.h"

#include <algorithm>

#include "formats/load_state.h"

namespace talveros {
namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;  // the buffer's 20-bit address space

// Finds the next start mark; false at the end of the input (load_state says why).
bool next_record(ByteSource& in) {
  for (;;) {
    int c = in.get();
    if (c == ':') return true;
    if (c == END_OF_STREAM) {
      load_state = in.failed() ? LOAD_FILE_ERROR : LOAD_EARLY_END;
      return false;
    }
  }
}

}  // namespace

int16_t load_intel_hex(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, int32_t offset,
                       const Progress& progress) {
  const uint32_t limit = static_cast<uint32_t>(std::clamp(buffer_size, 0, buffer.size()));
  const uint32_t base_offset = static_cast<uint32_t>(offset) & ADDRESS_MASK;
  uint32_t segment_base = 0;
  ProgressCounter counter(progress);
  load_state = LOAD_GO;

  while (next_record(in)) {
    load_sum = 0;
    int count = read_hex_pair(in);
    int address_high = read_hex_pair(in);
    int address_low = read_hex_pair(in);
    uint32_t address = (base_offset + static_cast<uint32_t>((address_high & 0xFF) << 8 | (address_low & 0xFF)) +
                        segment_base) & ADDRESS_MASK;
    counter.record(address);
    if (load_state != LOAD_GO) break;

    if (count == 0) {
      load_state = LOAD_DONE;  // an empty record ends the file, whatever its type
      break;
    }
    int type = read_hex_pair(in);
    if (load_state != LOAD_GO) break;
    switch (type) {
      case 0x00:
        for (int i = 0; i < count; ++i, ++address) {
          if (address >= limit) {
            load_state = LOAD_BEYOND_BUFFER;
            break;
          }
          int value = read_hex_pair(in);
          if (load_state != LOAD_GO) break;  // a broken pair is not stored
          buffer.write(static_cast<int32_t>(address), static_cast<uint8_t>(value));
        }
        break;
      case 0x01:
        load_state = LOAD_DONE;  // the rest of the end record is not read
        break;
      case 0x02:
      case 0x04: {
        // The segment (02) or linear (04) base, always two pairs whatever the count says. Both
        // go through the same 20-bit sum, so a linear base of 10000H and above wraps.
        int high = read_hex_pair(in);
        int low = load_state == LOAD_GO ? read_hex_pair(in) : 0;
        if (load_state != LOAD_GO) break;
        uint32_t value = static_cast<uint32_t>(high << 8 | low);
        segment_base = (type == 0x02 ? value << 4 : value << 16) & ADDRESS_MASK;
        break;
      }
      case 0x03:
      case 0x05:
        // Start addresses: checked like any record, nothing for the buffer.
        for (int i = 0; i < count && load_state == LOAD_GO; ++i) read_hex_pair(in);
        break;
      default:
        load_state = LOAD_BAD_HEX;
        break;
    }
    if (load_state != LOAD_GO) break;
    read_hex_pair(in);
    if (load_state == LOAD_GO && (load_sum & 0xFF) != 0) load_state = LOAD_BAD_SUM;
    if (load_state != LOAD_GO) break;
  }
  return load_state;
}

}  // namespace talveros
