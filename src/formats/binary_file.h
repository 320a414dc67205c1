// Raw bytes between a stream and the working range of the PC buffer, without any screen.
#pragma once

#include <cstdint>

#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros {

enum class BinaryLoad { DONE, BUFFER_FULL, FILE_ERROR };

// Byte i of the input goes to first + i, up to last (inclusive, clipped to the buffer). DONE when
// the input ended within the range or exactly with it, BUFFER_FULL when it had more bytes.
BinaryLoad load_binary(ByteSource& in, PcBuffer& buffer, int32_t first, int32_t last);

// Writes the bytes first..last; false when the sink failed.
bool write_binary_bytes(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last);

}  // namespace talveros
