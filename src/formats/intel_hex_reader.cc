#include "formats/intel_hex_reader.h"

#include "formats/intel_hex_records.h"
#include "formats/load_state.h"
#include "formats/record_store.h"

namespace talveros {
namespace {

using Event = IntelHexDecoder::Event;

int16_t end_of_input(const ByteSource& in) { return in.failed() ? LOAD_FILE_ERROR : LOAD_EARLY_END; }

}  // namespace

int16_t load_intel_hex(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, int32_t offset,
                       const Progress& progress) {
  const uint32_t base_offset = static_cast<uint32_t>(offset) & INTEL_HEX_ADDRESS_MASK;
  uint32_t segment_base = 0;
  uint32_t address = 0;  // of the record's first data byte
  RecordStore store(buffer, buffer_size, progress);
  IntelHexDecoder decoder;
  // The verdict is kept here and published at the end: the loop need not reload it after every
  // byte it stores.
  int16_t state = LOAD_GO;

  while (state == LOAD_GO) {
    Event event;
    if (!store.next_event(in, decoder, event)) {
      state = end_of_input(in);
      break;
    }
    switch (event) {
      case Event::NONE:
        break;
      case Event::DATA:
        // No wrap inside a record: past FFFFFH lies beyond any buffer.
        if (store.at_limit(decoder.data_index() + 1)) state = LOAD_BEYOND_BUFFER;
        break;
      case Event::RECORD_OK:
        store.end_data(decoder.data(), decoder.data_index() + 1);
        break;
      case Event::HEADER:
        address = (base_offset + decoder.address() + segment_base) & INTEL_HEX_ADDRESS_MASK;
        store.count_record(address);
        if (decoder.count() == 0) state = LOAD_DONE;  // an empty record ends the file, whatever its type
        break;
      case Event::END:
        state = LOAD_DONE;  // the rest of the end record is not read
        break;
      case Event::TYPE:
        switch (decoder.type()) {
          case INTEL_HEX_DATA:
            store.begin_data(address, decoder.count());
            if (store.at_limit(0)) state = LOAD_BEYOND_BUFFER;
            break;
          case INTEL_HEX_SEGMENT:
          case INTEL_HEX_LINEAR:
          // Start addresses (03, 05): checked like any record, nothing for the buffer.
          case INTEL_HEX_SEGMENT_START:
          case INTEL_HEX_LINEAR_START:
            break;
          default:
            state = LOAD_BAD_HEX;
            break;
        }
        break;
      case Event::BASE:
        // Segment (02) and linear (04) bases go through the same 20-bit sum, so a linear base
        // of 10000H and above wraps.
        segment_base = decoder.base();
        break;
      case Event::BAD_CHECKSUM:
        state = LOAD_BAD_SUM;  // the record's bytes are stored all the same
        break;
      case Event::BAD_DIGIT:
        state = LOAD_BAD_HEX;
        // The count and address pairs are all read before any is looked at: a file that ends
        // within them ends early, even after a broken pair.
        for (int i = 0; i < 2 * decoder.header_pairs_left(); ++i) {
          if (in.get() == END_OF_STREAM) {
            state = end_of_input(in);
            break;
          }
        }
        break;
    }
  }
  // A data record cut off by an error keeps the bytes read before it.
  store.end_data(decoder.data(), decoder.data_index() + 1);
  load_state = state;
  return state;
}

}  // namespace talveros
