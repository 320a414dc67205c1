#include "serial/transfer_send.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/pc_buffer.h"
#include "serial/transfer_records.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr Millis START_PAUSE{20};
// How long after the line has carried the last byte the FENK may still take to speak up about it.
constexpr Millis FENK_REACTION{25};

// The FENK may send only while DTR and RTS are on: during the line end of each record.
void allow_device_to_send(bool on) { serial_link().set_dtr_rts(on); }

// One record, formatted piece by piece into the staging area: the segment record where one is
// due (no line end after it), the head, the data pairs, the checksum. It goes out as one staged
// run, every byte under CTS as if each piece were sent alone.
int stage_record(const SendRecord& r) {
  char* out = reinterpret_cast<char*>(rx_ring.slots);
  int n = 0;
  if (r.new_segment) n += format_segment_record(out + n, r.segment);
  n += format_record_head(out + n, r.count, r.device_address);
  hex_checksum = static_cast<uint16_t>(0xFF - (((r.device_address >> 8) & 0xFF) + (r.device_address & 0xFF) +
                                               static_cast<uint32_t>(r.count - 1)));
  for (int i = 0; i < r.count; ++i) {
    uint8_t byte = pc_buffer.read(r.buffer_address + i);
    hex_checksum = static_cast<uint16_t>(hex_checksum - byte);
    n += format_hex_pair(out + n, byte);
  }
  n += format_hex_pair(out + n, static_cast<uint8_t>(hex_checksum));
  return n;
}

}  // namespace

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
  SendPlan plan(static_cast<uint32_t>(static_cast<int32_t>(p.xfer_dev_start)), p.xfer_send_start, end);
  SendRecord record;
  ProgressCounter records(progress);
  while (line_state == LINE_OK && plan.next(record)) {
    allow_device_to_send(false);
    send_staged_all(stage_record(record));
    records.record(static_cast<uint32_t>(record.buffer_address + record.count) & DEVICE_ADDRESS_MASK);
    allow_device_to_send(true);
    send_staged_keyed(stage_text("\r\n"), &keys);
    if (rx_unread() > 0) line_state = LINE_FAULT;
  }
  if (line_state != LINE_FAULT) send_staged_all(stage_text("%s", END_RECORD));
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
  rx_remove(p);
  allow_device_to_send(true);

  if (port_lost) return SendOutcome::LINE_BROKEN;
  if (line_state == LINE_OK) return SendOutcome::DONE;
  if (line_state == LINE_FAULT) return SendOutcome::INTERRUPTED;
  return SendOutcome::STOPPED;
}

}  // namespace talveros
