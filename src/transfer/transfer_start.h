// The exchanges that start a buffer transfer, without the screen: the route to the FENK's port 2
// (on entry to the transfer menu), the input or output line with the FENK's verdict on its
// addresses, and "X". The transfer menu and the runs without the screen both start transfers
// through here; the transfer itself is serial/transfer_send.h and serial/transfer_receive.h.
#pragma once

#include "model/param_block.h"

namespace talveros {

// "R1,0,0,0". False when the link broke.
bool route_to_transfer(ParamBlock& p);

enum class TransferStart {
  STARTED,       // the line was accepted and "X" went out (after a send's pause for the FENK)
  LINE_REFUSED,  // the FENK did not accept the line (line_state LINE_FAULT after its '!')
  LINE_BROKEN,   // the line or "X" met a broken link (line_state LINE_BREAK)
};

// The input line for xfer_dev_start, "X" and the FENK's moment to switch over.
TransferStart start_send_to_fenk(ParamBlock& p);
// The output line for xfer_recv_dev_start..xfer_recv_dev_end to xfer_recv_buf_start, then "X".
TransferStart start_receive_from_fenk(ParamBlock& p);

// Whether the ranges of the ParamBlock lie inside the PC buffer in effect (a settings file of a
// larger buffer may hold others); no transfer starts from a range outside it.
bool send_range_in_buffer(const ParamBlock& p);
bool receive_range_in_buffer(const ParamBlock& p);

}  // namespace talveros
