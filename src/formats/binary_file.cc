/*
 * Copies raw bytes between a stream and an address range of the PC buffer, both ends included,
 * after cutting the range to the buffer.
 */
#include "formats/binary_file.h"

#include <algorithm>

namespace talveros {

BinaryLoad load_binary(ByteSource& in, PcBuffer& buffer, int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  // The range is tested before each read, so an empty range writes nothing. With room for 10
  // bytes, a 10-byte file gives DONE and an 11-byte file BUFFER_FULL.
  for (int32_t address = first;; ++address) {
    if (address > last) {
      in.get();  // one more byte tells whether the file had more data
      break;
    }
    int c = in.get();
    if (c == END_OF_STREAM) break;
    buffer.write(address, static_cast<uint8_t>(c));
  }
  // Asked before at_end(), so that a read error is reported as such.
  if (in.failed()) return BinaryLoad::FILE_ERROR;
  return in.at_end() ? BinaryLoad::DONE : BinaryLoad::BUFFER_FULL;
}

bool write_binary_bytes(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  const uint8_t* bytes = buffer.data();
  for (int32_t address = first; address <= last && !out.failed(); ++address) out.put(bytes[address]);
  return out.flush();
}

}  // namespace talveros
