#include "serial/transfer_send.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/console.h"
#include "app/screen.h"
#include "serial/transfer_records.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr Millis START_PAUSE{20};
constexpr int RECORDS_PER_PROGRESS = 16;

// The FENK may send only while DTR and RTS are on: during the line end of each record.
void allow_device_to_send(bool on) {
  if (SerialPort* port = serial_port()) port->set_dtr_rts(on);
}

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

void show_progress(int32_t buffer_address) {
  console().printf("\x1b[%d;20H%05lX", MESSAGE_ROW, static_cast<unsigned long>(buffer_address) & 0xFFFFF);
  console().flush();
}

}  // namespace

void transfer_start_pause() {
  if (SerialPort* port = serial_port()) port->pause(START_PAUSE, false);
}

void transfer_send(ParamBlock& p) {
  int records = 0;
  uart_select_port(p);
  uart_init(p);
  uart_quiet();
  rx_install(p);  // whatever the FENK sends during the send ends it
  allow_device_to_send(false);
  show_message("Pufferadresse:   xxxxx hex. (Abbruch mit jeder Taste)");
  line_state = LINE_OK;

  // Never beyond the buffer, whatever a settings file holds.
  int32_t end = std::min<int32_t>(p.xfer_send_end, pc_buffer.size() - 1);
  SendPlan plan(static_cast<uint32_t>(static_cast<int32_t>(p.xfer_dev_start)), p.xfer_send_start, end);
  SendRecord record;
  while (line_state == LINE_OK && plan.next(record)) {
    allow_device_to_send(false);
    send_staged_all(stage_record(record));
    if (records == RECORDS_PER_PROGRESS) {
      show_progress(record.buffer_address + record.count);
      records = 0;
    }
    ++records;
    allow_device_to_send(true);
    send_staged_keyed(stage_text("\r\n"));
    if (rx_unread() > 0) line_state = LINE_FAULT;
  }
  if (line_state != LINE_FAULT) send_staged_all(stage_text("%s", END_RECORD));

  bool port_lost = serial_port() == nullptr;
  rx_remove(p);
  allow_device_to_send(true);

  if (line_state == LINE_OK) {
    show_message("Senden beendet.");
  } else if (line_state == LINE_FAULT) {
    show_message("Senden abgebrochen, (FENK-Interrupt oder -Fehler) ! ");
  } else if (!port_lost) {
    // A key at a line end, or no CTS inside a record: the menu stays.
    show_message("Taste gedrueckt, Senden abgebrochen.");
    line_state = LINE_OK;
  }
}

}  // namespace talveros
