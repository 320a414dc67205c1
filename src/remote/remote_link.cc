#include "remote/remote_link.h"

#include <cstring>

#include "app/app_state.h"
#include "app/console.h"
#include "remote/commands.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"

namespace talveros {
namespace {

void set_command(ParamBlock& p, std::string_view command) { set_field_text(p.command_line, command); }

bool link_stands() { return line_state != LINE_BREAK; }

// The waits for a finished function watch the keyboard as well as the line: ESC gives up on a
// FENK that never answers (it counts as an interrupted connection); other keys are dropped.
bool escape_pressed() {
  while (serial_key_pending()) {
    KeyCode key = console().take_pending_key();
    if (key == 0) return false;
    if (key == KEY_ESC) return true;
  }
  return false;
}

// One byte of an untimed reply; false when the wait ended without one (LINE_BREAK is set).
bool wait_for_byte(uint8_t& byte) {
  if (!serial_port()) {
    line_state = LINE_BREAK;
    return false;
  }
  auto deadline = serial_port()->now() + UNTIMED_WAIT_LIMIT;
  for (;;) {
    if (rx_unread() > 0) {
      byte = read_byte_timed();  // a byte is there: taken without a wait
      return line_state == LINE_OK;
    }
    // Looked up afresh each round: a failing device is closed by the link under our feet.
    SerialPort* port = serial_port();
    if (!port || port->now() >= deadline) {
      line_state = LINE_BREAK;
      return false;
    }
    auto left = std::chrono::duration_cast<Millis>(deadline - port->now()) + Millis(1);
    PortWait w = port->wait_readable(left, true);
    if (w == PortWait::BROKEN) {
      rx_unread();  // lets the link notice the lost device
      line_state = LINE_BREAK;
      return false;
    }
    if (w == PortWait::KEY) {
      if (escape_pressed()) {
        line_state = LINE_BREAK;
        return false;
      }
      // The key was not ESC (and is gone now); should the terminal still claim input, the pause
      // keeps this loop from turning into a busy wait.
      port->pause(Millis(20), false);
    }
  }
}

}  // namespace

bool remote_short(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  exchange_short(p);
  return link_stands();
}

bool remote_memory_read(ParamBlock& p, std::string_view command, int last) {
  set_command(p, command);
  p.response_from = 0;
  p.response_to = static_cast<int16_t>(last);
  p.response[last] = 0;
  exchange_command(p);
  return link_stands();
}

bool remote_read_device_params(ParamBlock& p) {
  set_command(p, CMD_READ_DEVICE_PARAMS);
  send_command(p);
  if (!link_stands()) return false;
  p.response_from = 0;
  p.response_to = DEVICE_PARAMS_WINDOW_END;
  receive_reply(p);
  return link_stands();
}

bool remote_send_line(ParamBlock& p) {
  send_param_line(p);
  return link_stands();
}

bool remote_until_mark(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  send_command(p);
  if (!link_stands()) return false;
  // A report shorter than the last one must not be read together with the rest of that one.
  std::memset(p.response, 0, sizeof p.response);
  receive_until_mark(p);
  return link_stands();
}

bool remote_short_wait(ParamBlock& p, std::string_view command) {
  set_command(p, command);
  p.response_from = 0;
  p.response_to = 2;
  p.response[2] = 0;
  send_command(p);
  if (!link_stands()) return false;
  uart_init(p);
  rx_install(p);
  line_state = LINE_OK;
  for (int i = 0; i <= 2; ++i) {
    uint8_t byte = 0;
    if (!wait_for_byte(byte)) break;
    p.response[i] = static_cast<char>(byte);
  }
  rx_remove(p);
  return link_stands();
}

}  // namespace talveros
