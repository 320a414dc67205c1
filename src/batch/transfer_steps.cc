// send and receive: the transfer menu's exchanges and transfers for the working range and the
// FENK RAM from --ram on, with the menu's texts.
#include <chrono>
#include <cstdio>
#include <string>

#include "batch/batch_session.h"
#include "model/app_state.h"
#include "platform/stop_request.h"
#include "serial/transfer_receive.h"
#include "serial/transfer_send.h"
#include "serial/uart.h"
#include "transfer/transfer_start.h"

namespace talveros {
namespace {

// The last address itself, not one past it, so the range checks compare inclusive ends with '>'.
constexpr int32_t FENK_ADDRESS_END = 0xFFFFF;

// The progress of a transfer: the buffer address, how far through the range, and the time left
// at the pace so far.
Progress transfer_progress(BatchSession& s, const char* step, int32_t first, int32_t last) {
  // The clock starts when the callback is built. Both callers build it after the start exchange,
  // so that time does not distort the pace.
  auto started = std::chrono::steady_clock::now();
  return [&s, step, first, last, started](uint32_t address) {
    // Both ends belong to the range, hence the 1. For 00000 - 00FFF the total is 4096; at address
    // 00400, 1024 are done, which is 25 %, and after 2 s the time left is 2 * 3072 / 1024 = 6 s.
    double total = static_cast<double>(last - first) + 1;
    // Signed 64-bit arithmetic turns an address below the range into a negative number, which is
    // then set to 0, instead of a huge unsigned one.
    double done = static_cast<double>(static_cast<int64_t>(address) - first);
    if (done < 0) done = 0;
    if (done > total) done = total;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char text[96];
    int percent = static_cast<int>(100 * done / total);
    // With nothing done yet there is no pace to reckon from, and the division would be by zero.
    if (done > 0) {
      std::snprintf(text, sizeof text, "%s  %3d %%  noch %.0f s", hex5(address).c_str(), percent,
                    seconds * (total - done) / done);
    } else {
      std::snprintf(text, sizeof text, "%s  %3d %%", hex5(address).c_str(), percent);
    }
    s.report.progress(step, text);
  };
}

// The transfer menu as the user enters it: its route to the FENK's port 2 is sent on entry.
bool enter_transfer_menu(BatchSession& s) {
  // The two menus exclude each other: clearing this flag makes the next chip step enter remote
  // control anew with its exchanges.
  s.in_remote_control = false;
  if (s.in_transfer_menu) return true;
  line_state = LINE_OK;
  if (!route_to_transfer(s.p)) return false;
  s.in_transfer_menu = true;
  return true;
}

// Without --ram both directions fall back on the send side's FENK address, so a receive reads from
// where a send would have written.
int32_t ram_start(const BatchSession& s) { return s.plan.ram ? *s.plan.ram : static_cast<int32_t>(s.p.xfer_dev_start); }

StepResult send(BatchSession& s) {
  ParamBlock& p = s.p;
  // The range goes into the parameter block first, because the check and the transfer work from
  // there. Both range checks come before the menu is entered, so a refused range causes no
  // exchange with the FENK.
  p.xfer_send_start = p.buf_start;
  p.xfer_send_end = p.buf_end;
  p.xfer_dev_start = ram_start(s);
  if (!send_range_in_buffer(p)) return {BATCH_USAGE, "Sendebereich liegt ausserhalb des PC-Puffers !"};
  // Adds the distance between the ends, not the length: 16 bytes from FFFF0 end at FFFFF and pass,
  // 17 would end at 100000 and are refused. The sum is 64 bits wide so that it cannot overflow.
  if (static_cast<int64_t>(p.xfer_dev_start) + (p.buf_end - p.buf_start) > FENK_ADDRESS_END)
    return {BATCH_USAGE, "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu FENK-RAM-Ueberlauf !"};
  if (!enter_transfer_menu(s)) return link_broken();
  switch (start_send_to_fenk(p)) {
    case TransferStart::LINE_REFUSED:
      return {BATCH_USAGE, "FENK-RAM-Startadresse groesser als FENK-RAM-Ausbau !"};
    case TransferStart::LINE_BROKEN: return link_broken();
    case TransferStart::STARTED: break;
  }
  SendOutcome outcome = transfer_send(p, transfer_progress(s, "send", p.buf_start, p.buf_end), stop_key_watch());
  s.report.finish_progress();
  std::string range = " (" + hex5(p.buf_start) + " - " + hex5(p.buf_end) + " -> FENK-RAM " + hex5(p.xfer_dev_start) + ")";
  switch (outcome) {
    case SendOutcome::DONE: return {BATCH_OK, "Senden beendet." + range};
    case SendOutcome::STOPPED:
      // Nobody presses a key here: a stop request, or the FENK took no more (no CTS). Either way
      // the end record went out, so the FENK is not left inside a record.
      if (stop_requested()) return {stop_requested(), "Senden abgebrochen."};
      return {BATCH_LINK_FAILED, "Senden abgebrochen (kein CTS vom FENK)." + range};
    case SendOutcome::INTERRUPTED: return {BATCH_LINK_FAILED, "Senden abgebrochen, (FENK-Interrupt oder -Fehler) !"};
    case SendOutcome::LINE_BROKEN: break;
  }
  return link_broken();
}

StepResult receive(BatchSession& s) {
  ParamBlock& p = s.p;
  p.xfer_recv_dev_start = ram_start(s);
  // The FENK range gets the length of the working range: with 00100 - 001FF and a start of 02000
  // it ends at 020FF.
  p.xfer_recv_dev_end = p.xfer_recv_dev_start + (p.buf_end - p.buf_start);
  p.xfer_recv_buf_start = p.buf_start;
  if (p.xfer_recv_dev_end > FENK_ADDRESS_END)
    return {BATCH_USAGE, "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu FENK-RAM-Ueberlauf !"};
  if (!receive_range_in_buffer(p)) return {BATCH_USAGE, "Empfangsbereich liegt ausserhalb des PC-Puffers !"};
  if (!enter_transfer_menu(s)) return link_broken();
  switch (start_receive_from_fenk(p)) {
    case TransferStart::LINE_REFUSED:
      return {BATCH_USAGE, "FENK-RAM-Adresse(n) groesser als FENK-RAM-Ausbau !"};
    case TransferStart::LINE_BROKEN: return link_broken();
    case TransferStart::STARTED: break;
  }
  ReceiveOutcome outcome = transfer_receive(p, transfer_progress(s, "receive", p.buf_start, p.buf_end), stop_key_watch());
  s.report.finish_progress();
  std::string range = " (FENK-RAM " + hex5(p.xfer_recv_dev_start) + " - " + hex5(p.xfer_recv_dev_end) + " -> " +
                      hex5(p.buf_start) + ")";
  switch (outcome.end) {
    // A complete transfer can still fail the step. When both errors are present, the checksum
    // error is the one reported.
    case ReceiveEnd::COMPLETE:
      if (outcome.sum_error) return {BATCH_LINK_FAILED, "Pruefsummenfehler !" + range};
      if (outcome.beyond_buffer) return {BATCH_LINK_FAILED, "Empfangsadresse groesser als Puffer !" + range};
      return {BATCH_OK, "Empfang beendet." + range};
    case ReceiveEnd::DEVICE_ABORT:
    case ReceiveEnd::BAD_DATA: return {BATCH_LINK_FAILED, "Empfang abgebrochen (FENK-Interrupt) !"};
    // Without a stop request this end is reported as a broken link.
    case ReceiveEnd::KEY:
      if (stop_requested()) return {stop_requested(), "Empfang abgebrochen."};
      break;
    case ReceiveEnd::LINE_BROKEN: break;
  }
  return link_broken();
}

}  // namespace

// Shared with the chip steps. A stop request goes first and its value becomes the exit code, so a
// wait given up on request is not reported as a link failure.
StepResult link_broken() {
  if (stop_requested()) return {stop_requested(), "Abgebrochen."};
  std::string detail = take_line_break_detail();
  return {BATCH_LINK_FAILED, "REMOTE CONTROL unterbrochen !" + (detail.empty() ? std::string() : "  " + detail)};
}

// Any kind other than SEND is run as a receive, so the caller must pass only these two.
StepResult run_transfer_step(BatchSession& s, const BatchStep& step) {
  return step.kind == StepKind::SEND ? send(s) : receive(s);
}

}  // namespace talveros
