// The key decoder: any byte stream from the terminal, split anywhere into reads, with the short
// wait after an incomplete sequence running out anywhere.
//
// Input: the first byte chooses UTF-8 or a Latin-1 terminal (bit 0) and whether the wait runs out
// between reads (bit 1); the second seeds where the stream is split; the rest is the stream.
// Must hold: every key is a character code 1 to 255 or an extended key (scan code x 256) of the
// list the menus know; no more keys come than bytes (plus one ESC for each wait that ran out);
// without waits running out, the keys do not depend on how the stream was split; after a final
// wait nothing is left pending.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace talveros {
namespace {

bool known_key(KeyCode k) {
  if (k >= 1 && k <= 0xFF) return true;
  switch (k) {
    case KEY_F1: case KEY_F2: case KEY_F3: case KEY_F4: case KEY_F5:
    case KEY_F6: case KEY_F7: case KEY_F8: case KEY_F9: case KEY_F10:
    case KEY_HOME: case KEY_UP: case KEY_PGUP: case KEY_LEFT: case KEY_RIGHT:
    case KEY_END: case KEY_DOWN: case KEY_PGDN: case KEY_INSERT: case KEY_DELETE:
      return true;
    default:
      return false;
  }
}

void take_all(KeyDecoder& d, std::vector<KeyCode>& keys) {
  while (d.has_key()) {
    KeyCode k = d.take_key();
    FUZZ_REQUIRE(known_key(k));
    keys.push_back(k);
  }
}

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  if (size < 2) return 0;
  bool utf8 = data[0] & 1;
  bool waits = data[0] & 2;
  unsigned split_seed = data[1] | 1u;
  std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

  // In one piece.
  KeyDecoder whole(utf8);
  std::vector<KeyCode> whole_keys;
  whole.feed(stream);
  take_all(whole, whole_keys);
  FUZZ_REQUIRE(whole_keys.size() <= stream.size());

  // In pieces of 1 to 8 bytes, the pieces' lengths from the seed.
  KeyDecoder pieces(utf8);
  std::vector<KeyCode> piece_keys;
  size_t timeouts = 0;
  unsigned state = split_seed;
  for (size_t at = 0; at < stream.size();) {
    state = state * 1103515245u + 12345u;
    size_t n = std::min<size_t>(1 + (state >> 16) % 8, stream.size() - at);
    pieces.feed(stream.substr(at, n));
    at += n;
    take_all(pieces, piece_keys);
    if (waits && pieces.incomplete() && ((state >> 8) & 1)) {
      pieces.timeout();
      ++timeouts;
      FUZZ_REQUIRE(!pieces.incomplete());
      take_all(pieces, piece_keys);
    }
  }
  FUZZ_REQUIRE(piece_keys.size() <= stream.size() + timeouts);
  if (timeouts == 0) FUZZ_REQUIRE(piece_keys == whole_keys);

  // The wait after the last read runs out: nothing stays pending.
  pieces.timeout();
  take_all(pieces, piece_keys);
  FUZZ_REQUIRE(!pieces.incomplete());
  FUZZ_REQUIRE(piece_keys.size() <= stream.size() + timeouts + 1);
  return 0;
}
