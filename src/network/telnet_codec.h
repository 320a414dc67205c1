// The Telnet layer (RFC 854/855) of a network serial port: a push decoder that splits what the
// server sends into data runs, option negotiations and subnegotiations, and the encoding of what
// goes the other way (IAC doubled). The network is not trusted: the decoder keeps at most
// MAX_SUBNEGOTIATION bytes of a subnegotiation, whatever arrives; a longer one is dropped whole,
// and one that never ends costs no more memory than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talveros::telnet {

inline constexpr uint8_t SE = 240;
inline constexpr uint8_t NOP = 241;
inline constexpr uint8_t SB = 250;
inline constexpr uint8_t WILL = 251;
inline constexpr uint8_t WONT = 252;
inline constexpr uint8_t DO = 253;
inline constexpr uint8_t DONT = 254;
inline constexpr uint8_t IAC = 255;

inline constexpr uint8_t OPT_BINARY = 0;
inline constexpr uint8_t OPT_ECHO = 1;
inline constexpr uint8_t OPT_SGA = 3;
inline constexpr uint8_t OPT_COM_PORT = 44;

// RFC 2217 subnegotiations are a handful of bytes; a signature text is the longest there is.
inline constexpr size_t MAX_SUBNEGOTIATION = 128;

class Handler {
 public:
  virtual ~Handler() = default;
  // A run of data bytes (an IAC IAC already made one 255).
  virtual void data(const uint8_t* bytes, size_t n) = 0;
  // WILL, WONT, DO or DONT for option.
  virtual void negotiation(uint8_t verb, uint8_t option) = 0;
  // A whole subnegotiation that fitted: its option and the bytes between the option and IAC SE.
  virtual void subnegotiation(uint8_t option, const uint8_t* body, size_t n) = 0;
};

class Decoder {
 public:
  void feed(const uint8_t* in, size_t n, Handler& handler);
  // Subnegotiations thrown away because they were longer than MAX_SUBNEGOTIATION or broken off
  // by another command.
  unsigned long dropped_subnegotiations() const { return dropped_; }
  // True while a subnegotiation is open (its end not yet seen).
  bool in_subnegotiation() const { return state_ == State::SB_OPTION || state_ == State::SB_BODY || state_ == State::SB_IAC; }

 private:
  enum class State { DATA, IAC_SEEN, VERB, SB_OPTION, SB_BODY, SB_IAC };
  void command_after_iac(uint8_t byte, Handler& handler);

  State state_ = State::DATA;
  uint8_t verb_ = 0;
  uint8_t sb_option_ = 0;
  uint8_t sb_body_[MAX_SUBNEGOTIATION];
  size_t sb_len_ = 0;
  bool sb_overlong_ = false;
  unsigned long dropped_ = 0;
};

// Appends data to out with every IAC doubled.
void append_escaped(std::string& out, const uint8_t* data, size_t n);
// IAC verb option.
void append_negotiation(std::string& out, uint8_t verb, uint8_t option);
// IAC SB option body IAC SE, IAC in the body doubled.
void append_subnegotiation(std::string& out, uint8_t option, const uint8_t* body, size_t n);

}  // namespace talveros::telnet
