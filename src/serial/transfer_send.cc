#include "serial/transfer_send.h"

#include <algorithm>

#include "formats/intel_hex_records.h"
#include "model/app_state.h"
#include "model/pc_buffer.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr Millis START_PAUSE{20};
// How long after the line has carried the last byte the FENK may still take to speak up about it.
constexpr Millis FENK_REACTION{25};

// The FENK may send only while DTR and RTS are on: during the line end of each record.
void allow_device_to_send(bool on) { serial_link().set_dtr_rts(on); }

// One record into the staging area: the segment record where one is due (no line end after it),
// then the data record. It goes out as one staged run, every byte under CTS as if each piece were
// sent alone.
int stage_record(const IntelHexPiece& r, int32_t buffer_address) {
  char* out = reinterpret_cast<char*>(rx_ring.slots);
  size_t n = 0;
  if (r.new_segment) n += encode_intel_hex_segment(out, r.segment);
  uint8_t data[16];
  for (int i = 0; i < r.count; ++i) data[i] = pc_buffer.read(buffer_address + i);
  n += encode_intel_hex_record(out + n, INTEL_HEX_DATA, static_cast<uint16_t>(r.address), data,
                               static_cast<size_t>(r.count));
  return static_cast<int>(n);
}

}  // namespace

int16_t line_state_after(SendOutcome outcome) {
  switch (outcome) {
    case SendOutcome::DONE:
    case SendOutcome::STOPPED: return LINE_OK;  // a key or no CTS: the menu stays
    case SendOutcome::INTERRUPTED: return LINE_FAULT;
    case SendOutcome::LINE_BROKEN: break;
  }
  return LINE_BREAK;
}

void transfer_start_pause() {
  SerialLink& link = serial_link();
  link.pause_until({START_PAUSE});
}

SendOutcome transfer_send(ParamBlock& p, const Progress& progress, KeyWatch& keys) {
  uart_select_port(p);
  uart_init(p);
  uart_quiet();
  rx_install(p);  // whatever the FENK sends during the send ends it
  allow_device_to_send(false);
  line_state = LINE_OK;

  // Never beyond the buffer, whatever a settings file holds.
  int32_t end = std::min<int32_t>(p.xfer_send_end, pc_buffer.size() - 1);
  // Computed over 64 bits so that no range from a settings file overflows.
  IntelHexPlan plan(static_cast<uint32_t>(static_cast<int32_t>(p.xfer_dev_start)),
                    int64_t{end} - p.xfer_send_start + 1);
  IntelHexPiece record;
  ProgressCounter records(progress);
  while (line_state == LINE_OK && plan.next(record)) {
    auto buffer_address = static_cast<int32_t>(p.xfer_send_start + record.offset);  // at most end
    allow_device_to_send(false);
    send_staged_all(stage_record(record, buffer_address));
    records.record(static_cast<uint32_t>(buffer_address + record.count));  // within the buffer
    allow_device_to_send(true);
    send_staged_keyed(stage_text("\r\n"), &keys);
    if (rx_unread() > 0) line_state = LINE_FAULT;
  }
  if (line_state != LINE_FAULT) send_staged_all(stage_text("%s", INTEL_HEX_END_RECORD));
  if (line_state == LINE_OK) {
    // Done only once the FENK has had everything: the output has left the PC (on a paced port,
    // the line time of the bytes handed over), and the FENK has not spoken up about the last of it.
    SerialLink& link = serial_link();
    link.drain();
    allow_device_to_send(true);
    uint8_t said = 0;
    if (link.read(said, {FENK_REACTION}) == LinkRead::BYTE) line_state = LINE_FAULT;
  }

  bool port_lost = !serial_link().is_open();
  rx_remove(p);  // the trace records the state the send ended in
  allow_device_to_send(true);

  SendOutcome outcome = port_lost                 ? SendOutcome::LINE_BROKEN
                        : line_state == LINE_OK    ? SendOutcome::DONE
                        : line_state == LINE_FAULT ? SendOutcome::INTERRUPTED
                                                   : SendOutcome::STOPPED;
  line_state = line_state_after(outcome);
  return outcome;
}

}  // namespace talveros
