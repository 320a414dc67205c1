#include "formats/srecord_reader.h"

#include <algorithm>

#include "formats/load_state.h"

namespace talveros {
namespace {

// Reads past the end of the current line (header and count records).
void skip_line(ByteSource& in) {
  for (int c = in.get(); c != '\n' && c != '\r' && c != END_OF_STREAM; c = in.get()) {
  }
}

}  // namespace

int16_t load_srecord(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, const SrecordOffsets& offsets,
                     const Progress& progress) {
  const uint32_t limit = static_cast<uint32_t>(std::clamp(buffer_size, 0, buffer.size()));
  ProgressCounter counter(progress);
  load_state = LOAD_GO;
  uint32_t data_records = 0;
  // Tools that write no start address end the file with a record count (S5/S6) instead of an
  // end record; such a file is complete when the count matches the data records read.
  bool counted_to_here = false;
  // Text between records is skipped, so an "S9" inside any text would end a read with success.
  // A file is taken as S-records only once it has a data record, or when its end record starts
  // a line (a file of no data at all); anything else is a format error.
  int before = '\n';  // the character read before c; the start of the file counts as a line end
  int c = in.get();

  while (load_state == LOAD_GO) {
    while (c != 'S' && c != END_OF_STREAM) {
      before = c;
      c = in.get();
    }
    if (c == END_OF_STREAM) {
      load_state = in.failed()         ? LOAD_FILE_ERROR
                   : !counted_to_here  ? LOAD_EARLY_END
                   : data_records > 0  ? LOAD_DONE
                                       : LOAD_BAD_HEX;
      break;
    }
    int type = in.get();
    if (type == '7' || type == '8' || type == '9') {
      // nothing more of the end record is read
      load_state = data_records > 0 || before == '\n' || before == '\r' ? LOAD_DONE : LOAD_BAD_HEX;
      break;
    }
    if (type == '5' || type == '6') {
      load_sum = 0;
      read_hex_pair(in);
      uint32_t value = 0;
      for (int i = 0; i < (type == '5' ? 2 : 3); ++i) value = value << 8 | static_cast<uint32_t>(read_hex_pair(in) & 0xFF);
      read_hex_pair(in);
      if (load_state == LOAD_GO && (load_sum & 0xFF) != 0xFF) load_state = LOAD_BAD_SUM;
      counted_to_here = value == (data_records & (type == '5' ? 0xFFFF : 0xFFFFFF));
      before = 0;
      c = in.get();
      continue;
    }
    if (type == '0' || type == '4') {
      skip_line(in);
      before = '\n';
      c = in.get();
      continue;
    }
    if (type != '1' && type != '2' && type != '3') {
      before = 'S';
      c = type;  // not a record: text between records, which may itself hold the next 'S'
      continue;
    }

    ++data_records;
    counted_to_here = false;
    load_sum = 0;
    int count = read_hex_pair(in);
    uint32_t address = 0;
    int address_bytes = type - '0' + 1;
    for (int i = 0; i < address_bytes; ++i)
      address = address << 8 | static_cast<uint32_t>(read_hex_pair(in) & 0xFF);
    uint32_t load_address;
    int data_count = count - address_bytes - 1;
    if (type == '1')
      load_address = (offsets.s1 + address) & 0xFFFFF;
    else if (type == '2')
      load_address = (offsets.s2 + address) & 0xFFFFFF;
    else
      load_address = offsets.s3 + address;
    counter.record(load_address);

    for (; load_state == LOAD_GO && data_count > 0; --data_count, ++load_address) {
      if (load_address >= limit) {
        load_state = LOAD_BEYOND_BUFFER;
        break;
      }
      int value = read_hex_pair(in);
      if (load_state == LOAD_GO) buffer.write(static_cast<int32_t>(load_address), static_cast<uint8_t>(value));
    }
    if (load_state == LOAD_GO) {
      read_hex_pair(in);
      if (load_state == LOAD_GO && (load_sum & 0xFF) != 0xFF) load_state = LOAD_BAD_SUM;
    }
    before = 0;
    c = in.get();
  }
  return load_state;
}

}  // namespace talveros
