// The exchanges of a device function run, without the screen: "N", "N", then "X", whose reply
// comes only when the function has finished; on anything but success the error report, the
// closing "N" and, for a failure on the chip, the error details. The function menus and the runs
// without the screen both go through these, so the FENK sees the same commands from either.
#pragma once

#include <string_view>

#include "model/param_block.h"

namespace talveros {

enum class RunOutcome {
  ADDRESSES_REFUSED,  // 'W'
  CHIP_FAILED,        // '!' at index 20; the kind letter is at index 14
  NOT_INSERTED,       // 'N'
  REVERSED,           // 'D'
  NO_IDENTIFIER,      // 'S'
  IDENTIFICATION_OFF, // 'A'
  NO_ADAPTER,         // 'M'
  UNKNOWN,
};

// The error report in response (read up to its mark), tested in the FENK's order.
RunOutcome classify_error_report(const char* response);
// The message of an outcome; empty for CHIP_FAILED (the caller reports it) and UNKNOWN.
std::string_view run_outcome_message(RunOutcome outcome);

struct FunctionRun {
  bool link_stands = false;  // false: a time-out, a lost port, or the wait given up (LINE_BREAK)
  bool completed = false;    // the FENK answered '*'
  RunOutcome outcome = RunOutcome::UNKNOWN;  // when not completed: the error report's verdict
};

// Runs the function the FENK has selected, up to the error report of an unsuccessful run.
// after_execute (may be null) runs once the wait for the end of the function is over, answered
// or not.
FunctionRun run_selected_function(ParamBlock& p, void (*after_execute)() = nullptr);
// The short "N" that closes an unsuccessful run. False on a time-out.
bool close_failed_run(ParamBlock& p);
// The data and addresses of a failure on the chip into response (protocol/replies.h,
// ErrorDetailsReply). False on a time-out.
bool fetch_error_details(ParamBlock& p);

}  // namespace talveros
