#include "serial/uart.h"

#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/console.h"
#include "formats/hex_pairs.h"
#include "platform/serial_port_posix.h"

namespace talveros {

RxRing rx_ring;
uint16_t hex_checksum = 0;

namespace {

constexpr uint16_t RING_MASK = RX_RING_SIZE - 1;

struct Link {
  SerialOpener* opener = nullptr;
  int selected_com = 1;
  int open_com = 0;
  std::unique_ptr<SerialPort> port;
  bool installed = false;
  std::string detail;
  KeyPendingProbe key_probe = nullptr;
};
Link link;

int unread() { return (rx_ring.write_pos - rx_ring.read_pos) & RING_MASK; }

class RingSink : public ReceiveSink {
 public:
  void take(uint8_t byte) override { rx_store(byte); }
  size_t room() const override { return static_cast<size_t>(RX_RING_SIZE - 1 - unread()); }
};

// The device failed under us: close it so that the next uart_init opens it afresh.
void port_failed(const char* what) {
  if (link.detail.empty()) link.detail = std::string(what) + (link.port ? ": " + link.port->name() : "");
  link.port.reset();
  link.open_com = 0;
  link.installed = false;
  line_state = LINE_BREAK;
}

// Brings in what the port has now. False when the port is gone.
bool pump() {
  if (!link.port) return false;
  if (!link.installed) return true;
  RingSink sink;
  if (!link.port->receive(sink)) {
    port_failed("Verbindung zum FENK getrennt");
    return false;
  }
  return true;
}

void resume_check() {
  if (rx_ring.rx_stopped != 0 && ((rx_ring.read_pos - rx_ring.write_pos) & RING_MASK) > RX_RESUME_GAP) {
    rx_resume();
    rx_ring.rx_stopped = 0;
  }
}

bool take(uint8_t& byte) {
  if (rx_ring.read_pos == rx_ring.write_pos) return false;
  rx_ring.read_pos = (rx_ring.read_pos + 1) & RING_MASK;
  byte = rx_ring.slots[rx_ring.read_pos];
  return true;
}

enum class Got { BYTE, NOTHING_YET, EXPIRED, BROKEN };

// One look at the ring for the readers: resume check, a byte if one is there (fetched from the
// port if the ring is empty), else a wait until deadline for more.
Got next_byte(uint8_t& byte, SerialClock::time_point deadline, bool stop_on_line_state) {
  for (;;) {
    resume_check();
    if (take(byte)) return Got::BYTE;
    if (!pump()) return Got::BROKEN;
    if (take(byte)) return Got::BYTE;
    if (stop_on_line_state && line_state != LINE_OK) return Got::NOTHING_YET;
    auto now = link.port->now();
    if (now >= deadline) return Got::EXPIRED;
    auto left = std::chrono::duration_cast<Millis>(deadline - now) + Millis(1);
    PortWait w = link.port->wait_readable(left, false);
    if (w == PortWait::BROKEN) {
      port_failed("Verbindung zum FENK getrennt");
      return Got::BROKEN;
    }
  }
}

bool key_probe_console() { return console().key_pending(); }

// Waits for CTS: with a limit (timed) or with a key check (keyed). Returns false when the wait
// ended without CTS.
bool wait_for_cts(bool keyed) {
  SerialPort& port = *link.port;
  auto deadline = port.now() + CTS_WAIT_LIMIT;
  for (;;) {
    if (keyed && serial_key_pending()) {
      line_state = LINE_BREAK;
      return false;
    }
    if (!keyed && port.now() >= deadline) {
      line_state = LINE_BREAK;
      return false;
    }
    if (port.cts()) return true;
    if (line_state != LINE_OK) return false;
    port.pause(CTS_POLL_INTERVAL, keyed);
  }
}

void write_bytes(const uint8_t* data, size_t n) {
  if (!link.port) {
    line_state = LINE_BREAK;
    return;
  }
  if (!link.port->write(data, n, CTS_WAIT_LIMIT)) port_failed("Senden zum FENK nicht moeglich");
}

void send_byte(uint8_t byte, bool keyed) {
  if (!link.port) {
    line_state = LINE_BREAK;
    return;
  }
  if (line_state == LINE_OK || keyed) wait_for_cts(keyed);
  write_bytes(&byte, 1);
}

enum class StagedMode { STOP_ON_STATE, ALL, KEYED };

void send_staged_bytes(int n, StagedMode mode) {
  if (n <= 0) return;
  if (n > RX_RING_SIZE) n = RX_RING_SIZE;
  // Without a CTS line every byte would go out at once anyway: hand the text over in one piece.
  if (link.port && link.port->cts_always_on() && line_state == LINE_OK) {
    if (mode == StagedMode::KEYED && serial_key_pending()) line_state = LINE_BREAK;
    write_bytes(rx_ring.slots, static_cast<size_t>(n));
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (mode == StagedMode::STOP_ON_STATE && line_state != LINE_OK) return;
    send_byte(rx_ring.slots[i], mode == StagedMode::KEYED);
  }
}

}  // namespace

void uart_select_port(const ParamBlock& p) { link.selected_com = p.com_port == 1 ? 1 : 2; }

void uart_init(const ParamBlock& p) {
  mark_console_busy();  // every exchange with the FENK: keys typed meanwhile are type-ahead
  if (link.port && link.open_com != link.selected_com) serial_close();
  if (!link.port) {
    SerialOpener& opener = link.opener ? *link.opener : posix_serial_opener();
    std::string reason;
    link.port = opener.open(link.selected_com, &reason);
    if (!link.port) {
      link.detail = reason;
      return;
    }
    link.open_com = link.selected_com;
    link.detail.clear();  // an earlier failure no longer explains anything
  }
  if (!link.port->configure(p.baud_rate)) {
    port_failed((std::string("Schnittstelle nicht einstellbar (") + std::strerror(errno) + ")").c_str());
    return;
  }
  link.port->set_dtr_rts(false);
}

void uart_quiet() {
  if (!link.port) return;
  link.port->discard_input();
  link.port->set_dtr_rts(false);
}

void uart_drain() {
  if (!link.port) return;
  link.port->set_dtr_rts(false);
  link.port->drain();
}

void rx_install(const ParamBlock&) {
  rx_ring.write_pos = 0;
  rx_ring.read_pos = 0;
  rx_ring.rx_stopped = 0;
  link.installed = link.port != nullptr;
  rx_resume();
}

void rx_remove(const ParamBlock&) {
  if (link.port) link.port->set_dtr_rts(false);
  link.installed = false;
}

void rx_resume() {
  if (link.port) link.port->set_dtr_rts(true);
}

void rx_store(uint8_t byte) {
  uint16_t next = (rx_ring.write_pos + 1) & RING_MASK;
  if (next == rx_ring.read_pos) return;  // full: the byte is lost
  rx_ring.slots[next] = byte & 0x7F;
  int free_slots = (rx_ring.read_pos - next) & RING_MASK;
  if (free_slots < RX_STOP_FREE) {
    if (link.port) link.port->set_dtr_rts(false);
    rx_ring.rx_stopped = -1;
  }
  rx_ring.write_pos = next;
}

int rx_unread() {
  pump();
  return unread();
}

bool rx_installed() { return link.installed; }

void send_byte_keyed(uint8_t byte) { send_byte(byte, true); }
void send_byte_timed(uint8_t byte) { send_byte(byte, false); }
void send_staged_keyed(int n) { send_staged_bytes(n, StagedMode::KEYED); }
void send_staged(int n) { send_staged_bytes(n, StagedMode::STOP_ON_STATE); }
void send_staged_all(int n) { send_staged_bytes(n, StagedMode::ALL); }

int stage_text(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(reinterpret_cast<char*>(rx_ring.slots), RX_RING_SIZE, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  return n < RX_RING_SIZE ? n : RX_RING_SIZE - 1;
}

uint8_t read_byte_marked() {
  if (!link.port) {
    line_state = LINE_BREAK;
    return 0;
  }
  uint8_t byte = 0;
  switch (next_byte(byte, link.port->now() + UNTIMED_WAIT_LIMIT, true)) {
    case Got::BYTE:
      if (byte == '!') line_state = LINE_DEVICE_ABORT;
      if (byte == '*') line_state = LINE_END;
      return byte;
    case Got::NOTHING_YET: return 0;
    case Got::EXPIRED: line_state = LINE_BREAK; return 0;
    case Got::BROKEN: return 0;
  }
  return 0;
}

uint8_t read_byte_timed() {
  if (!link.port) {
    line_state = LINE_BREAK;
    return 0;
  }
  uint8_t byte = 0;
  switch (next_byte(byte, link.port->now() + REPLY_WAIT_LIMIT, true)) {
    case Got::BYTE: return byte;
    case Got::NOTHING_YET: return 0;
    case Got::EXPIRED:
      rx_resume();
      line_state = LINE_BREAK;
      return 0;
    case Got::BROKEN: return 0;
  }
  return 0;
}

uint8_t read_byte_wait() {
  line_state = LINE_OK;
  if (!link.port) {
    line_state = LINE_BREAK;
    return 0;
  }
  uint8_t byte = 0;
  switch (next_byte(byte, link.port->now() + UNTIMED_WAIT_LIMIT, false)) {
    case Got::BYTE: return byte;
    case Got::EXPIRED: line_state = LINE_BREAK; return 0;
    default: return 0;
  }
}

int16_t read_hex_byte() {
  uint8_t c1 = read_byte_marked();
  if (line_state != LINE_OK) return 0;
  uint8_t c2 = read_byte_marked();
  if (line_state != LINE_OK) return 0;
  auto value = static_cast<int16_t>(hex_pair_value(c1, c2));
  if (value < 0) line_state = LINE_FAULT;
  hex_checksum = static_cast<uint16_t>(hex_checksum + value);
  return value;
}

SerialPort* serial_port() { return link.port.get(); }

void set_serial_opener(SerialOpener* opener) {
  serial_close();
  link.opener = opener;
}

void serial_close() {
  link.port.reset();
  link.open_com = 0;
  link.installed = false;
}

std::string take_line_break_detail() {
  std::string d;
  d.swap(link.detail);
  return d;
}

void set_key_probe(KeyPendingProbe probe) { link.key_probe = probe; }

bool serial_key_pending() { return link.key_probe ? link.key_probe() : key_probe_console(); }

int serial_key_fd() { return link.key_probe ? -1 : console().terminal().input_fd(); }

}  // namespace talveros
