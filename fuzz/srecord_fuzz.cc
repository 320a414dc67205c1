/*
 * Feeds the input to the S-record loader, with offsets of 20, 24 and 32 bits cut from one word,
 * and aborts on an unfinished or unexplained state.
 */
#include <cstdlib>

#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "fuzz_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  PcBuffer& buffer = fuzz_buffer();
  uint32_t offset = take_offset(data, size);
  MemorySource in(data, size);
  SrecordOffsets offsets{offset & 0xFFFFF, offset & 0xFFFFFF, offset};
  int16_t state = load_srecord(in, buffer, buffer.size(), offsets);
  if (state == LOAD_GO || state != load_state || load_message(state).empty()) std::abort();
  return 0;
}
