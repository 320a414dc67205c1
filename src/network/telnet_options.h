// Telnet option negotiation for one side of a connection (RFC 854/855 with the state rules of
// RFC 1143): the options this side takes for itself (WILL) and asks of the peer (DO) are offered
// once; every other option is refused. A reply goes out only when an option's state changes, so
// two sides never answer each other in a loop, and the refusal of an option the peer keeps asking
// for is sent a few times only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace talveros::telnet {

class Options {
 public:
  // local: options this side enables for itself; remote: options it wants the peer to enable.
  Options(std::initializer_list<uint8_t> local, std::initializer_list<uint8_t> remote);
  // WILL for every local option, DO for every remote one.
  void offer(std::string& out);
  // The peer's WILL/WONT/DO/DONT; the reply, if any, is appended to out.
  void negotiate(uint8_t verb, uint8_t option, std::string& out);

  bool local_on(uint8_t option) const { return us_[option] == Q::YES; }
  bool remote_on(uint8_t option) const { return him_[option] == Q::YES; }
  // The peer answered the offer of a local option with DONT.
  bool local_refused(uint8_t option) const { return local_refused_[option]; }
  // The offer of a local option is still unanswered.
  bool local_pending(uint8_t option) const { return us_[option] == Q::WANT_YES; }

 private:
  enum class Q : uint8_t { NO, YES, WANT_YES };
  void refuse(uint8_t verb, uint8_t option, std::string& out);
  // A DO for our side or a WILL for the other's: refused (as often as a peer may make us) where
  // the option is not ours to enable, agreed once, taken silently as the answer to our own.
  void agree(Q& state, bool allowed, uint8_t refusal, uint8_t agreement, uint8_t option, std::string& out);

  bool local_ok_[256] = {};
  bool remote_ok_[256] = {};
  Q us_[256] = {};
  Q him_[256] = {};
  bool local_refused_[256] = {};
  uint8_t refusals_[256] = {};
};

}  // namespace talveros::telnet
