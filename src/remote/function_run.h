// Running the function the FENK has selected: "N", "N", then "X", whose reply comes only when the
// function has finished; on anything but success the error report is fetched and reported.
#pragma once

#include <string_view>

#include "app/param_block.h"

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
// The message of an outcome; empty for CHIP_FAILED (the menu reports it) and UNKNOWN.
std::string_view run_outcome_message(RunOutcome outcome);

// Runs the function. Success: remote_notice -1 when it held 0, and next_menu MENU_REMOTE after
// the automatic identification, MENU_SUM_RESULT otherwise. A chip failure: remote_notice 1.
// Other failures: their message. A time-out (or ESC while the FENK is busy): LINE_BREAK.
void function_run(ParamBlock& p);

}  // namespace talveros
