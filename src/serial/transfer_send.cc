#include "serial/transfer_send.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/console.h"
#include "app/screen.h"
#include "formats/intel_hex_records.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr Millis START_PAUSE{20};
constexpr int RECORDS_PER_PROGRESS = 16;

// The FENK may send only while DTR and RTS are on: during the line end of each record.
void allow_device_to_send(bool on) {
  if (SerialPort* port = serial_port()) port->set_dtr_rts(on);
}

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
  // Computed over 64 bits so that no range from a settings file overflows.
  IntelHexPlan plan(static_cast<uint32_t>(static_cast<int32_t>(p.xfer_dev_start)),
                    int64_t{end} - p.xfer_send_start + 1);
  IntelHexPiece record;
  while (line_state == LINE_OK && plan.next(record)) {
    auto buffer_address = static_cast<int32_t>(p.xfer_send_start + record.offset);  // at most end
    allow_device_to_send(false);
    send_staged_all(stage_record(record, buffer_address));
    if (records == RECORDS_PER_PROGRESS) {
      show_progress(buffer_address + record.count);
      records = 0;
    }
    ++records;
    allow_device_to_send(true);
    send_staged_keyed(stage_text("\r\n"));
    if (rx_unread() > 0) line_state = LINE_FAULT;
  }
  if (line_state != LINE_FAULT) send_staged_all(stage_text("%s", INTEL_HEX_END_RECORD));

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
