// Loads Motorola S-records (S1, S2 and S3, mixed freely) into the PC buffer, without any screen.
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

struct SrecordOffsets {
  uint32_t s1 = 0;  // added modulo 100000H
  uint32_t s2 = 0;  // added modulo 1000000H
  uint32_t s3 = 0;  // added with 32-bit wrap
};

// Reads records until S7, S8 or S9 or an error and leaves the verdict in load_state (also
// returned). Nothing is stored at or above buffer_size. S0 and S4 records are skipped; S5 and S6
// (record counts) are checked, and a file whose last record is a count matching the data records
// read is complete without an end record.
int16_t load_srecord(ByteSource& in, PcBuffer& buffer, int32_t buffer_size, const SrecordOffsets& offsets,
                     const Progress& progress = {});

}  // namespace talveros
