#include "serial/transfer_receive.h"

#include <algorithm>

#include "formats/intel_hex_records.h"
#include "model/app_state.h"
#include "serial/uart.h"

namespace talveros {
namespace {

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
    r = link.read(byte, {UNTIMED_WAIT_LIMIT - SILENCE_BEFORE_KEYS, KeyRule::ANY_KEY_GIVES_UP, &rx.keys, "Daten"});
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

void receive_records(Receive& rx, int32_t limit, const Progress& progress) {
  using Event = IntelHexDecoder::Event;
  IntelHexDecoder decoder;
  uint32_t base = 0;
  uint32_t address = 0;  // of the next data byte
  ProgressCounter records(progress);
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
        records.record(address);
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

int16_t line_state_after(ReceiveEnd end) {
  switch (end) {
    case ReceiveEnd::KEY: return LINE_OK;  // the user gave up on a silent FENK: the menu stays
    case ReceiveEnd::COMPLETE: return LINE_END;
    case ReceiveEnd::DEVICE_ABORT: return LINE_DEVICE_ABORT;
    case ReceiveEnd::BAD_DATA: return LINE_FAULT;
    case ReceiveEnd::LINE_BROKEN: break;
  }
  return LINE_BREAK;
}

ReceiveOutcome transfer_receive(ParamBlock& p, const Progress& progress, KeyWatch& keys) {
  uart_select_port(p);
  uart_init(p);
  rx_install(p);
  line_state = LINE_OK;
  Receive rx(keys);
  receive_records(rx, std::min<int32_t>(p.buffer_size, pc_buffer.size()), progress);
  rx_remove(p);  // the trace records the state the receive ended in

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
  line_state = line_state_after(outcome.end);
  return outcome;
}

}  // namespace talveros
