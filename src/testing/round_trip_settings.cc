/*
 * Starts from the defaults and overrides file names and ranges; range ends are inclusive, so
 * 0x1FC00 to 0x203FF is 0x800 bytes, as is 0x30000 to 0x307FF.
 */
#include "testing/round_trip_settings.h"

namespace talveros::testing {

ParamBlock image_round_trip_settings() {
  ParamBlock p{};
  set_defaults(p);
  set_field_text(p.input_file, "IMAGE.HEX");
  set_field_text(p.output_file, "BACK.HEX");
  p.intel_offset = 0;
  p.buf_start = 0x30000;  // what key 2 of the Intel-Hex menu writes
  p.buf_end = 0x307FF;
  p.xfer_send_start = 0;
  p.xfer_send_end = 0x7FF;
  p.xfer_dev_start = 0x1FC00;
  p.xfer_recv_dev_start = 0x1FC00;
  p.xfer_recv_dev_end = 0x203FF;
  p.xfer_recv_buf_start = 0x30000;
  return p;
}

}  // namespace talveros::testing
