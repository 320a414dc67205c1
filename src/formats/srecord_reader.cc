#include "formats/srecord_reader.h"

#include "formats/load_state.h"
#include "formats/record_store.h"
#include "formats/srecord_records.h"

namespace talveros {
namespace {

using Event = SrecordDecoder::Event;

uint32_t load_address(const SrecordDecoder& decoder, const SrecordOffsets& offsets) {
  switch (decoder.type()) {
    case 1: return (offsets.s1 + decoder.address()) & 0xFFFFF;
    case 2: return (offsets.s2 + decoder.address()) & 0xFFFFFF;
    default: return offsets.s3 + decoder.address();
  }
}

}  // namespace

int16_t load_srecord(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, const SrecordOffsets& offsets,
                     const Progress& progress) {
  RecordStore store(buffer, buffer_size, progress);
  SrecordDecoder decoder;
  // The verdict is kept here and published at the end: the loop need not reload it after every
  // byte it stores.
  int16_t state = LOAD_GO;
  uint32_t data_records = 0;
  // Tools that write no start address end the file with a record count (S5/S6) instead of an
  // end record; such a file is complete when the count matches the data records read.
  bool counted_to_here = false;

  while (state == LOAD_GO) {
    Event event;
    if (!store.next_event(in, decoder, event)) {
      if (decoder.in_record()) {
        // The head of a data record counts for the progress even when the file ends within it.
        if (decoder.in_head() && decoder.is_data()) store.count_record(load_address(decoder, offsets));
        state = in.failed() ? LOAD_FILE_ERROR : LOAD_EARLY_END;
      } else {
        state = in.failed()         ? LOAD_FILE_ERROR
                     : !counted_to_here  ? LOAD_EARLY_END
                     : data_records > 0  ? LOAD_DONE
                                         : LOAD_BAD_HEX;
      }
      break;
    }
    switch (event) {
      case Event::NONE:
        break;
      case Event::DATA:
        // No wrap inside a record: the limit comes first.
        if (store.at_limit(decoder.data_index() + 1)) state = LOAD_BEYOND_BUFFER;
        break;
      case Event::RECORD_OK:
        if (decoder.is_data())
          store.end_data(decoder.data(), decoder.data_index() + 1);
        else
          counted_to_here = decoder.address() == (data_records & (decoder.type() == 5 ? 0xFFFF : 0xFFFFFF));
        break;
      case Event::HEADER:
        if (!decoder.is_data()) break;  // a count record is judged at its checksum
        ++data_records;
        counted_to_here = false;
        store.count_record(load_address(decoder, offsets));
        if (decoder.broken()) {
          state = LOAD_BAD_HEX;
          break;
        }
        store.begin_data(load_address(decoder, offsets), decoder.data_count());
        if (store.at_limit(0)) state = LOAD_BEYOND_BUFFER;
        break;
      case Event::END:
        // Text between records is skipped, so an "S9" inside any text would end a read with
        // success. A file is taken as S-records only once it has a data record, or when its end
        // record starts a line (a file of no data at all); anything else is a format error.
        state = data_records > 0 || decoder.at_line_start() ? LOAD_DONE : LOAD_BAD_HEX;
        break;
      case Event::BAD_CHECKSUM:
        state = LOAD_BAD_SUM;  // the record's bytes are stored all the same
        break;
      case Event::BAD_DIGIT:
        state = LOAD_BAD_HEX;
        break;
    }
  }
  // A data record cut off by an error keeps the bytes read before it.
  store.end_data(decoder.data(), decoder.data_index() + 1);
  load_state = state;
  return state;
}

}  // namespace talveros
