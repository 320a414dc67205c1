/*
 * Turns the server's byte stream into state and queued replies for a serial port reached over
 * telnet. receive() runs the bytes through the decoder, which calls back data(), negotiation() and
 * subnegotiation(). From these, payload lands in inbound_, replies in outbound_, and com-port
 * answers update the answered_ bits, modem_lines_ and told_cts_, which the header's queries read.
 * Nothing here sends or waits: the queue_ methods only append, so the order of calls is the order
 * on the wire. Notes for the trace are made mostly when a value changes.
 */
#include "network/rfc2217_client.h"

#include <cstdio>

#include "network/rfc2217_codes.h"

namespace talveros {
namespace {

using namespace telnet;
using namespace rfc2217;

// The trace shows the server's doings; a server that floods notices does not grow it without end.
constexpr size_t MAX_NOTES = 64;

const char* option_name(uint8_t option) {
  switch (option) {
    case OPT_BINARY: return "BINARY";
    case OPT_ECHO: return "ECHO";
    case OPT_SGA: return "SGA";
    case OPT_COM_PORT: return "COM-PORT-OPTION";
    default: return nullptr;
  }
}

const char* verb_name(uint8_t verb) {
  switch (verb) {
    case WILL: return "WILL";
    case WONT: return "WONT";
    case DO: return "DO";
    default: return "DONT";
  }
}

// An option without a name here is shown by number, so 24 gives "Option 24".
std::string option_text(uint8_t option) {
  const char* name = option_name(option);
  return name ? name : "Option " + std::to_string(option);
}

std::string control_text(uint8_t value) {
  switch (value) {
    case CONTROL_NO_FLOW: return "keine Flusskontrolle";
    case CONTROL_DTR_ON: return "DTR an";
    case CONTROL_DTR_OFF: return "DTR aus";
    case CONTROL_RTS_ON: return "RTS an";
    case CONTROL_RTS_OFF: return "RTS aus";
    default: return "Steuerung " + std::to_string(value);
  }
}

void append_command(std::string& out, uint8_t code, const uint8_t* value, size_t n) {
  uint8_t body[8];
  body[0] = code;
  for (size_t i = 0; i < n && i < sizeof body - 1; ++i) body[i + 1] = value[i];
  append_subnegotiation(out, OPT_COM_PORT, body, n + 1);
}

// True (and told := value) when value differs from what was told before: the trace shows changes.
bool noted(int& told, uint8_t value) {
  if (told == value) return false;
  told = value;
  return true;
}

void append_command(std::string& out, uint8_t code, uint8_t value) { append_command(out, code, &value, 1); }

}  // namespace

// The first list is what this side may switch on, the second what the server may. COM-PORT-OPTION
// is only in the first, since the client is the one that offers it.
Rfc2217Client::Rfc2217Client() : options_({OPT_BINARY, OPT_SGA, OPT_COM_PORT}, {OPT_BINARY, OPT_SGA}) {}

void Rfc2217Client::start() { options_.offer(outbound_); }

void Rfc2217Client::receive(const uint8_t* bytes, size_t n) {
  decoder_.feed(bytes, n, *this);
  // Compares the decoder's running count with the last one seen, so several drops within one call
  // make a single note.
  if (decoder_.dropped_subnegotiations() != dropped_seen_) {
    dropped_seen_ = decoder_.dropped_subnegotiations();
    note("ueberlange oder abgebrochene Subnegotiation verworfen");
  }
}

void Rfc2217Client::note(std::string text) {
  if (notes_.size() >= MAX_NOTES) notes_.pop_front();
  notes_.push_back(std::move(text));
}

void Rfc2217Client::data(const uint8_t* bytes, size_t n) { inbound_.append(reinterpret_cast<const char*>(bytes), n); }

void Rfc2217Client::negotiation(uint8_t verb, uint8_t option) {
  ++server_messages_;
  // Both values must be taken before negotiate() runs: before marks where its reply will start in
  // outbound_, and was_agreed lets the change to agreed be told from a repeated DO.
  size_t before = outbound_.size();
  bool was_agreed = com_port_agreed();
  options_.negotiate(verb, option, outbound_);
  if (option == OPT_COM_PORT && !com_port_noted_ && (com_port_agreed() || com_port_refused())) {
    com_port_noted_ = true;
    note(com_port_agreed() ? "Server: COM-PORT-OPTION angenommen" : "Server lehnt COM-PORT-OPTION ab");
  }
  // Queued once the option is agreed, as the server need not understand com-port commands earlier.
  // It goes behind any reply, so outbound_[before + 1] below is still the reply's verb; with no
  // reply it is the SB of this command, which matches neither WONT nor DONT.
  if (!was_agreed && com_port_agreed()) queue_modemstate_mask();
  // Only what is refused is worth a line; what is taken shows in the settings.
  if (outbound_.size() > before && (outbound_[before + 1] == static_cast<char>(WONT) ||
                                    outbound_[before + 1] == static_cast<char>(DONT)))
    note(std::string("Server: ") + verb_name(verb) + " " + option_text(option) + ", abgelehnt");
}

void Rfc2217Client::subnegotiation(uint8_t option, const uint8_t* body, size_t n) {
  ++server_messages_;
  if (option != OPT_COM_PORT || n == 0) return;
  if (body[0] < SERVER_OFFSET) {
    command(body[0], body + 1, n - 1);
    return;
  }
  // Server codes are the client's plus an offset of 100, so 101 is handled as SET_BAUDRATE, 1.
  com_port_answer(static_cast<uint8_t>(body[0] - SERVER_OFFSET), body + 1, n - 1);
}

// A client command from the server (some servers mirror them); only the signature request is
// answered, with a text, which no side takes for another request.
void Rfc2217Client::command(uint8_t code, const uint8_t*, size_t n) {
  static constexpr uint8_t SIGNATURE_TEXT[] = {'T', 'A', 'L', 'V', 'E', 'R', 'O', 'S'};
  if (code == SIGNATURE && n == 0) {
    // Built in a string because code and text make nine bytes, one more than the buffer in
    // append_command holds.
    std::string body(1, static_cast<char>(SIGNATURE));
    body.append(reinterpret_cast<const char*>(SIGNATURE_TEXT), sizeof SIGNATURE_TEXT);
    append_subnegotiation(outbound_, OPT_COM_PORT, reinterpret_cast<const uint8_t*>(body.data()), body.size());
  }
}

void Rfc2217Client::com_port_answer(uint8_t code, const uint8_t* v, size_t n) {
  switch (code) {
    case SET_BAUDRATE: {
      // A wrong length leaves the switch, so the answer sets no bit and ends in the note about an
      // unknown one.
      if (n != 4) break;
      // Network byte order: 00 00 4B 00 is 19200. The casts come before the shifts so that a high
      // first byte does not overflow int.
      unsigned long baud = (static_cast<unsigned long>(v[0]) << 24) | (static_cast<unsigned long>(v[1]) << 16) |
                           (static_cast<unsigned long>(v[2]) << 8) | v[3];
      speed_answered_ever_ = true;
      // Any speed counts as an answer, even one other than asked; the difference shows only in the
      // note.
      answered_ |= SPEED;
      if (baud != told_baud_) {
        told_baud_ = baud;
        note(baud == static_cast<unsigned long>(asked_baud_)
                 ? "Server: " + std::to_string(baud) + " Bd"
                 : "Server: " + std::to_string(baud) + " Bd statt " + std::to_string(asked_baud_) + " Bd");
      }
      return;
    }
    case SET_DATASIZE:
      if (n != 1) break;
      // Only the first answer after queue_settings() can make a note, and only if the value
      // differs from the last one noted. Parity and stop bits work the same way.
      if (!(answered_ & DATASIZE) && noted(told_datasize_, v[0])) note("Server: " + std::to_string(v[0]) + " Datenbits" + (v[0] == 7 ? "" : " statt 7"));
      answered_ |= DATASIZE;
      return;
    case SET_PARITY:
      if (n != 1) break;
      if (!(answered_ & PARITY) && noted(told_parity_, v[0])) note(v[0] == PARITY_NONE ? "Server: keine Paritaet" : "Server: Paritaet " + std::to_string(v[0]) + " statt keiner");
      answered_ |= PARITY;
      return;
    case SET_STOPSIZE:
      if (n != 1) break;
      if (!(answered_ & STOPSIZE) && noted(told_stopsize_, v[0])) note("Server: " + std::to_string(v[0]) + " Stoppbit" + (v[0] == STOPSIZE_1 ? "" : " statt 1"));
      answered_ |= STOPSIZE;
      return;
    case SET_CONTROL:
      if (n != 1) break;
      // The range covers DTR and RTS on and off; 10 lies inside it but is RFC 2217's request for
      // the RTS state, so it is no proof of modem lines.
      if (v[0] >= CONTROL_DTR_ON && v[0] <= CONTROL_RTS_OFF && v[0] != 10) {
        if (!modem_lines_) note("Server: Modemleitungen vorhanden (" + control_text(v[0]) + ")");
        modem_lines_ = true;
      } else if (v[0] == CONTROL_NO_FLOW && !no_flow_told_) {
        no_flow_told_ = true;
        note("Server: keine Flusskontrolle");
      }
      return;
    case NOTIFY_MODEMSTATE: {
      if (n != 1) break;
      ++notices_;
      bool cts = (v[0] & MODEM_CTS) != 0;
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", v[0]);
      if (noted(told_modemstate_, v[0]))
        note(std::string("Modemstatus ") + hex + ": CTS " + (cts ? "an" : "aus") +
           (modem_lines_ ? "" : " (ohne Modemleitungen: CTS gilt als an)"));
      // Stored even while modem_lines_ is false. After a notice of 00, cts() stays true until DTR
      // or RTS is answered, and then turns false.
      told_cts_ = cts;
      return;
    }
    // Known codes that need no action; returning here keeps them out of the note below.
    case FLOWCONTROL_SUSPEND:
    case FLOWCONTROL_RESUME:
    case NOTIFY_LINESTATE:
    case SET_LINESTATE_MASK:
    case SET_MODEMSTATE_MASK:
    case PURGE_DATA:
    case SIGNATURE: return;
    default: break;
  }
  note("Server: unbekannte COM-PORT-Antwort " + std::to_string(code + SERVER_OFFSET) + " verworfen");
}

void Rfc2217Client::queue_data(const uint8_t* bytes, size_t n) { append_escaped(outbound_, bytes, n); }

void Rfc2217Client::queue_settings(int baud) {
  asked_baud_ = baud;
  // Forgets earlier answers, so settings_confirmed() is false until all four settings are answered
  // again.
  answered_ = 0;
  const uint8_t speed[4] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                            static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  append_command(outbound_, SET_BAUDRATE, speed, 4);
  append_command(outbound_, SET_DATASIZE, 7);
  append_command(outbound_, SET_PARITY, PARITY_NONE);
  append_command(outbound_, SET_STOPSIZE, STOPSIZE_1);
  append_command(outbound_, SET_CONTROL, CONTROL_NO_FLOW);
}

void Rfc2217Client::queue_dtr_rts(bool on) {
  append_command(outbound_, SET_CONTROL, on ? CONTROL_DTR_ON : CONTROL_DTR_OFF);
  append_command(outbound_, SET_CONTROL, on ? CONTROL_RTS_ON : CONTROL_RTS_OFF);
}

void Rfc2217Client::queue_modemstate_mask() {
  append_command(outbound_, SET_MODEMSTATE_MASK, MODEM_CTS | MODEM_CTS_CHANGED);
}

void Rfc2217Client::queue_speed_query() {
  // Speed 0 asks for the current value instead of setting one. The reply takes the SET_BAUDRATE
  // path above like any other.
  const uint8_t zero[4] = {0, 0, 0, 0};
  append_command(outbound_, SET_BAUDRATE, zero, 4);
}

}  // namespace talveros
