/*
 * Checks the decoder against a stream cut in two at every place and against subnegotiations that
 * are too long, broken off or left open, the encoder against exact bytes, and option negotiation
 * against a second Options object and a stubborn peer. Recorder collects what a Decoder reports;
 * bytes() and feed() build raw input and hand it over. The option tests need no Decoder, as they
 * read the three-byte messages directly.
 */
#include "network/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/telnet_options.h"

namespace talveros::telnet {
namespace {

// Everything the decoder reports, as text that shows order and kind.
struct Recorder : Handler {
  std::string text;
  std::vector<std::string> events;
  // Joins the runs, because a cut inside a run makes two data() calls out of one and the result
  // must not depend on that.
  void data(const uint8_t* b, size_t n) override { text.append(reinterpret_cast<const char*>(b), n); }
  void negotiation(uint8_t verb, uint8_t option) override {
    events.push_back(std::to_string(verb) + " " + std::to_string(option));
  }
  void subnegotiation(uint8_t option, const uint8_t* body, size_t n) override {
    events.push_back("SB " + std::to_string(option) + " " + std::string(reinterpret_cast<const char*>(body), n));
  }
};

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

void feed(Decoder& d, const std::string& s, Recorder& r) { d.feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), r); }

TEST(TelnetDecoder, SplitsDataNegotiationsAndSubnegotiationsWhereverTheInputIsCut) {
  const std::string stream = "ab" + bytes({IAC, IAC}) + "c" + bytes({IAC, DO, 44}) + bytes({IAC, NOP}) +
                             bytes({IAC, SB, 44, 107, IAC, IAC, 0x10, IAC, SE}) + "d" + bytes({IAC, WONT, 1});
  const std::vector<std::string> events = {"253 44", "SB 44 " + bytes({107, 255, 0x10}), "252 1"};
  // Both ends are included: cut 0 and cut 23, the stream's length, leave one feed() without bytes,
  // which must change nothing.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Decoder d;
    Recorder r;
    feed(d, stream.substr(0, cut), r);
    feed(d, stream.substr(cut), r);
    // The literal is split because the c after \xff would be read as a further hex digit.
    EXPECT_EQ(r.text, "ab\xff" "cd") << "cut at " << cut;
    EXPECT_EQ(r.events, events) << "cut at " << cut;
  }
}

TEST(TelnetDecoder, AnOverlongOrBrokenSubnegotiationIsDroppedAndDecodingGoesOn) {
  Decoder d;
  Recorder r;
  // Longer than any there is, and one without its end that a command breaks off.
  feed(d, bytes({IAC, SB, 44}) + std::string(MAX_SUBNEGOTIATION + 1, 'x') + bytes({IAC, SE}) + "A", r);
  feed(d, bytes({IAC, SB, 44, 107}) + bytes({IAC, WILL, 3}) + "B", r);
  EXPECT_EQ(d.dropped_subnegotiations(), 2u);
  EXPECT_EQ(r.text, "AB");
  EXPECT_EQ(r.events, (std::vector<std::string>{"251 3"}));
  // One that never ends takes everything after it, however much, and holds only its cap.
  feed(d, bytes({IAC, SB, 44}), r);
  // 1 MiB into an open subnegotiation: 128 bytes are kept, the next sets sb_overlong_, and the IAC
  // SE below then counts the third drop and brings data back.
  std::string flood(1 << 20, 'y');
  feed(d, flood, r);
  EXPECT_TRUE(d.in_subnegotiation());
  EXPECT_EQ(r.text, "AB");
  feed(d, bytes({IAC, SE}) + "C", r);
  EXPECT_EQ(d.dropped_subnegotiations(), 3u);
  EXPECT_EQ(r.text, "ABC");
}

TEST(TelnetEncoding, DoublesIacInDataAndSubnegotiations) {
  std::string out;
  const uint8_t data[] = {'a', 0xFF, 'b'};
  append_escaped(out, data, 3);
  EXPECT_EQ(out, "a\xff\xff" "b");
  out.clear();
  const uint8_t body[] = {1, 0, 0, 0xFF, 0xFF};
  append_subnegotiation(out, 44, body, 5);
  EXPECT_EQ(out, bytes({IAC, SB, 44, 1, 0, 0, 255, 255, 255, 255, IAC, SE}));
}

// Two sides wired back to back: what one sends the other negotiates, until nobody sends.
TEST(TelnetOptions, TwoSidesAgreeWithoutLoopingAndRefuseTheRest) {
  Options client({OPT_BINARY, OPT_SGA, OPT_COM_PORT}, {OPT_BINARY, OPT_SGA});
  Options server({OPT_BINARY, OPT_SGA, OPT_ECHO}, {OPT_BINARY, OPT_SGA, OPT_COM_PORT});
  std::string to_server, to_client;
  client.offer(to_server);
  server.offer(to_client);
  int rounds = 0;
  // This takes two rounds: in the first the crossed offers answer each other silently and the
  // client sends DONT for option 1; in the second the server records that without a reply. The
  // limit of 20 keeps an endless exchange from hanging the test.
  while ((!to_server.empty() || !to_client.empty()) && rounds < 20) {
    ++rounds;
    std::string a, b;
    // Options appends whole three-byte messages, IAC verb option, so fixed steps find each verb at
    // i + 1.
    for (size_t i = 0; i + 3 <= to_server.size(); i += 3)
      server.negotiate(static_cast<uint8_t>(to_server[i + 1]), static_cast<uint8_t>(to_server[i + 2]), b);
    for (size_t i = 0; i + 3 <= to_client.size(); i += 3)
      client.negotiate(static_cast<uint8_t>(to_client[i + 1]), static_cast<uint8_t>(to_client[i + 2]), a);
    to_server = a;
    to_client = b;
  }
  EXPECT_LT(rounds, 4);
  EXPECT_TRUE(client.local_on(OPT_COM_PORT));
  EXPECT_TRUE(client.local_on(OPT_BINARY) && client.remote_on(OPT_BINARY));
  EXPECT_TRUE(client.local_on(OPT_SGA) && client.remote_on(OPT_SGA));
  EXPECT_TRUE(server.remote_on(OPT_COM_PORT));
  EXPECT_FALSE(client.remote_on(OPT_ECHO));  // the server's WILL ECHO was refused
}

TEST(TelnetOptions, APeerThatKeepsAskingForARefusedOptionGetsAFewRefusalsOnly) {
  Options side({OPT_BINARY}, {});
  std::string out;
  // Refusals are counted per option, so 50 requests for option 24 give three WONT, and 50 for
  // option 1 still give three DONT.
  for (int i = 0; i < 50; ++i) side.negotiate(DO, 24, out);  // terminal type, again and again
  for (int i = 0; i < 50; ++i) side.negotiate(WILL, 1, out);
  EXPECT_EQ(out, bytes({IAC, WONT, 24, IAC, WONT, 24, IAC, WONT, 24, IAC, DONT, 1, IAC, DONT, 1, IAC, DONT, 1}));
  out.clear();
  side.offer(out);
  side.negotiate(DONT, OPT_BINARY, out);  // our offer refused: no answer to that
  EXPECT_EQ(out, bytes({IAC, WILL, OPT_BINARY}));
  EXPECT_TRUE(side.local_refused(OPT_BINARY));
}

}  // namespace
}  // namespace talveros::telnet
