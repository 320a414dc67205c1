// The buffer receive: any byte stream as the FENK's Intel-hex records (records, '!' and '*'
// anywhere, bad digits, lines without end, a FENK that falls silent), into a 64 KiB PC buffer of
// which the record may claim less.
//
// Input: the buffer size the record claims (2 bytes: 0 to 10000H, or beyond), then the stream.
// Must hold: the receive ends, with one of its ends, and line_state is one of the state words; the
// buffer from the size the record claims on is unchanged (and ASan sees any access beyond the
// buffer); no more bytes change than the stream carries data pairs; a complete receive came with
// its end mark.
#include <cstring>

#include "fuzz_support.h"
#include "screen/screen.h"
#include "serial/transfer_receive.h"

namespace talveros {
namespace {

constexpr uint8_t PATTERN = 0xA5;

class NoKeys final : public KeyWatch {
 public:
  bool key_pending() override { return false; }
  KeyCode take_key() override { return 0; }
  WakeSource* wake() override { return nullptr; }
};

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  fuzz::Environment& env = fuzz::environment();
  ParamBlock p;
  env.reset(p);
  if (size < 2) return 0;
  // Mostly the buffer as it is; sometimes a record from a machine with a smaller (or larger) one.
  uint16_t claim = static_cast<uint16_t>(data[0] | data[1] << 8);
  int32_t buffer_size = pc_buffer.size();
  if (claim >= 0xF000) p.buffer_size = static_cast<int32_t>(claim - 0xF000) * 0x100;  // 0 .. 0xFFF00
  std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

  static std::vector<uint8_t> reference(static_cast<size_t>(buffer_size), PATTERN);
  std::memset(pc_buffer.data(), PATTERN, static_cast<size_t>(buffer_size));
  env.line.send_to_pc(stream);
  NoKeys keys;
  int32_t progress_calls = 0;
  ReceiveOutcome outcome = transfer_receive(p, [&](uint32_t) { ++progress_calls; }, keys);

  FUZZ_REQUIRE(fuzz::is_state_word(line_state));
  FUZZ_REQUIRE(outcome.end == ReceiveEnd::COMPLETE || outcome.end == ReceiveEnd::DEVICE_ABORT ||
               outcome.end == ReceiveEnd::BAD_DATA || outcome.end == ReceiveEnd::LINE_BROKEN);
  // The line carries 7 bits: what the receive saw.
  std::string seen(stream);
  for (char& c : seen) c = static_cast<char>(c & 0x7F);
  if (outcome.end == ReceiveEnd::COMPLETE) FUZZ_REQUIRE(seen.find('*') != std::string::npos);
  if (outcome.end == ReceiveEnd::DEVICE_ABORT) FUZZ_REQUIRE(seen.find('!') != std::string::npos);
  int32_t limit = std::clamp<int32_t>(p.buffer_size, 0, buffer_size);
  FUZZ_REQUIRE(std::memcmp(pc_buffer.data() + limit, reference.data(), static_cast<size_t>(buffer_size - limit)) == 0);
  size_t changed = 0;
  for (int32_t i = 0; i < limit; ++i) changed += pc_buffer.data()[i] != PATTERN;
  FUZZ_REQUIRE(changed <= stream.size() / 2);
  FUZZ_REQUIRE(progress_calls * 16 <= static_cast<int32_t>(std::count(seen.begin(), seen.end(), ':')));
  return 0;
}
