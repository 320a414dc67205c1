// The FENK RAM side of the buffer transfer, without the line: a decoder that stores the
// Intel-hex records the PC sends, and an encoder that turns a RAM range into the records the PC
// receives. The simulator feeds the decoder byte by byte and sends the encoder's text as the line
// lets it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/intel_hex_records.h"

namespace fenk {

// The RAM fitted in the FENK, FFh where nothing was stored; addresses are 20 bits, the RAM may be
// smaller.
using Ram = std::vector<uint8_t>;

// Stores records as they arrive, each once its checksum is in. Anything outside a record (line
// ends, blanks) is skipped.
class RecordDecoder {
 public:
  enum class Status {
    MORE,    // go on feeding
    DONE,    // the end record has been read
    FAILED,  // a malformed or wrong record, or data beyond the RAM: the FENK breaks off
  };

  explicit RecordDecoder(Ram& ram) : ram_(ram) {}
  Status feed(uint8_t c);
  // Bytes stored and records completed so far.
  uint64_t stored() const { return stored_; }
  uint64_t records() const { return records_; }

 private:
  Status end_of_record();

  Ram& ram_;
  talveros::IntelHexDecoder decoder_;
  uint32_t base_ = 0;
  uint64_t stored_ = 0;
  uint64_t records_ = 0;
};

// The records of RAM first..last addressed from pc_start on, 16 bytes each (the first up to the
// next multiple of 16 of the PC address), a segment record first and before each record in a new
// 64 KiB segment (so no base the receiver holds from before counts), every record with CR LF, then the end record with CR LF. The device's '*' after it is
// the caller's.
class RecordEncoder {
 public:
  RecordEncoder(const Ram& ram, uint32_t first, uint32_t last, uint32_t pc_start);
  // Appends the next record (with a segment record in front where due); false when all is out.
  bool next(std::string& out);

 private:
  const Ram& ram_;
  uint32_t first_;
  int64_t left_;  // bytes not yet encoded
  talveros::IntelHexPlan plan_;
  bool done_ = false;
};

}  // namespace fenk
