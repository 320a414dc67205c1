#include "serial/transfer_receive.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/console.h"
#include "app/screen.h"
#include "formats/intel_hex_records.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr int RECORDS_PER_PROGRESS = 16;
// How long the FENK must have been silent before a key on the PC ends the receive: while records
// flow, a key would leave the FENK sending into a closed line.
constexpr Millis SILENCE_BEFORE_KEYS = REPLY_WAIT_LIMIT;
constexpr Millis KEY_WATCH_STEP{1000};

struct Receive {
  bool key_abort = false;
  bool sum_error = false;
  bool lost = false;  // bytes addressed at or beyond the buffer
};

// Waits until the ring has a byte. False when the wait ended without one: a key after the FENK
// had been silent (key_abort), or silence beyond any reason (LINE_BREAK); line_state then ends
// the record loop.
bool wait_for_data(Receive& rx) {
  if (rx_unread() > 0) return true;
  SerialPort* port = serial_port();
  if (!port) return true;  // the reader reports the lost port
  const auto silent_since = port->now();
  for (;;) {
    auto silent_for = port->now() - silent_since;
    bool watch_keys = silent_for >= SILENCE_BEFORE_KEYS;
    if (silent_for >= UNTIMED_WAIT_LIMIT) {
      line_state = LINE_BREAK;
      return false;
    }
    PortWait w = port->wait_readable(watch_keys ? KEY_WATCH_STEP : SILENCE_BEFORE_KEYS, watch_keys);
    if (w == PortWait::BROKEN) return true;
    if (w == PortWait::KEY) {
      rx.key_abort = true;
      line_state = LINE_FAULT;
      return false;
    }
    if (w == PortWait::READY && rx_unread() > 0) return true;
    // Taking in the data may have found the device gone: the link has then closed the port.
    if (serial_port() != port) return true;
  }
}

// read_byte_marked, waiting as wait_for_data does when the ring is empty.
uint8_t next_char(Receive& rx) {
  if (rx_ring.read_pos == rx_ring.write_pos && !wait_for_data(rx)) return 0;
  return read_byte_marked();
}

void show_progress(uint32_t address) {
  console().printf("\x1b[%d;20H%05lX", MESSAGE_ROW, static_cast<unsigned long>(address));
  console().flush();
}

void receive_records(Receive& rx, int32_t limit) {
  using Event = IntelHexDecoder::Event;
  IntelHexDecoder decoder;
  uint32_t base = 0;
  uint32_t address = 0;  // of the next data byte
  int records = 0;
  bool end_record = false;
  while (!end_record) {
    uint8_t c = next_char(rx);
    if (line_state != LINE_OK) return;
    switch (decoder.feed(c)) {
      case Event::NONE:
      case Event::RECORD_OK:
        break;
      case Event::HEADER:
        address = (decoder.address() + base) & INTEL_HEX_ADDRESS_MASK;
        if (records == RECORDS_PER_PROGRESS) {
          show_progress(address);
          records = 0;
        }
        ++records;
        break;
      case Event::END:
        end_record = true;
        break;
      case Event::TYPE:
        if (decoder.count() == 0) {
          end_record = true;
          break;
        }
        switch (decoder.type()) {
          case INTEL_HEX_DATA:
          case INTEL_HEX_SEGMENT:
          case INTEL_HEX_LINEAR:
          case INTEL_HEX_SEGMENT_START:  // start addresses: read and checked, nothing for the buffer
          case INTEL_HEX_LINEAR_START:
            break;
          default:
            line_state = LINE_FAULT;  // no record of this system has such a type
            return;
        }
        break;
      case Event::DATA:
        if (static_cast<int64_t>(address) < limit) {
          pc_buffer.write(static_cast<int32_t>(address), decoder.value());
        } else {
          rx.lost = true;
        }
        address = (address + 1) & INTEL_HEX_ADDRESS_MASK;
        break;
      case Event::BASE:
        base = decoder.base();  // segment (02) or linear (04), within the 20-bit address space
        break;
      case Event::BAD_CHECKSUM:
        rx.sum_error = true;  // the reception goes on
        break;
      case Event::BAD_DIGIT:
        line_state = LINE_FAULT;
        return;
    }
  }
  // The end record: the rest up to the FENK's end mark is not looked at.
  while (line_state == LINE_OK) next_char(rx);
}

}  // namespace

void transfer_receive(ParamBlock& p) {
  uart_select_port(p);
  uart_init(p);
  rx_install(p);
  show_message("Pufferadresse:   xxxxx hex. (Abbruch mit FENK-Taste: START/STOP)");
  line_state = LINE_OK;
  Receive rx;
  receive_records(rx, std::min<int32_t>(p.buffer_size, pc_buffer.size()));
  rx_remove(p);

  if (rx.key_abort) {
    show_message("Taste gedrueckt, Empfang abgebrochen.");
    line_state = LINE_OK;
  } else if (line_state == LINE_END) {
    show_message(rx.lost ? "Empfangsadresse groesser als Puffer !" : "Empfang beendet.");
  } else if (line_state == LINE_FAULT || line_state == LINE_DEVICE_ABORT) {
    show_message("Empfang abgebrochen (FENK-Interrupt) !");
  }
  if (rx.sum_error && line_state != LINE_BREAK) show_message("Pruefsummenfehler !");
}

}  // namespace talveros
