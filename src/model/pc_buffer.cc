/*
 * Allocates the PC buffer in steps of 64 KB and clips record addresses and fills to it.
 */
#include "model/pc_buffer.h"

#include <algorithm>
#include <cstdlib>

#include "model/app_state.h"

namespace talveros {

// The block comes from calloc, so it must go back through free, not delete[].
void PcBuffer::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

int32_t PcBuffer::allocate(int32_t max_size) {
  for (int32_t size = 0x80000; size > 0; size -= 0x10000) {
    if (size > max_size) continue;
    if (auto* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1))) {
      bytes_.reset(p);
      size_ = size;
      return size;
    }
  }
  bytes_.reset();
  size_ = 0;
  return 0;
}

void clamp_to_buffer(ParamBlock& p, int32_t buffer_size) {
  if (p.buf_end >= buffer_size) p.buf_end = buffer_size - 1;
  if (p.edit_top >= buffer_size) p.edit_top = buffer_size - 0x100;
  if (p.edit_cursor >= buffer_size) p.edit_cursor = buffer_size - 0x100;
  // Comes after the upper limits, because a buffer_size of 0 sets buf_end to -1 above; buf_start
  // is compared only with the final buf_end.
  if (p.buf_end < 0) p.buf_end = 0;
  if (p.buf_start < 0 || p.buf_start > p.buf_end) p.buf_start = 0;
  if (p.edit_top < 0) p.edit_top = 0;
  if (p.edit_cursor < 0) p.edit_cursor = 0;
}

void fill_buffer(PcBuffer& buffer, int32_t first, int32_t last, uint8_t value) {
  int32_t from = std::max<int32_t>(first, 0);
  // Without a block this is at most -1, so the range is empty.
  int32_t to = std::min<int32_t>(last, buffer.size() - 1);
  if (from <= to) std::fill(buffer.data() + from, buffer.data() + to + 1, value);
}

}  // namespace talveros
