/*
 * Turns Intel-hex bytes into RAM writes and a RAM range back into record text. Incoming bytes go
 * to the decoder one at a time, and a record is acted on only when its checksum has matched: data
 * is stored, a segment record moves the base, the end record finishes. Outgoing, the plan cuts the
 * range into pieces and every next() call formats one, with the end record added once nothing is
 * left.
 */
#include "ram_records.h"

namespace fenk {
namespace {

using talveros::IntelHexDecoder;

void put_line(std::string& out, const char* text, size_t n) {
  out.append(text, n);
  out += "\r\n";
}

}  // namespace

RecordDecoder::Status RecordDecoder::feed(uint8_t c) {
  switch (decoder_.feed(c)) {
    case IntelHexDecoder::Event::RECORD_OK:
      ++records_;
      return end_of_record();
    case IntelHexDecoder::Event::BAD_CHECKSUM:
      ++records_;
      return Status::FAILED;
    case IntelHexDecoder::Event::BAD_DIGIT:
      return Status::FAILED;
    default:
      return Status::MORE;
  }
}

RecordDecoder::Status RecordDecoder::end_of_record() {
  int count = decoder_.count();
  switch (decoder_.type()) {
    case talveros::INTEL_HEX_DATA:
      for (int i = 0; i < count; ++i) {
        // base_ stays in force from one segment record to the next. With base F0000H and address 0
        // the byte goes to F0000H, which 64 KiB of RAM does not reach, so the record fails.
        uint32_t at = (base_ + decoder_.address() + static_cast<uint32_t>(i)) & talveros::INTEL_HEX_ADDRESS_MASK;
        // Bytes of this record below the limit are already stored and counted when this returns.
        if (at >= ram_.size()) return Status::FAILED;
        ram_[at] = decoder_.data()[i];
        ++stored_;
      }
      return Status::MORE;
    case talveros::INTEL_HEX_END:
      return Status::DONE;
    case talveros::INTEL_HEX_SEGMENT:
      if (count != 2) return Status::FAILED;
      base_ = decoder_.base();
      return Status::MORE;
    default:
      return Status::FAILED;
  }
}

// Both ends count: 100H..102H leaves 3 bytes. The 64-bit sum keeps 0..FFFFFFFFH from wrapping to
// 0, and last below first leaves 0. plan_ is built from left_, so left_ must stay declared before
// it.
RecordEncoder::RecordEncoder(const Ram& ram, uint32_t first, uint32_t last, uint32_t pc_start)
    : ram_(ram),
      first_(first),
      left_(last >= first ? int64_t{last} - first + 1 : 0),
      plan_(pc_start, left_, true) {}

bool RecordEncoder::next(std::string& out) {
  if (done_) return false;
  talveros::IntelHexPiece piece;
  if (plan_.next(piece)) {
    // Sized for 16 data bytes; the shorter segment record shares it, since put_line() copies the
    // text out before the buffer is reused.
    char text[talveros::intel_hex_record_length(16)];
    if (piece.new_segment) put_line(out, text, talveros::encode_intel_hex_segment(text, piece.segment));
    uint8_t data[16] = {};
    for (int i = 0; i < piece.count; ++i) {
      uint64_t at = first_ + static_cast<uint64_t>(piece.offset) + static_cast<uint64_t>(i);
      // Addresses past the end of the RAM go out as FFH instead of failing; the 64-bit sum cannot
      // wrap back into the RAM.
      data[i] = at < ram_.size() ? ram_[at] : 0xFF;
    }
    put_line(out, text,
             talveros::encode_intel_hex_record(text, talveros::INTEL_HEX_DATA, static_cast<uint16_t>(piece.address),
                                               data, static_cast<size_t>(piece.count)));
    left_ -= piece.count;
  }
  if (left_ == 0) {  // the last record (or an empty range) is followed by the end record
    done_ = true;
    out += talveros::INTEL_HEX_END_RECORD;
    out += "\r\n";
  }
  return true;
}

}  // namespace fenk
