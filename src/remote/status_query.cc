#include "remote/status_query.h"

#include <string_view>

#include "app/app_state.h"
#include "app/screen.h"
#include "remote/commands.h"
#include "remote/device_text.h"
#include "remote/remote_link.h"
#include "serial/command_exchange.h"

namespace talveros {

void put_device_text(const ParamBlock& p, int from, int len) {
  if (from < 0 || from >= RESPONSE_SIZE || len <= 0) return;
  if (len > RESPONSE_SIZE - from) len = RESPONSE_SIZE - from;
  console().put(device_text(std::string_view(p.response + from, static_cast<size_t>(len))));
}

void status_query(ParamBlock& p, char letter) {
  if (!remote_short(p, std::string_view(&letter, 1))) return;
  if (!remote_memory_read(p, CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END)) return;
  remote_memory_read(p, CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END);
}

void paint_chip_status(const ParamBlock& p) {
  set_bold();
  goto_xy(22, 23);
  put_device_text(p, STATUS_CHIP_NAME, STATUS_CHIP_NAME_LEN);
  goto_xy(22, 24);
  put_device_text(p, STATUS_CHIP_START, HEX_ADDRESS_LEN);
  console().put(" - ");
  put_device_text(p, STATUS_CHIP_END, HEX_ADDRESS_LEN);
  set_normal();
  console().flush();
}

void fetch_checksum(ParamBlock& p) { remote_memory_read(p, CMD_READ_CHECKSUM, CHECKSUM_WINDOW_END); }

void show_checksum(const ParamBlock& p) {
  show_message(remote_notice == 2 ? "Additive  Summe =" : "Zyklische Summe =");
  set_bold();
  goto_xy(22, MESSAGE_ROW);
  put_device_text(p, 2, 4);
  set_normal();
  console().flush();
}

}  // namespace talveros
