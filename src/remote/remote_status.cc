/*
 * Asks the FENK for the chip's state and paints it. The two halves meet in the response buffer, so
 * painting needs a query that ran to its end, with no later reply over the name and address
 * fields.
 */
#include "remote/remote_status.h"

#include <string>

#include "app/app_state.h"
#include "app/console.h"
#include "app/screen.h"
#include "remote/commands.h"
#include "remote/device_text.h"
#include "remote/remote_link.h"

namespace talveros {

void status_query(ParamBlock& p, char letter) {
  // The zero is needed because the string_view is built from a bare array and takes its length
  // from the terminator.
  const char command[2] = {letter, 0};
  if (!remote_short(p, command)) return;
  if (!remote_memory_read(p, CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END)) return;
  remote_memory_read(p, CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END);
}

void paint_chip_status(ParamBlock& p) {
  Console& c = console();
  auto field = [&](int at, int len) { return device_text(std::string_view(p.response + at, len)); };
  set_bold();
  goto_xy(22, 23);
  c.put(field(STATUS_CHIP_NAME, STATUS_CHIP_NAME_LEN));
  goto_xy(22, 24);
  c.put(field(STATUS_CHIP_START, HEX_ADDRESS_LEN));
  c.put(" - ");
  c.put(field(STATUS_CHIP_END, HEX_ADDRESS_LEN));
  set_normal();
  c.flush();
}

}  // namespace talveros
