/*
 * Turns one range of the buffer into record lines. Each piece from the cutter is built in a local
 * array, summed byte by byte while it is written as hex, and then handed to the sink. The loop
 * ends as soon as the sink has failed.
 */
#include "formats/srecord_writer.h"

#include <algorithm>
#include <string_view>

#include "formats/hex_pairs.h"
#include "formats/record_cut.h"

namespace talveros {

bool write_srecord_records(ByteSink& out, const PcBuffer& buffer, int32_t first, int32_t last, int kind,
                           uint32_t first_address, const Progress& progress) {
  kind = std::clamp(kind, 1, 3);
  const int address_bytes = kind + 1;
  first = std::max(first, 0);
  last = std::min(last, buffer.size() - 1);
  // The file address runs on over 32 bits; only the address field is cut to its width.
  RecordCut cut(first_address, int64_t{last} - first + 1, 0xFFFFFFFF);
  ProgressCounter counter(progress);
  const uint8_t* bytes = buffer.data() + first;
  // "S", the kind, count, address, 16 data bytes, checksum, line end.
  char text[2 + 2 * (1 + 4 + 16 + 1) + 2];

  RecordPiece piece;
  while (!out.failed() && cut.next(piece)) {
    RecordSum sum;
    char* p = text;
    auto put = [&](uint8_t byte) {
      sum.add(byte);
      p = put_hex_pair(p, byte);
    };
    *p++ = 'S';
    *p++ = static_cast<char>('0' + kind);
    // The count covers address, data and checksum: three bytes as S1 give 3 + 2 + 1 = 06. For 06
    // 00 00 01 02 03 the sum is 0C and the checksum its complement, F3.
    put(static_cast<uint8_t>(piece.count + address_bytes + 1));
    for (int shift = 8 * (address_bytes - 1); shift >= 0; shift -= 8) put(static_cast<uint8_t>(piece.address >> shift));
    for (int i = 0; i < piece.count; ++i) put(bytes[piece.offset + i]);
    p = put_hex_pair(p, sum.srecord_checksum());
    p = std::copy(RECORD_LINE_END.begin(), RECORD_LINE_END.end(), p);
    out.write(std::string_view(text, static_cast<size_t>(p - text)));
    counter.record(static_cast<uint32_t>(first + piece.offset + piece.count));
  }
  // A failure can stay unnoticed while records wait in the sink's block, so they are pushed out
  // before an end record could follow.
  if (!out.flush()) return false;
  static constexpr const char* END_RECORDS[] = {"S9030000FC", "S804000000FB", "S70500000000FA"};
  out.write(END_RECORDS[kind - 1]);
  out.write(RECORD_LINE_END);
  return out.flush();
}

}  // namespace talveros
