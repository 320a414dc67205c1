#include "serial/uart.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "io/char_time.h"
#include "model/app_state.h"
#include "serial/line_trace.h"

namespace talveros {

RxRing& rx_ring = serial_link().rx_ring;

namespace {

SerialLink& link() { return serial_link(); }

constexpr char WAITING_FOR_REPLY[] = "Antwort";
constexpr char WAITING_FOR_CTS[] = "CTS";
int g_exchange_end_held = 0;

// A read's end as line_state: a time-out, a key that gave the wait up and a failed port all
// break the link (the failed port leaves its reason with the link).
uint8_t byte_or_break(LinkRead r, uint8_t byte) {
  if (r == LinkRead::BYTE) return byte;
  line_state = LINE_BREAK;
  return 0;
}

// The readers that stop on a line_state already set return at once when the ring is empty.
// Without a port every read breaks the link.
bool nothing_to_read_after_verdict() {
  if (!link().is_open()) {
    line_state = LINE_BREAK;
    return true;
  }
  return line_state != LINE_OK && link().unread() == 0;
}

void send_byte(uint8_t byte, bool keyed, KeyWatch* keys) {
  SerialLink& l = link();
  if (!l.is_open()) {
    line_state = LINE_BREAK;
    return;
  }
  if (keyed) {
    LinkWait wait{NO_LIMIT, KeyRule::ANY_KEY_GIVES_UP, keys};
    if (line_state != LINE_OK) {
      // Already decided: one look at the keys, none at CTS.
      wait.limit = Millis(0);
    }
    LinkSend s = l.wait_for_cts(wait);
    if (s == LinkSend::KEY) line_state = LINE_BREAK;
  } else if (line_state == LINE_OK) {
    if (l.wait_for_cts({CTS_WAIT_LIMIT, KeyRule::IGNORED, nullptr, WAITING_FOR_CTS}) != LinkSend::SENT)
      line_state = LINE_BREAK;
  }
  if (l.write(&byte, 1) != LinkSend::SENT) line_state = LINE_BREAK;
}

enum class StagedMode { STOP_ON_STATE, ALL, KEYED };

void send_staged_bytes(int n, StagedMode mode, KeyWatch* keys) {
  if (n <= 0) return;
  if (n > RX_RING_SIZE) n = RX_RING_SIZE;
  SerialLink& l = link();
  // Without a CTS line every byte would go out at once anyway: hand the text over in one piece.
  if (l.is_open() && l.cts_always_on() && line_state == LINE_OK) {
    if (mode == StagedMode::KEYED && l.key_waiting(keys)) {
      line_state = LINE_BREAK;
      if (l.trace()) l.trace()->key_ended_wait();
    }
    if (l.write(rx_ring.slots, static_cast<size_t>(n)) != LinkSend::SENT) line_state = LINE_BREAK;
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (mode == StagedMode::STOP_ON_STATE && line_state != LINE_OK) return;
    send_byte(rx_ring.slots[i], mode == StagedMode::KEYED, keys);
  }
}

}  // namespace

std::string line_verdict(int16_t state) {
  switch (state) {
    case LINE_OK: return "ok";
    case LINE_END: return "ok, Ende '*'";
    case LINE_DEVICE_ABORT: return "Abbruch durch den FENK '!'";
    case LINE_FAULT: return "Fehler";
    case LINE_BREAK: return "unterbrochen";
    default: return "Zustand " + std::to_string(state);
  }
}

ExchangeEndHeld::ExchangeEndHeld() { ++g_exchange_end_held; }
ExchangeEndHeld::~ExchangeEndHeld() { --g_exchange_end_held; }

void end_exchange(const char* fault_verdict) {
  LineTrace* trace = link().trace();
  if (!trace || g_exchange_end_held > 0) return;
  trace->verdict(line_state == LINE_FAULT && fault_verdict ? std::string(fault_verdict) : line_verdict(line_state));
  trace->flush();
}

void uart_select_port(const ParamBlock& p) { link().select(p.com_port); }

void uart_init(const ParamBlock& p) {
  // Every exchange with the FENK is slow work: keys typed meanwhile are type-ahead.
  if (KeyWatch* keys = link().standing_keys()) keys->mark_busy();
  link().set_up(p.baud_rate);
}

void uart_quiet() {
  link().discard_input();
  link().set_dtr_rts(false);
}

void uart_drain() {
  link().set_dtr_rts(false);
  link().drain();
  // A send that failed is the end of its exchange; after one that went out, the reply follows.
  if (line_state != LINE_OK) end_exchange();
}

void rx_install(const ParamBlock&) { link().install(); }
void rx_remove(const ParamBlock&) {
  link().remove();
  end_exchange();
}
void rx_resume() { link().set_dtr_rts(true); }
int rx_unread() { return link().unread(); }

void send_staged_keyed(int n, KeyWatch* keys) { send_staged_bytes(n, StagedMode::KEYED, keys); }
void send_staged(int n) { send_staged_bytes(n, StagedMode::STOP_ON_STATE, nullptr); }
void send_staged_all(int n) { send_staged_bytes(n, StagedMode::ALL, nullptr); }

int stage_text(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(reinterpret_cast<char*>(rx_ring.slots), RX_RING_SIZE, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  return n < RX_RING_SIZE ? n : RX_RING_SIZE - 1;
}

uint8_t read_byte_marked() {
  if (nothing_to_read_after_verdict()) return 0;
  uint8_t byte = 0;
  LinkRead r = link().read(byte, {UNTIMED_WAIT_LIMIT, KeyRule::IGNORED, nullptr, WAITING_FOR_REPLY});
  byte = byte_or_break(r, byte);
  if (line_state != LINE_BREAK) {
    if (byte == '!') line_state = LINE_DEVICE_ABORT;
    if (byte == '*') line_state = LINE_END;
  }
  return byte;
}

uint8_t read_byte_timed() {
  if (nothing_to_read_after_verdict()) return 0;
  uint8_t byte = 0;
  LinkRead r = link().read(byte, {REPLY_WAIT_LIMIT, KeyRule::ESC_GIVES_UP, nullptr, WAITING_FOR_REPLY});
  if (r == LinkRead::TIMED_OUT) rx_resume();
  return byte_or_break(r, byte);
}

uint8_t read_byte_wait() {
  line_state = LINE_OK;
  if (nothing_to_read_after_verdict()) return 0;
  uint8_t byte = 0;
  LinkRead r = link().read(byte, {UNTIMED_WAIT_LIMIT, KeyRule::ESC_GIVES_UP, nullptr, WAITING_FOR_REPLY});
  return byte_or_break(r, byte);
}

namespace {

// How long the rest of a list's last line may trail behind the mark: a few character times at the
// port's speed, and never less than a USB adapter's latency or a busy machine's wake-up.
constexpr int END_LINE_CHARS = 5;
constexpr Millis END_LINE_MIN_WAIT{50};

Millis end_line_wait() {
  int speed = link().speed() > 0 ? link().speed() : 19200;
  Millis chars = std::chrono::duration_cast<Millis>(char_time(speed) * END_LINE_CHARS) + Millis(1);
  return std::max(chars, END_LINE_MIN_WAIT);
}

}  // namespace

void rx_take_end_line() {
  SerialLink& l = link();
  const LinkWait wait{end_line_wait()};
  // A FENK that talks on after the mark is not ending a line: it is cut off after as long as a
  // reply may take, and the discard before the next exchange takes the rest.
  const auto give_up = l.now() + REPLY_WAIT_LIMIT;
  uint8_t c = 0;
  while (l.now() < give_up && l.read(c, wait) == LinkRead::BYTE)
    if (c == '\n') return;
}

std::string take_line_break_detail() { return link().take_break_reason(); }

}  // namespace talveros
