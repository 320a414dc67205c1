#include "network/telnet_options.h"

#include "network/telnet_codec.h"

namespace talveros::telnet {
namespace {

// A peer that asks again and again for an option refused gets this many refusals, then silence.
constexpr uint8_t MAX_REFUSALS = 3;

}  // namespace

Options::Options(std::initializer_list<uint8_t> local, std::initializer_list<uint8_t> remote) {
  for (uint8_t o : local) local_ok_[o] = true;
  for (uint8_t o : remote) remote_ok_[o] = true;
}

void Options::offer(std::string& out) {
  for (int o = 0; o < 256; ++o) {
    if (local_ok_[o] && us_[o] == Q::NO) {
      us_[o] = Q::WANT_YES;
      append_negotiation(out, WILL, static_cast<uint8_t>(o));
    }
    if (remote_ok_[o] && him_[o] == Q::NO) {
      him_[o] = Q::WANT_YES;
      append_negotiation(out, DO, static_cast<uint8_t>(o));
    }
  }
}

void Options::refuse(uint8_t verb, uint8_t option, std::string& out) {
  if (refusals_[option] >= MAX_REFUSALS) return;
  ++refusals_[option];
  append_negotiation(out, verb, option);
}

void Options::negotiate(uint8_t verb, uint8_t option, std::string& out) {
  switch (verb) {
    case DO:
      if (!local_ok_[option]) {
        if (us_[option] == Q::NO) refuse(WONT, option, out);
      } else if (us_[option] == Q::NO) {
        us_[option] = Q::YES;
        append_negotiation(out, WILL, option);
      } else {
        us_[option] = Q::YES;  // the answer to our WILL (or a repeat): no reply
      }
      return;
    case DONT:
      if (us_[option] == Q::YES) append_negotiation(out, WONT, option);
      if (us_[option] == Q::WANT_YES) local_refused_[option] = true;
      us_[option] = Q::NO;
      return;
    case WILL:
      if (!remote_ok_[option]) {
        if (him_[option] == Q::NO) refuse(DONT, option, out);
      } else if (him_[option] == Q::NO) {
        him_[option] = Q::YES;
        append_negotiation(out, DO, option);
      } else {
        him_[option] = Q::YES;
      }
      return;
    case WONT:
      if (him_[option] == Q::YES) append_negotiation(out, DONT, option);
      him_[option] = Q::NO;
      return;
    default: return;
  }
}

}  // namespace talveros::telnet
