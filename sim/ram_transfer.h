// The FENK's side of a buffer transfer, started by "X" after an accepted input or output line:
// storing the records the PC sends into the RAM, or sending a RAM range as records followed by
// '*'. The START/STOP key breaks either off with a '!'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ram_records.h"

namespace fenk {

class RamTransfer {
 public:
  explicit RamTransfer(Ram& ram) : ram_(ram) {}

  // "X" after "I1,1,...": the records that follow go into the RAM.
  void start_receive();
  // "X" after "O1,...": first..last go out, addressed from pc_start on.
  void start_send(uint32_t first, uint32_t last, uint32_t pc_start);

  // A byte from the PC while a transfer may be running. False when the byte is not the
  // transfer's: the caller takes it as part of a command.
  bool take(uint8_t byte, std::string& out);
  // Appends the next records of a send, about budget characters; nothing when none is running.
  void produce(std::string& out, size_t budget);
  bool sending() const { return encoder_ != nullptr; }
  bool receiving() const { return decoder_ != nullptr; }

  // The START/STOP key: a running transfer ends with '!' at the next record boundary; pressed
  // while none runs, it breaks off the next one after its second record.
  void press_start_stop() { start_stop_ = true; }
  // The driver broke off a running send itself (its '!' goes out in place of what it still
  // held): the send ends here and the key press is used up.
  void release_start_stop();

  // Records stored by the last receive; whether it ended with the end record.
  uint64_t stored() const { return stored_; }
  bool completed() const { return completed_; }

 private:
  void break_off(std::string& out);

  Ram& ram_;
  std::unique_ptr<RecordDecoder> decoder_;
  std::unique_ptr<RecordEncoder> encoder_;
  // After a break-off the rest of the PC's records is dropped until a byte outside a record
  // begins the next command.
  bool discarding_ = false;
  bool in_discarded_record_ = false;
  bool start_stop_ = false;
  int records_ = 0;
  uint64_t stored_ = 0;
  bool completed_ = false;
};

}  // namespace fenk
