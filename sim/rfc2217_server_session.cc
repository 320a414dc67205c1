/*
 * Speaks the server side of RFC 2217 on byte strings alone. receive() runs the client's bytes
 * through the decoder, which calls back into data(), negotiation() and subnegotiation(): plain
 * data collects in inbound_, and answers are appended to outbound_ in the order of the commands.
 * The caller empties both strings, and calls set_cts() to pass on the FENK's CTS.
 */
#include "rfc2217_server_session.h"

#include "network/rfc2217_codes.h"

namespace fenk {
namespace {

using namespace talveros::telnet;
namespace r = talveros::rfc2217;

// No state is kept for DSR: it is reported as on wherever the client's mask lets it through.
constexpr uint8_t MODEM_DSR = 0x20;
constexpr const char SIGNATURE_TEXT[] = "fenk-sim";

}  // namespace

Rfc2217ServerSession::Rfc2217ServerSession() : options_({OPT_BINARY, OPT_SGA}, {OPT_BINARY, OPT_SGA, OPT_COM_PORT}) {}

void Rfc2217ServerSession::start() { options_.offer(outbound_); }

void Rfc2217ServerSession::receive(const uint8_t* bytes, size_t n) { decoder_.feed(bytes, n, *this); }

void Rfc2217ServerSession::queue_data(const uint8_t* bytes, size_t n) { append_escaped(outbound_, bytes, n); }

void Rfc2217ServerSession::data(const uint8_t* bytes, size_t n) { inbound_.append(reinterpret_cast<const char*>(bytes), n); }

void Rfc2217ServerSession::negotiation(uint8_t verb, uint8_t option) {
  // Compared before and after, so that the notice goes out only when the option comes on, not at a
  // repeated WILL.
  bool had = com_port();
  options_.negotiate(verb, option, outbound_);
  // The client's first view of the lines.
  if (!had && com_port()) notify_modem_state(false);
}

void Rfc2217ServerSession::answer(uint8_t code, const uint8_t* value, size_t n) {
  uint8_t body[8];
  // The offset marks the code as the server's answer to the client's command of that number.
  body[0] = static_cast<uint8_t>(code + r::SERVER_OFFSET);
  for (size_t i = 0; i < n && i + 1 < sizeof body; ++i) body[i + 1] = value[i];
  append_subnegotiation(outbound_, OPT_COM_PORT, body, n + 1);
}

uint8_t Rfc2217ServerSession::modem_state(bool changed) const {
  uint8_t state = static_cast<uint8_t>((cts_ ? r::MODEM_CTS : 0) | MODEM_DSR | (changed ? r::MODEM_CTS_CHANGED : 0));
  // The mask comes last and covers the change bit too; with a mask of 0 the result is 0, which
  // set_cts() takes as nothing to tell.
  return static_cast<uint8_t>(state & modemstate_mask_);
}

void Rfc2217ServerSession::notify_modem_state(bool changed) {
  if (!com_port()) return;
  answer(r::NOTIFY_MODEMSTATE, modem_state(changed));
}

void Rfc2217ServerSession::set_cts(bool on) {
  if (on == cts_) return;
  // Stored even while the client does not use the option yet, so that its first notice shows the
  // current state.
  cts_ = on;
  if (modem_state(true) != 0) notify_modem_state(true);
}

// Requests to set DTR or RTS are echoed, and 7 and 10 ask for the state in use. Flow control and
// BREAK are answered as off whatever was asked, so the client learns that they did not take
// effect.
void Rfc2217ServerSession::control(uint8_t value) {
  switch (value) {
    case 0:
    case r::CONTROL_NO_FLOW:
    case 2:
    case 3: answer(r::SET_CONTROL, r::CONTROL_NO_FLOW); return;  // the line has no flow control
    case 4:
    case 6: answer(r::SET_CONTROL, 6); return;  // BREAK: off
    case 5: answer(r::SET_CONTROL, 6); return;
    case 7: answer(r::SET_CONTROL, line_.dtr ? r::CONTROL_DTR_ON : r::CONTROL_DTR_OFF); return;
    case r::CONTROL_DTR_ON:
    case r::CONTROL_DTR_OFF:
      line_.dtr = value == r::CONTROL_DTR_ON;
      line_changed = true;
      answer(r::SET_CONTROL, value);
      return;
    case 10: answer(r::SET_CONTROL, line_.rts ? r::CONTROL_RTS_ON : r::CONTROL_RTS_OFF); return;
    case r::CONTROL_RTS_ON:
    case r::CONTROL_RTS_OFF:
      line_.rts = value == r::CONTROL_RTS_ON;
      line_changed = true;
      answer(r::SET_CONTROL, value);
      return;
    default: answer(r::SET_CONTROL, 14); return;  // inbound flow control: none
  }
}

void Rfc2217ServerSession::subnegotiation(uint8_t option, const uint8_t* body, size_t n) {
  if (option != OPT_COM_PORT || n == 0) return;
  if (!com_port()) {
    // Must be set before the notice, which is dropped while com_port() is false.
    commands_seen_ = true;
    notify_modem_state(false);  // the client's first view of the lines, as after its WILL
  }
  const uint8_t code = body[0];
  const uint8_t* v = body + 1;
  const size_t len = n - 1;
  // Sets a one-byte setting if it is in range and answers with the value then in use. With 8 data
  // bits set, a request for 9 or for 0 changes nothing and is answered with 8.
  auto one = [&](int& field, int low, int high) {
    if (len != 1) return;
    if (v[0] >= low && v[0] <= high && v[0] != field) {
      field = v[0];
      line_changed = true;
    }
    answer(code, static_cast<uint8_t>(field));
  };
  switch (code) {
    case r::SIGNATURE:
      answer(code, reinterpret_cast<const uint8_t*>(SIGNATURE_TEXT), sizeof SIGNATURE_TEXT - 1);
      return;
    case r::SET_BAUDRATE: {
      if (len != 4) return;
      // Four bytes, highest first: 00 00 25 80h is 9600. A speed of 0 or above 1000000 leaves the
      // old one, which the answer then reports.
      long baud = (static_cast<long>(v[0]) << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
      if (baud > 0 && baud <= 1000000 && baud != line_.baud) {
        line_.baud = static_cast<int>(baud);
        line_changed = true;
      }
      const uint8_t now[4] = {static_cast<uint8_t>(line_.baud >> 24), static_cast<uint8_t>(line_.baud >> 16),
                              static_cast<uint8_t>(line_.baud >> 8), static_cast<uint8_t>(line_.baud)};
      answer(code, now, 4);
      return;
    }
    case r::SET_DATASIZE: one(line_.datasize, 5, 8); return;
    case r::SET_PARITY: one(line_.parity, 1, 5); return;
    case r::SET_STOPSIZE: one(line_.stopsize, 1, 3); return;
    case r::SET_CONTROL:
      if (len == 1) control(v[0]);
      return;
    case r::NOTIFY_MODEMSTATE:  // a client asking for the state now (pyserial does)
      notify_modem_state(false);
      return;
    case r::SET_MODEMSTATE_MASK:
      if (len != 1) return;
      // Applies from the next notice on; changing the mask sends none by itself.
      modemstate_mask_ = v[0];
      answer(code, v[0]);
      return;
    // Acknowledged by echoing the value; no state of the session changes.
    case r::SET_LINESTATE_MASK:
    case r::PURGE_DATA:
      if (len == 1) answer(code, v[0]);
      return;
    default: return;  // FLOWCONTROL-SUSPEND/RESUME and anything unknown: no answer
  }
}

}  // namespace fenk
