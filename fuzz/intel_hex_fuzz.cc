/*
 * Feeds the input to the Intel HEX loader and aborts unless it ends in a final state that
 * load_state repeats and that has a message.
 */
#include <cstdlib>

#include "formats/intel_hex_reader.h"
#include "formats/load_state.h"
#include "fuzz_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  PcBuffer& buffer = fuzz_buffer();
  uint32_t offset = take_offset(data, size);
  MemorySource in(data, size);
  int16_t state = load_intel_hex(in, buffer, static_cast<int32_t>(offset >> 20) & 0x1FFFF, static_cast<int32_t>(offset));
  if (state == LOAD_GO || state != load_state || load_message(state).empty()) std::abort();
  return 0;
}
