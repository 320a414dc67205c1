/*
 * Loads the input as a binary file into the shared buffer, at a range chosen by its first four
 * bytes.
 */
#include <cstdlib>

#include "formats/binary_file.h"
#include "fuzz_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  PcBuffer& buffer = fuzz_buffer();
  uint32_t range = take_offset(data, size);
  int32_t first = static_cast<int32_t>(range & 0x1FFFF) - 0x100;  // also below and beyond the buffer
  // The shift leaves 0 to 4095, so the range holds 1 to 4096 bytes.
  int32_t last = first + static_cast<int32_t>(range >> 20);
  MemorySource in(data, size);
  BinaryLoad result = load_binary(in, buffer, first, last);
  if (result == BinaryLoad::FILE_ERROR) std::abort();  // memory cannot fail
  return 0;
}
