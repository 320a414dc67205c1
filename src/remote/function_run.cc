/*
 * Carries one function run through its exchange with the FENK and turns the result into a message,
 * a notice or the next menu. function_run sends the steps in a fixed order and returns at once
 * when a wait it depends on fails; only after an unsuccessful status does it read the error
 * report, which classify_error_report reduces to one outcome.
 */
#include "remote/function_run.h"

#include "app/app_state.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/remote_link.h"
#include "remote/commands.h"
#include "remote/replies.h"

namespace talveros {

RunOutcome classify_error_report(const char* response) {
  ErrorReport report(response);
  // Must come before the '!' test: a report with both 'W' and '!' counts as refused addresses.
  if (report.kind() == 'W') return RunOutcome::ADDRESSES_REFUSED;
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

void function_run(ParamBlock& p) {
  show_cursor();
  hide_cursor();
  show_message("Bitte warten... Funktion wird ausgefuert !");
  // A time-out of the first "N" does not count: the FENK may still have been busy with the line.
  remote_until_mark(p, CMD_NEXT);
  if (!remote_until_mark(p, CMD_NEXT)) return;
  bool answered = remote_short_wait(p, CMD_EXECUTE);
  show_cursor();
  // The cursor is already visible again at this point, so a broken wait does not leave it hidden.
  if (!answered) return;
  if (reply_status(p) == STATUS_COMPLETED) {
    // A notice that is already set is kept.
    if (remote_notice == 0) remote_notice = -1;
    next_menu = current_menu == MENU_TYPE_ALL ? MENU_REMOTE : MENU_SUM_RESULT;
    return;
  }
  if (!remote_until_mark(p, CMD_NEXT)) return;
  RunOutcome outcome = classify_error_report(p.response);
  if (outcome == RunOutcome::CHIP_FAILED) {
    remote_notice = 1;
  } else {
    hide_cursor();
    show_message(run_outcome_message(outcome));
  }
  // Sent after both kinds of failure, once the report has been evaluated; p.response is not needed
  // any more.
  remote_short(p, CMD_NEXT);
}

}  // namespace talveros
