// What fenk-sim reports on its standard output, as the end-to-end tests read it.
#pragma once

#include <chrono>
#include <string>

#include "testing/pty_session.h"

namespace talveros::testing {

// fenk-sim's line at the end of a transfer into its RAM, "RAM empfangen: N Bytes", with
// " (abgebrochen)" after it when the transfer broke off: waited for at most wait and returned
// whole; empty when none came.
std::string wait_for_ram_report(PtySession& sim, std::chrono::milliseconds wait);
// The N of such a line.
unsigned long ram_report_bytes(const std::string& report);

}  // namespace talveros::testing
