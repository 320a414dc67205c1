// Writes a range of the PC buffer as Motorola S1, S2 or S3 records, without any screen.
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

// kind 1, 2 or 3: S1 (16-bit address field, end record S9), S2 (24-bit, S8) or S3 (32-bit, S7).
// The bytes first..last (clipped to the buffer) get file addresses from first_address on; records
// end at 16-byte file-address boundaries; the address field shows the file address cut to its
// width. Returns false when the sink failed; the end record is then not written.
bool write_srecord_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last, int kind,
                           uint32_t first_address, const Progress& progress = {});

}  // namespace talveros
