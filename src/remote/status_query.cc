/*
 * Asks the FENK for its status or checksum and paints what the reply left in the response buffer.
 * Both reads share that buffer, so paint before the next read.
 */
#include "remote/status_query.h"

#include <string_view>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/device_text.h"
#include "remote/remote_link.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"

namespace talveros {

void status_query(ParamBlock& p, char letter) {
  if (!remote_short(p, std::string_view(&letter, 1))) return;
  if (!remote_memory_read(p, CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END)) return;
  // Read last, because this short reply overwrites only the first indices and leaves the chip name
  // at 34 intact.
  remote_memory_read(p, CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END);
}

void paint_chip_status(const ParamBlock& p) {
  StatusBlockReply status(p);
  set_bold();
  goto_xy(22, 23);
  console().put(device_text(status.chip_name()));
  goto_xy(22, 24);
  console().put(device_text(status.chip_start()));
  console().put(" - ");
  console().put(device_text(status.chip_end()));
  set_normal();
  console().flush();
}

void fetch_checksum(ParamBlock& p) { remote_memory_read(p, CMD_READ_CHECKSUM, CHECKSUM_WINDOW_END); }

void show_checksum(const ParamBlock& p) {
  // Both labels are 17 characters long, so the sum at column 22 follows either one after two
  // blanks.
  show_message(remote_notice == 2 ? "Additive  Summe =" : "Zyklische Summe =");
  set_bold();
  goto_xy(22, MESSAGE_ROW);
  console().put(device_text(checksum_digits(p)));
  set_normal();
  console().flush();
}

}  // namespace talveros
