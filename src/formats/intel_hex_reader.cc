#include "formats/intel_hex_reader.h"

#include <algorithm>

#include "formats/intel_hex_records.h"
#include "formats/load_state.h"

namespace talveros {
namespace {

using Event = IntelHexDecoder::Event;

void end_of_input(const ByteSource& in) { load_state = in.failed() ? LOAD_FILE_ERROR : LOAD_EARLY_END; }

}  // namespace

int16_t load_intel_hex(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, int32_t offset,
                       const Progress& progress) {
  const uint32_t limit = static_cast<uint32_t>(std::clamp(buffer_size, 0, buffer.size()));
  const uint32_t base_offset = static_cast<uint32_t>(offset) & INTEL_HEX_ADDRESS_MASK;
  uint32_t segment_base = 0;
  uint32_t address = 0;  // of the next data byte
  ProgressCounter counter(progress);
  IntelHexDecoder decoder;
  load_state = LOAD_GO;

  // A data byte is stored only below the limit; the check comes before its pair is read.
  auto check_room = [&](int index) {
    if (index < decoder.count() && address >= limit) load_state = LOAD_BEYOND_BUFFER;
  };

  while (load_state == LOAD_GO) {
    int c = in.get();
    if (c == END_OF_STREAM) {
      end_of_input(in);
      break;
    }
    switch (decoder.feed(static_cast<uint8_t>(c))) {
      case Event::NONE:
      case Event::RECORD_OK:
        break;
      case Event::HEADER:
        address = (base_offset + decoder.address() + segment_base) & INTEL_HEX_ADDRESS_MASK;
        counter.record(address);
        if (decoder.count() == 0) load_state = LOAD_DONE;  // an empty record ends the file, whatever its type
        break;
      case Event::END:
        load_state = LOAD_DONE;  // the rest of the end record is not read
        break;
      case Event::TYPE:
        switch (decoder.type()) {
          case INTEL_HEX_DATA:
            check_room(0);
            break;
          case INTEL_HEX_SEGMENT:
          case INTEL_HEX_LINEAR:
          // Start addresses (03, 05): checked like any record, nothing for the buffer.
          case INTEL_HEX_SEGMENT_START:
          case INTEL_HEX_LINEAR_START:
            break;
          default:
            load_state = LOAD_BAD_HEX;
            break;
        }
        break;
      case Event::DATA:
        buffer.write(static_cast<int32_t>(address), decoder.value());
        ++address;  // no wrap inside a record: past FFFFFH lies beyond any buffer
        check_room(decoder.data_index() + 1);
        break;
      case Event::BASE:
        // Segment (02) and linear (04) bases go through the same 20-bit sum, so a linear base
        // of 10000H and above wraps.
        segment_base = decoder.base();
        break;
      case Event::BAD_CHECKSUM:
        load_state = LOAD_BAD_SUM;
        break;
      case Event::BAD_DIGIT:
        load_state = LOAD_BAD_HEX;
        // The count and address pairs are all read before any is looked at: a file that ends
        // within them ends early, even after a broken pair.
        if (decoder.header_pairs_left() > 0) {
          for (int i = 0; i < 2 * decoder.header_pairs_left(); ++i) {
            if (in.get() == END_OF_STREAM) {
              end_of_input(in);
              break;
            }
          }
        }
        break;
    }
  }
  return load_state;
}

}  // namespace talveros
