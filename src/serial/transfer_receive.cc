#include "serial/transfer_receive.h"

#include <algorithm>

#include "app/app_state.h"
#include "serial/uart.h"

namespace talveros {
namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
// How long the FENK must have been silent before a key on the PC ends the receive: while records
// flow, a key would leave the FENK sending into a closed line.
constexpr Millis SILENCE_BEFORE_KEYS = REPLY_WAIT_LIMIT;

// The receive's keys. To tell ESC from the others a key must be taken; one that is not ESC is held
// here and ends the receive as soon as the FENK has been silent long enough.
class ReceiveKeys final : public KeyWatch {
 public:
  explicit ReceiveKeys(KeyWatch& keys) : keys_(keys) {}
  bool key_pending() override { return held_ || keys_.key_pending(); }
  KeyCode take_key() override {
    if (!keys_.key_pending()) return 0;
    KeyCode key = keys_.take_key();
    if (key != 0 && key != KEY_ESC) held_ = true;
    return key;
  }
  WakeSource* wake() override { return keys_.wake(); }

 private:
  KeyWatch& keys_;
  bool held_ = false;
};

struct Receive {
  explicit Receive(KeyWatch& k) : keys(k) {}
  ReceiveKeys keys;
  bool key_abort = false;
  bool sum_error = false;
  bool lost = false;  // bytes addressed at or beyond the buffer
};

// The next character. ESC gives the receive up at any time, also while the records stream in;
// any other key only once the FENK has been silent for SILENCE_BEFORE_KEYS. A key sets key_abort
// and LINE_FAULT, silence beyond any reason LINE_BREAK; either ends the record loop.
uint8_t next_char(Receive& rx) {
  SerialLink& link = serial_link();
  if (line_state != LINE_OK || !link.is_open()) return read_byte_marked();
  uint8_t byte = 0;
  LinkRead r = link.read(byte, {SILENCE_BEFORE_KEYS, KeyRule::ESC_GIVES_UP, &rx.keys});
  if (r == LinkRead::TIMED_OUT)
    r = link.read(byte, {UNTIMED_WAIT_LIMIT - SILENCE_BEFORE_KEYS, KeyRule::ANY_KEY_GIVES_UP, &rx.keys});
  switch (r) {
    case LinkRead::BYTE:
      if (byte == '!') line_state = LINE_DEVICE_ABORT;
      if (byte == '*') line_state = LINE_END;
      return byte;
    case LinkRead::KEY:
      rx.key_abort = true;
      line_state = LINE_FAULT;
      return 0;
    case LinkRead::TIMED_OUT:
    case LinkRead::BROKEN: line_state = LINE_BREAK; return 0;
  }
  return 0;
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

void receive_records(Receive& rx, int32_t limit, const Progress& progress) {
  uint32_t base = 0;
  ProgressCounter records(progress);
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
    records.record(address);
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

ReceiveOutcome transfer_receive(ParamBlock& p, const Progress& progress, KeyWatch& keys) {
  uart_select_port(p);
  uart_init(p);
  rx_install(p);
  line_state = LINE_OK;
  Receive rx(keys);
  receive_records(rx, std::min<int32_t>(p.buffer_size, pc_buffer.size()), progress);
  rx_remove(p);

  ReceiveOutcome outcome;
  outcome.sum_error = rx.sum_error;
  outcome.beyond_buffer = rx.lost;
  if (rx.key_abort) {
    outcome.end = ReceiveEnd::KEY;
  } else if (line_state == LINE_END) {
    outcome.end = ReceiveEnd::COMPLETE;
  } else if (line_state == LINE_DEVICE_ABORT) {
    outcome.end = ReceiveEnd::DEVICE_ABORT;
  } else if (line_state == LINE_FAULT) {
    outcome.end = ReceiveEnd::BAD_DATA;
  } else {
    outcome.end = ReceiveEnd::LINE_BROKEN;
  }
  return outcome;
}

}  // namespace talveros
