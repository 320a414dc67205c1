/*
 * Turns a Telnet byte stream into Handler calls with a state machine that accepts input in pieces
 * of whatever size, and builds the escaped bytes for the other direction. The state, the pending
 * verb and the partial subnegotiation stay in the Decoder between feed() calls, so one Decoder
 * must see one connection's bytes in order. Data runs are passed as pointers into the caller's
 * buffer, a subnegotiation as a pointer into sb_body_, which the next one overwrites.
 */
#include "network/telnet_codec.h"

namespace talveros::telnet {

void Decoder::command_after_iac(uint8_t byte, Handler& handler) {
  switch (byte) {
    case IAC: {
      const uint8_t ff = IAC;
      handler.data(&ff, 1);
      state_ = State::DATA;
      return;
    }
    case WILL:
    case WONT:
    case DO:
    case DONT:
      verb_ = byte;
      state_ = State::VERB;
      return;
    case SB:
      sb_len_ = 0;
      sb_overlong_ = false;
      state_ = State::SB_OPTION;
      return;
    default:  // NOP, GA, AYT, a stray SE, ...: nothing this port acts on
      state_ = State::DATA;
      return;
  }
}

void Decoder::feed(const uint8_t* in, size_t n, Handler& handler) {
  size_t i = 0;
  while (i < n) {
    uint8_t byte = in[i];
    switch (state_) {
      case State::DATA: {
        size_t run = i;
        while (run < n && in[run] != IAC) ++run;
        if (run > i) handler.data(in + i, run - i);
        i = run;
        if (i < n) {  // the IAC
          state_ = State::IAC_SEEN;
          ++i;
        }
        // i already stands on the first unread byte, so the ++i at the loop's end must be skipped;
        // otherwise the command byte after the IAC would be lost.
        continue;
      }
      case State::IAC_SEEN: command_after_iac(byte, handler); break;
      case State::VERB:
        state_ = State::DATA;
        handler.negotiation(verb_, byte);
        break;
      case State::SB_OPTION:
        sb_option_ = byte;
        state_ = State::SB_BODY;
        break;
      case State::SB_BODY:
        if (byte == IAC) {
          state_ = State::SB_IAC;
        } else if (sb_len_ < MAX_SUBNEGOTIATION) {
          sb_body_[sb_len_++] = byte;
        } else {
          // The 128th byte still fits; the 129th comes here, and the rest is read but not stored.
          sb_overlong_ = true;
        }
        break;
      case State::SB_IAC:
        if (byte == IAC) {  // a 255 inside the body
          if (sb_len_ < MAX_SUBNEGOTIATION) sb_body_[sb_len_++] = IAC;
          else sb_overlong_ = true;
          state_ = State::SB_BODY;
        } else if (byte == SE) {
          state_ = State::DATA;
          if (sb_overlong_) ++dropped_;
          else handler.subnegotiation(sb_option_, sb_body_, sb_len_);
        } else {
          // Another command inside a subnegotiation: the server broke it off. It is dropped and
          // the command taken as such, so that one broken subnegotiation cannot swallow the rest.
          ++dropped_;
          // IAC SB 44 107 IAC WILL 3 counts one drop, then WILL moves to VERB and the 3 is
          // reported as negotiation(WILL, 3).
          command_after_iac(byte, handler);
        }
        break;
    }
    ++i;
  }
}

void append_escaped(std::string& out, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char>(data[i]));
    if (data[i] == IAC) out.push_back(static_cast<char>(IAC));
  }
}

void append_negotiation(std::string& out, uint8_t verb, uint8_t option) {
  out.push_back(static_cast<char>(IAC));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

void append_subnegotiation(std::string& out, uint8_t option, const uint8_t* body, size_t n) {
  out.push_back(static_cast<char>(IAC));
  out.push_back(static_cast<char>(SB));
  out.push_back(static_cast<char>(option));
  append_escaped(out, body, n);
  // The framing IACs stay single: doubled, they would read as a data byte.
  out.push_back(static_cast<char>(IAC));
  out.push_back(static_cast<char>(SE));
}

}  // namespace talveros::telnet
