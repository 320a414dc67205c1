// Turns the byte sequences that terminals send (xterm, VTE, tmux/screen, the Linux console) into
// DOS key codes. Fed byte by byte; a lone ESC stays pending until more bytes arrive or the caller
// reports that the short wait for them ran out. It also holds the keys until they are taken.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "io/key_codes.h"

namespace talveros {

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void feed(std::string_view bytes);
  // A key that the system reported whole (a console key event): queued as it is, behind the keys
  // decoded before it. A terminal gives either bytes or whole keys, never both.
  void add_key(KeyCode key) { keys_.push_back(key); }
  // The wait after an incomplete sequence ran out: a pending ESC becomes the ESC key.
  void timeout();

  bool has_key() const { return !keys_.empty(); }
  size_t keys_waiting() const { return keys_.size(); }
  KeyCode take_key();
  // True while a sequence has begun but is not complete (the caller waits a little for the rest).
  bool incomplete() const { return !pending_.empty(); }
  void clear();

 private:
  void feed_byte(unsigned char b);
  void finish_escape();
  void finish_utf8();

  bool utf8_;
  std::string pending_;  // an escape sequence or UTF-8 sequence begun but not complete
  std::deque<KeyCode> keys_;
};

}  // namespace talveros
