#include "remote/remote_session.h"

#include "model/app_state.h"
#include "protocol/commands.h"
#include "remote/chip_lists.h"
#include "remote/status_query.h"
#include "serial/command_exchange.h"

namespace talveros {
namespace {

// A step of a dialogue runs only while the link is sound; a list reader's end mark counts as sound.
bool link_ok() {
  if (line_state == LINE_END) line_state = LINE_OK;
  return line_state == LINE_OK;
}

void short_command(ParamBlock& p, const char* text) {
  if (!link_ok()) return;
  set_field_text(p.command_line, text);
  exchange_short(p);
}

// "R1,A,0,0", "O", then "X" without a reply: the list output follows at once.
void start_list_output(ParamBlock& p) {
  short_command(p, CMD_ROUTE_LIST_TO_PC);
  short_command(p, CMD_OUTPUT);
  if (!link_ok()) return;
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
}

bool load_chip_list(ParamBlock& p) {
  short_command(p, CMD_LIST_SELECT);
  start_list_output(p);
  if (!link_ok()) return false;
  read_chip_list(p);
  return line_state == LINE_END;
}

bool load_user_list(ParamBlock& p) {
  short_command(p, CMD_USER_LIST);
  start_list_output(p);
  if (!link_ok()) return false;
  read_user_list(p);
  if (line_state != LINE_END) return false;
  short_command(p, CMD_LIST_SELECT);
  return link_ok();
}

// Anything short of a time-out (a list without its end mark) is reported like one.
bool give_up() {
  line_state = LINE_BREAK;
  return false;
}

}  // namespace

bool remote_lists_pending() { return remote_ready == 0; }

bool enter_remote_control(ParamBlock& p) {
  line_state = LINE_OK;
  bool first = remote_ready == 0;
  if (first && !load_chip_list(p)) return give_up();
  if ((first || remote_notice == -3) && !load_user_list(p)) return give_up();
  remote_ready = 1;
  if (!link_ok()) return give_up();
  status_query(p, FN_COPY);
  short_command(p, CMD_DEVICE_PARAMS);
  short_command(p, CMD_EXECUTE);
  return link_ok() || give_up();
}

}  // namespace talveros
