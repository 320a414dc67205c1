#include "serial/transfer_receive.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/console.h"
#include "app/screen.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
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

// read_hex_byte over next_char: two upper-case digits, added to hex_checksum.
int next_pair(Receive& rx) {
  auto digit = [](uint8_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  uint8_t c1 = next_char(rx);
  if (line_state != LINE_OK) return 0;
  uint8_t c2 = next_char(rx);
  if (line_state != LINE_OK) return 0;
  int d1 = digit(c1), d2 = digit(c2);
  int value = d1 < 0 || d2 < 0 ? -1 : 16 * d1 + d2;
  if (value < 0) line_state = LINE_FAULT;
  hex_checksum = static_cast<uint16_t>(hex_checksum + value);
  return value;
}

void show_progress(uint32_t address) {
  console().printf("\x1b[%d;20H%05lX", MESSAGE_ROW, static_cast<unsigned long>(address));
  console().flush();
}

void receive_records(Receive& rx, int32_t limit) {
  uint32_t base = 0;
  int records = 0;
  while (line_state == LINE_OK) {
    while (next_char(rx) != ':' && line_state == LINE_OK) {
    }
    if (line_state != LINE_OK) return;
    hex_checksum = 0;
    int count = next_pair(rx);
    if (line_state != LINE_OK) return;
    int high = next_pair(rx);
    if (line_state != LINE_OK) return;
    int low = next_pair(rx);
    if (line_state != LINE_OK) return;
    uint32_t address = (static_cast<uint32_t>(high << 8 | low) + base) & ADDRESS_MASK;
    if (records == RECORDS_PER_PROGRESS) {
      show_progress(address);
      records = 0;
    }
    ++records;
    int type = next_pair(rx);
    if (line_state != LINE_OK) return;

    if (count == 0 || type == 0x01) {
      // The end record: the rest up to the FENK's end mark is not looked at.
      while (line_state == LINE_OK) next_char(rx);
      return;
    }
    switch (type) {
      case 0x00:
        for (int i = 0; i < count; ++i, address = (address + 1) & ADDRESS_MASK) {
          int value = next_pair(rx);
          if (line_state != LINE_OK) return;  // only complete pairs are stored
          if (static_cast<int64_t>(address) < limit) {
            pc_buffer.write(static_cast<int32_t>(address), static_cast<uint8_t>(value));
          } else {
            rx.lost = true;
          }
        }
        break;
      case 0x02:
      case 0x04: {
        // Segment (02) or linear (04) base, two pairs whatever the count says; both within the
        // 20-bit address space.
        int value_high = next_pair(rx);
        if (line_state != LINE_OK) return;
        int value_low = next_pair(rx);
        if (line_state != LINE_OK) return;
        uint32_t value = static_cast<uint32_t>(value_high << 8 | value_low);
        base = (type == 0x02 ? value << 4 : value << 16) & ADDRESS_MASK;
        break;
      }
      case 0x03:
      case 0x05:
        // Start addresses: read and checked, nothing for the buffer.
        for (int i = 0; i < count && line_state == LINE_OK; ++i) next_pair(rx);
        if (line_state != LINE_OK) return;
        break;
      default:
        line_state = LINE_FAULT;  // no record of this system has such a type
        return;
    }
    next_pair(rx);
    if (line_state != LINE_OK) return;
    if ((hex_checksum & 0xFF) != 0) rx.sum_error = true;
  }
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
