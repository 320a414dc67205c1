/*
 * Keeps two state tables, us_ for this side's options and him_ for the peer's, and appends to out
 * the replies that a request calls for. offer() moves permitted options to WANT_YES, which lets
 * agree() take the peer's later DO or WILL as an answer and not as a new request.
 */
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
  // An int, since a uint8_t would wrap from 255 to 0 and the loop would not end.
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
  // The count stops at MAX_REFUSALS, so its uint8_t cannot wrap and start the refusals afresh.
  if (refusals_[option] >= MAX_REFUSALS) return;
  ++refusals_[option];
  append_negotiation(out, verb, option);
}

void Options::agree(Q& state, bool allowed, uint8_t refusal, uint8_t agreement, uint8_t option, std::string& out) {
  if (!allowed) {
    if (state == Q::NO) refuse(refusal, option, out);
  } else if (state == Q::NO) {
    state = Q::YES;
    append_negotiation(out, agreement, option);
  } else {
    state = Q::YES;  // the answer to our own request (or a repeat): no reply
  }
}

void Options::negotiate(uint8_t verb, uint8_t option, std::string& out) {
  switch (verb) {
    case DO: agree(us_[option], local_ok_[option], WONT, WILL, option, out); return;
    case WILL: agree(him_[option], remote_ok_[option], DONT, DO, option, out); return;
    case DONT:
      if (us_[option] == Q::YES) append_negotiation(out, WONT, option);
      // Must come before us_ is set to NO, which erases the difference between an offer turned
      // down and an option switched off.
      if (us_[option] == Q::WANT_YES) local_refused_[option] = true;
      us_[option] = Q::NO;
      return;
    case WONT:
      if (him_[option] == Q::YES) append_negotiation(out, DONT, option);
      him_[option] = Q::NO;
      return;
    default: return;
  }
}

}  // namespace talveros::telnet
