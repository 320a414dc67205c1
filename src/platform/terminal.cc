#include "platform/terminal.h"

namespace talveros {

bool ByteTerminal::read_input(TerminalInput& input, int timeout_ms) {
  constexpr size_t CHUNK = 256;  // a paste arrives in a few reads, a key in one
  input.keys.clear();
  input.bytes.resize(CHUNK);
  input.bytes.resize(read(input.bytes.data(), CHUNK, timeout_ms));
  return !input.bytes.empty();
}

}  // namespace talveros
