/*
 * Opens a transfer in two steps: the address line is built in the ParamBlock and sent, and "X"
 * follows only if the FENK accepted it. The outcome of each step is read from the shared
 * line_state, which the next exchange overwrites, so it is tested at once. The range checks are
 * separate and are not called by the start functions; callers must run them first.
 */
#include "transfer/transfer_start.h"

#include <algorithm>
#include <cstdint>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "serial/command_exchange.h"
#include "serial/transfer_lines.h"
#include "serial/transfer_send.h"

namespace talveros {
namespace {

// send_param_line() gets only the ParamBlock, so the bounds must be stored there before the call.
void send_line(ParamBlock& p, int last) {
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(last);
  send_param_line(p);
}

// The command that starts the transfer set up by the line just sent. False when the link broke.
bool execute_transfer_command(ParamBlock& p) {
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
  return line_state != LINE_BREAK;
}

}  // namespace

bool route_to_transfer(ParamBlock& p) {
  set_field_text(p.command_line, CMD_ROUTE_TRANSFER);
  exchange_short(p);
  return line_state != LINE_BREAK;
}

TransferStart start_send_to_fenk(ParamBlock& p) {
  build_input_line(p, address_digits(p.xfer_dev_start));
  send_line(p, INPUT_LINE_LAST);
  // Tested before the general check below, which would report a broken link as a refused line.
  if (line_state == LINE_BREAK) return TransferStart::LINE_BROKEN;
  if (line_state != LINE_OK) return TransferStart::LINE_REFUSED;
  if (!execute_transfer_command(p)) return TransferStart::LINE_BROKEN;
  // Only a send pauses, since here the PC is the side that transmits next.
  transfer_start_pause();
  return TransferStart::STARTED;
}

TransferStart start_receive_from_fenk(ParamBlock& p) {
  build_output_line(p, address_digits(p.xfer_recv_dev_start), address_digits(p.xfer_recv_dev_end),
                    address_digits(p.xfer_recv_buf_start));
  send_line(p, OUTPUT_LINE_LAST);
  if (line_state == LINE_BREAK) return TransferStart::LINE_BROKEN;
  if (line_state != LINE_OK) return TransferStart::LINE_REFUSED;
  if (!execute_transfer_command(p)) return TransferStart::LINE_BROKEN;
  return TransferStart::STARTED;
}

bool send_range_in_buffer(const ParamBlock& p) {
  int32_t start = p.xfer_send_start, end = p.xfer_send_end;
  // The end is inclusive, hence the strict comparison: with 50000H bytes, 4FFFF passes and 50000
  // fails.
  return start >= 0 && start <= end && end < p.buffer_size && end < pc_buffer.size();
}

bool receive_range_in_buffer(const ParamBlock& p) {
  // 64-bit values keep the sum below from overflowing. Range 0 to 7FF at 4F800 ends at 4FFFF and
  // fits.
  int64_t start = p.xfer_recv_dev_start, end = p.xfer_recv_dev_end, at = p.xfer_recv_buf_start;
  int64_t size = std::min<int64_t>(p.buffer_size, pc_buffer.size());
  return start >= 0 && start <= end && at >= 0 && at + (end - start) < size;
}

}  // namespace talveros
