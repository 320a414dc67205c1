/*
 * Runs a selected function as a chain of exchanges with the FENK, whose replies are read from p.
 * From the second "N" on, the first exchange that fails ends the chain with link_stands false.
 * After an unsuccessful run the caller goes on with close_failed_run() and then, for a chip
 * failure, fetch_error_details().
 */
#include "remote/function_steps.h"

#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/remote_link.h"

namespace talveros {

RunOutcome classify_error_report(const char* response) {
  ErrorReport report(response);
  if (report.kind() == 'W') return RunOutcome::ADDRESSES_REFUSED;
  // Tested before the letters, because a chip failure may come with one of them: 'N' with '!' is
  // CHIP_FAILED.
  if (report.chip_failed()) return RunOutcome::CHIP_FAILED;
  switch (report.kind()) {
    case 'N': return RunOutcome::NOT_INSERTED;
    case 'D': return RunOutcome::REVERSED;
    case 'S': return RunOutcome::NO_IDENTIFIER;
    case 'A': return RunOutcome::IDENTIFICATION_OFF;
    case 'M': return RunOutcome::NO_ADAPTER;
    default: return RunOutcome::UNKNOWN;
  }
}

std::string_view run_outcome_message(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::ADDRESSES_REFUSED: return "Falsche Adresseneingabe oder RAM-Pufferueberlauf !";
    case RunOutcome::NOT_INSERTED: return "Ist ein Schaltkreis im richtigen Sockel eingesetzt ?";
    case RunOutcome::REVERSED: return "Ist der Schaltkreis verkehrt eingesetzt ?";
    case RunOutcome::NO_IDENTIFIER: return "Silicon Identifier nicht lesbar !";
    case RunOutcome::IDENTIFICATION_OFF: return "Autom. Typidentifikation gesperrt !";
    case RunOutcome::NO_ADAPTER: return "Kein Schaltkreis (Adapter) im Sockel !";
    default: return "";
  }
}

FunctionRun run_selected_function(ParamBlock& p, void (*after_execute)()) {
  FunctionRun run;
  // A time-out of the first "N" does not count: the FENK may still have been busy with the line.
  remote_until_mark(p, CMD_NEXT);
  if (!remote_until_mark(p, CMD_NEXT)) return run;
  bool answered = remote_short_wait(p, CMD_EXECUTE);
  // Called before the answer is looked at, so a caller's cursor comes back even after a time-out.
  if (after_execute) after_execute();
  if (!answered) return run;
  if (reply_status(p) == STATUS_COMPLETED) {
    run.link_stands = true;
    run.completed = true;
    return run;
  }
  // This "N" brings the error report into p.response, so the status of "X" has to be read before
  // it.
  if (!remote_until_mark(p, CMD_NEXT)) return run;
  run.link_stands = true;
  run.outcome = classify_error_report(p.response);
  return run;
}

bool close_failed_run(ParamBlock& p) { return remote_short(p, CMD_NEXT); }

bool fetch_error_details(ParamBlock& p) {
  return remote_memory_read(p, CMD_READ_ERROR_DETAILS, ERROR_DETAILS_WINDOW_END);
}

}  // namespace talveros
