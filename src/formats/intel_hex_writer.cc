/*
 * Writes a buffer range as data records, with segment records where the plan asks for them, and
 * closes with the end record. Each pass builds its lines in one local text and writes them in a
 * single call.
 */
#include "formats/intel_hex_writer.h"

#include <algorithm>
#include <string_view>

#include "formats/intel_hex_records.h"

namespace talveros {

bool write_intel_hex_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last,
                             int32_t offset, const Progress& progress) {
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  // The offset is the load address of the first byte, whatever its place in the buffer. With last
  // below first the count is 0 or less and only the end record is written.
  IntelHexPlan plan(static_cast<uint32_t>(offset), int64_t{last} - first + 1);
  ProgressCounter counter(progress);
  const uint8_t* bytes = buffer.data() + first;
  // A segment record, a data record of 16 bytes, their line ends.
  char text[INTEL_HEX_SEGMENT_RECORD_LENGTH + intel_hex_record_length(16) + 2 * RECORD_LINE_END.size()];

  IntelHexPiece piece;
  while (!out.failed() && plan.next(piece)) {
    char* p = text;
    if (piece.new_segment) {
      p += encode_intel_hex_segment(p, piece.segment);
      p = std::copy(RECORD_LINE_END.begin(), RECORD_LINE_END.end(), p);
    }
    p += encode_intel_hex_record(p, INTEL_HEX_DATA, static_cast<uint16_t>(piece.address), bytes + piece.offset,
                                 static_cast<size_t>(piece.count));
    p = std::copy(RECORD_LINE_END.begin(), RECORD_LINE_END.end(), p);
    out.write(std::string_view(text, static_cast<size_t>(p - text)));
    counter.record(static_cast<uint32_t>(first + piece.offset + piece.count));
  }
  // Flushed first, so that after a failed write no end record follows.
  if (!out.flush()) return false;
  out.write(INTEL_HEX_END_RECORD);
  out.write(RECORD_LINE_END);
  return out.flush();
}

}  // namespace talveros
