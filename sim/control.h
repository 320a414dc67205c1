// The commands that change the simulated situation while fenk-sim runs (from its standard input
// or its control FIFO), one per line:
//   chip in | chip out          a chip in the socket or none
//   chip blank | chip programmed  the socket's chip erased or holding data
//   chip reversed | chip upright
//   fail <W|N|D|S|A|M>          the next function run fails with this report
//   fail chip <L|H|T|R|A|S|->   the next function run fails on the chip with this kind
//   startstop                   the START/STOP key: breaks off a running function or a transfer
//                               from the FENK
//   socket <TYPE>               the socket's chip identifies as this type (automatic identification)
//   hang on | hang off          function runs never finish ("X" gets no answer)
//   silent on | silent off      stop answering / answer again
//   cts on | cts off [MS]       the FENK's CTS: while off it takes nothing (fenk-sim stops reading
//                               its pty, so the PC's output backs up; in-process the port's CTS
//                               reads low; with --modem-lines the PC's CTS line drops); with MS
//                               it comes back on by itself after that many milliseconds
//   cts off record              (fenk-sim only) CTS drops for good inside the next Intel-hex
//                               record the PC sends, a few characters after its ':' 
//   late <ms>                   the answer to the next command goes out ms late (past the PC's
//                               time limit of 2000 ms: a late answer the PC must throw away)
//   list-end star|lf|crlf       what follows the end mark '*' of the list outputs from now on
//   unplug | plug               (fenk-sim only) the device disappears / comes back
//   ram save FILE               the whole RAM into FILE (to compare with what was sent)
//   quit
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "fenk_core.h"

namespace fenk {

enum class ControlResult { DONE, UNKNOWN, START_STOP, UNPLUG, PLUG, QUIT };

// Applies one control line to the core; what the driver must do itself comes back as the result.
ControlResult apply_control(FenkCore& core, const std::string& line);
// How "cts off MS" and "cts off record" drop CTS; the driver carries it out.
struct CtsDrop {
  std::optional<std::chrono::milliseconds> lasting;  // back on by itself after this
  bool in_next_record = false;                       // not yet: inside the next record
};
std::optional<CtsDrop> cts_drop(const std::string& line);

}  // namespace fenk
