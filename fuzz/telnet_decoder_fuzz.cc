// What a network server sends, as the Telnet decoder and the RFC 2217 client take it: cut into
// pieces at points the input chooses. Nothing may be read or kept beyond the bounds, and data and
// answers stay in proportion to what came in.
#include <cstdlib>

#include "network/rfc2217_client.h"
#include "network/telnet_codec.h"

namespace {

struct Checker : talveros::telnet::Handler {
  size_t data_bytes = 0;
  void data(const uint8_t*, size_t n) override { data_bytes += n; }
  void negotiation(uint8_t, uint8_t) override {}
  void subnegotiation(uint8_t, const uint8_t*, size_t n) override {
    if (n > talveros::telnet::MAX_SUBNEGOTIATION) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data, --size;

  telnet::Decoder decoder;
  Checker checker;
  Rfc2217Client client;
  client.start();
  client.outbound().clear();
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    decoder.feed(data + at, n, checker);
    client.receive(data + at, n);
    if (client.inbound().size() > n) std::abort();           // data never outgrow their input
    if (client.outbound().size() > 16 * n + 64) std::abort();  // nor the answers
    if (client.notes().size() > 64) std::abort();
    client.inbound().clear();
    client.outbound().clear();
  }
  if (checker.data_bytes > size) std::abort();
  (void)client.cts();
  return 0;
}
