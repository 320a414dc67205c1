/*
 * Zeroes the whole record, then stores the nonzero defaults over it.
 */
#include "model/param_block.h"

namespace talveros {

void set_defaults(ParamBlock& p) {
  std::memset(&p, 0, sizeof p);
  p.buf_end = 0x7FF;
  p.xfer_send_end = 0x7FF;
  p.xfer_recv_dev_end = 0x7FF;
  p.beep_on = -1;
  p.com_port = 1;
  p.baud_rate = 19200;
  // Five bytes: four characters and the NUL.
  std::memcpy(p.printer_name, "PRN ", 5);
  p.lines_per_page = 68;
}

}  // namespace talveros
