#include "remote/remote_link.h"

#include <cstring>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"

namespace talveros {
namespace {

void set_command(ParamBlock& p, std::string_view command) { set_field_text(p.command_line, command); }

bool link_stands() { return line_state != LINE_BREAK; }

}  // namespace

bool remote_short(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  exchange_short(p);
  return link_stands();
}

bool remote_memory_read(ParamBlock& p, std::string_view command, int last) {
  set_command(p, command);
  p.response_from = 0;
  p.response_to = static_cast<int16_t>(last);
  p.response[last] = 0;
  exchange_command(p);
  return link_stands();
}

bool remote_read_device_params(ParamBlock& p) {
  set_command(p, CMD_READ_DEVICE_PARAMS);
  send_command(p);
  if (!link_stands()) return false;
  p.response_from = 0;
  p.response_to = DEVICE_PARAMS_WINDOW_END;
  receive_reply(p);
  return link_stands();
}

bool remote_send_line(ParamBlock& p) {
  send_param_line(p);
  if (line_state == LINE_FAULT) show_message(ADDRESS_REFUSED_TEXT);
  return link_stands();
}

bool remote_until_mark(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  send_command(p);
  if (!link_stands()) return false;
  // A report shorter than the last one must not be read together with the rest of that one.
  std::memset(p.response, 0, sizeof p.response);
  receive_until_mark(p);
  return link_stands();
}

// The waits for a finished function give up on ESC (the FENK never answering counts as an
// interrupted connection); other keys pressed meanwhile are dropped.
bool remote_short_wait(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  exchange_short_wait(p);
  return link_stands();
}

}  // namespace talveros
