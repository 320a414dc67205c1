// The step the Intel-Hex and S-record readers share between their decoder and the PC buffer: the
// progress report every 16 records, the limit that no byte is stored at or above, and the bytes of
// a data record, stored in one piece once the record (or as much of it as is read) is decoded.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

class RecordStore {
 public:
  // Nothing is stored at or above buffer_size, nor beyond the buffer itself.
  RecordStore(PcBuffer& buffer, int32_t buffer_size, const Progress& progress)
      : buffer_(buffer),
        limit_(static_cast<uint32_t>(std::clamp(buffer_size, 0, buffer.size()))),
        counter_(progress) {}

  // A record that has a load address: counted for the progress report.
  void count_record(uint32_t load_address) { counter_.record(load_address); }

  // A data record of count bytes for load_address on. A reader checks each byte's address before
  // it reads the byte's pair: the bytes at and above the limit are never read, the read stops
  // with LOAD_BEYOND_BUFFER instead.
  void begin_data(uint32_t load_address, int count) {
    address_ = load_address;
    open_ = true;
    uint32_t room = load_address < limit_ ? limit_ - load_address : 0;
    cut_ = room < static_cast<uint32_t>(count) ? static_cast<int>(room) : WHOLE;
  }
  // The decoder's next event from in; false at the end of the input or after a read error. The
  // input goes in a block at a time up to the next event, and byte by byte through a data record
  // that reaches the limit, whose every byte the reader checks with at_limit.
  template <class Decoder>
  bool next_event(ByteSource& in, Decoder& decoder, typename Decoder::Event& event) const {
    if (!in.fill()) return false;
    const uint8_t* next = in.next();
    if (open_ && cut_ != WHOLE)
      event = decoder.feed(*next++);
    else
      next = decoder.feed(next, in.block_end(), event);
    in.take_to(next);
    return true;
  }
  // With read bytes of the data record read: its next byte lies at or above the limit.
  bool at_limit(int read) const { return read == cut_; }

  // Stores the first read bytes of the data record (its pairs decoded so far) and closes it; does
  // nothing when no data record is open. Bytes stored stay, whatever the rest of the file holds.
  void end_data(const uint8_t* data, int read) {
    if (!open_) return;
    open_ = false;
    if (read > 0) buffer_.write(static_cast<int32_t>(address_), data, read);
  }

 private:
  static constexpr int WHOLE = -1;  // the record lies below the limit

  PcBuffer& buffer_;
  const uint32_t limit_;
  ProgressCounter counter_;
  uint32_t address_ = 0;
  int cut_ = WHOLE;
  bool open_ = false;
};

}  // namespace talveros
