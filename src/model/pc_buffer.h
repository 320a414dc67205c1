// The PC buffer: one zero-filled block of buffer_size bytes, addresses 0 .. buffer_size - 1.
// Every access goes through read/write (or a range the caller has checked with contains), so no
// address from a file, a settings record or the device can reach outside the block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "model/param_block.h"

namespace talveros {

// Where the writes into the buffer went while a tally is handed in (a file load that reports
// what it stored).
struct StoreTally {
  int32_t lowest = -1;
  int32_t highest = -1;
  int64_t stores = 0;
  // count bytes (at least one) stored from first on.
  void note(int32_t first, int32_t count = 1) {
    if (lowest < 0 || first < lowest) lowest = first;
    if (first + count - 1 > highest) highest = first + count - 1;
    stores += count;
  }
};

class PcBuffer {
 public:
  int32_t size() const { return size_; }
  bool contains(int32_t address) const { return address >= 0 && address < size_; }
  uint8_t read(int32_t address) const { return contains(address) ? bytes_[address] : 0; }
  void write(int32_t address, uint8_t value) {
    if (!contains(address)) return;
    bytes_[address] = value;
    if (tally_) tally_->note(address);
  }
  // count bytes from data on, as far as they lie in the buffer.
  void write(int32_t address, const uint8_t* data, int32_t count) {
    int32_t from = std::max<int32_t>(address, 0);
    auto to = static_cast<int32_t>(std::min<int64_t>(int64_t{address} + count, size_));  // past the last byte
    if (from >= to) return;
    std::copy(data + (from - address), data + (to - address), bytes_.get() + from);
    if (tally_) tally_->note(from, to - from);
  }
  // nullptr: no tally.
  void tally_stores(StoreTally* tally) { tally_ = tally; }
  // Direct access for bulk operations over a range already checked with contains().
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

  // Tries 80000H, 70000H, ... 10000H bytes (none above max_size) and keeps the first that can be
  // had, zero-filled. Returns the size, 0 when nothing could be allocated.
  int32_t allocate(int32_t max_size = 0x80000);

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeDeleter> bytes_;
  int32_t size_ = 0;
  StoreTally* tally_ = nullptr;
};

// Brings a loaded record into line with the buffer: buf_end at most buffer_size - 1, edit_top and
// edit_cursor below buffer_size (else buffer_size - 100H); and, beyond that, a working range that
// a hand-made or foreign record left outside the buffer or the wrong way round: negative addresses
// become 0, and a start beyond the end becomes 0.
void clamp_to_buffer(ParamBlock& p, int32_t buffer_size);

// Fills first..last with value, clipped to the buffer.
void fill_buffer(PcBuffer& buffer, int32_t first, int32_t last, uint8_t value);

}  // namespace talveros
