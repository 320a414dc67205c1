// Loads Intel-Hex records into the PC buffer, without any screen: the menu reports the outcome.
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

// Reads records until an end record or an error and leaves the verdict in load_state (also
// returned). Each data byte goes to (offset + segment base + record address) modulo 100000H;
// nothing is stored at or above buffer_size (nor beyond the buffer itself). Types 02 and 04 set
// the base, 03 and 05 are checked and skipped. Bytes stored before an error stay.
int16_t load_intel_hex(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, int32_t offset,
                       const Progress& progress = {});

}  // namespace talveros
