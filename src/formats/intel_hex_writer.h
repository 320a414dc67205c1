// Writes a range of the PC buffer as Intel-Hex records, without any screen.
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

// Writes the bytes first..last (inclusive, clipped to the buffer) from file address offset
// (20 bits) on: data records of at most 16 bytes that end at 16-byte file-address boundaries, a
// type 02 record whenever the 64 KiB segment changes (also on the wrap from FFFFFH to 00000H),
// then the end record. Progress gets the buffer address of the next byte every 16 records.
// Returns false when the sink failed; the end record is then not written.
bool write_intel_hex_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last,
                             int32_t offset, const Progress& progress = {});

}  // namespace talveros
