// The PC buffer the fuzz targets load into: allocated once, 64 KiB, so that addresses from the
// input often land inside it and as often beyond it.
#pragma once

#include <cstring>

#include "model/pc_buffer.h"

namespace talveros {

inline PcBuffer& fuzz_buffer() {
  static PcBuffer buffer;
  if (buffer.size() == 0) buffer.allocate(0x10000);
  return buffer;
}

// The first input bytes choose an offset, so the wrap arithmetic is exercised as well.
inline uint32_t take_offset(const uint8_t*& data, size_t& size) {
  uint32_t offset = 0;
  if (size >= 4) {
    std::memcpy(&offset, data, 4);
    data += 4;
    size -= 4;
  }
  return offset;
}

}  // namespace talveros
