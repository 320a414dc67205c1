// How the record writers cut a run of bytes: every record ends at a file (or device) address that
// is a multiple of 16, so the first record runs up to the next such address and every later one
// starts at one and carries 16 bytes, the last possibly fewer.
#pragma once

#include <cstdint>

namespace talveros {

struct RecordPiece {
  int64_t offset;    // of its first byte from the start of the run
  uint32_t address;  // the file address of that byte, wrapped to the address space
  int count;         // 1 to 16
};

class RecordCut {
 public:
  // byte_count bytes (none when 0 or less) from first_address on, addresses kept to address_mask.
  RecordCut(uint32_t first_address, int64_t byte_count, uint32_t address_mask)
      : address_(first_address & address_mask), left_(byte_count), mask_(address_mask) {}

  bool next(RecordPiece& piece) {
    if (left_ <= 0) return false;
    int room = 16 - static_cast<int>(address_ % 16);
    int count = left_ < room ? static_cast<int>(left_) : room;
    piece = {offset_, address_, count};
    offset_ += count;
    left_ -= count;
    address_ = (address_ + static_cast<uint32_t>(count)) & mask_;
    return true;
  }

 private:
  uint32_t address_;
  int64_t left_;
  uint32_t mask_;
  int64_t offset_ = 0;
};

}  // namespace talveros
