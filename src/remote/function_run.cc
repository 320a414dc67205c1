/*
 * Shows the waiting text, has run_selected_function() do the exchange and turns its result into a
 * notice, the next menu or a message.
 */
#include "remote/function_run.h"

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

namespace talveros {

void function_run(ParamBlock& p) {
  show_cursor();
  hide_cursor();
  show_message("Bitte warten... Funktion wird ausgefuert !");
  FunctionRun run = run_selected_function(p, show_cursor);
  // No closing "N" here, since the link no longer stands.
  if (!run.link_stands) return;
  if (run.completed) {
    if (remote_notice == 0) remote_notice = -1;
    next_menu = current_menu == MENU_TYPE_ALL ? MENU_REMOTE : MENU_SUM_RESULT;
    return;
  }
  if (run.outcome == RunOutcome::CHIP_FAILED) {
    remote_notice = 1;
  } else {
    hide_cursor();
    show_message(run_outcome_message(run.outcome));
  }
  close_failed_run(p);
}

}  // namespace talveros
