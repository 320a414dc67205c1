// TALVEROS on a network port against peers this project did not write: ser2net (in front of
// fenk-sim's pty) and pyserial (as a client of fenk-sim --rfc2217), and against fenk-sim
// --rfc2217 itself, where the session must look as it does over a pty.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "formats/intel_hex_records.h"
#include "model/param_block.h"
#include "testing/external_tool.h"
#include "testing/fenk_sim_reports.h"
#include "testing/modem_line.h"
#include "testing/pty_session.h"
#include "testing/round_trip_settings.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

// A local port nobody listens on now (bound to 0 and read back).
int free_local_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The image as Intel-Hex records from address 0, 16 bytes a line, CR LF.
std::string hex_image(const std::string& image) {
  std::string text;
  char record[intel_hex_record_length(16) + 1];
  for (size_t at = 0; at < image.size(); at += 16) {
    size_t n = encode_intel_hex_record(record, INTEL_HEX_DATA, static_cast<uint16_t>(at),
                                       reinterpret_cast<const uint8_t*>(image.data() + at), 16);
    text.append(record, n).append("\r\n");
  }
  return text + INTEL_HEX_END_RECORD + "\r\n";
}

class NetworkPortE2E : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> start_sim(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--log", "fenk.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto s = std::make_unique<PtySession>(FENK_SIM_BINARY, args, dir.path());
    EXPECT_TRUE(s->wait_for_text("bereit")) << s->screen().all();
    return s;
  }
  std::unique_ptr<PtySession> start_talveros(const std::string& port_name) {
    std::vector<std::string> args{"--trace", "trace.txt"};
    if (!port_name.empty()) args.insert(args.begin(), {"--com1", port_name});
    auto s = std::make_unique<PtySession>(TALVEROS_BINARY, args, dir.path());
    EXPECT_TRUE(s->wait_for_text("Auswahl:")) << s->screen().all();
    return s;
  }
  // ser2net with a configuration of the test's own, on a free local port, in front of device.
  // Never the package's configuration (it names the machine's console): the test refuses a
  // configuration that names any /dev/ttyS*.
  std::unique_ptr<PtySession> start_ser2net(const std::string& device, int port) {
    std::ostringstream config;
    config << "connection: &fenk\n"
           << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << port << "\n"
           << "  connector: serialdev," << device << ",19200n81,local\n"
           << "  options:\n    kickolduser: true\n";
    std::string text = config.str();
    if (text.find("/dev/ttyS") != std::string::npos) {
      ADD_FAILURE() << "the ser2net configuration names a /dev/ttyS device: " << text;
      return nullptr;
    }
    dir.write_file("ser2net.yaml", text);
    auto s = std::make_unique<PtySession>("/usr/sbin/ser2net",
                                          std::vector<std::string>{"-n", "-d", "-c", dir.file("ser2net.yaml"), "-P",
                                                                   dir.file("ser2net.pid")},
                                          dir.path());
    // Ready once it takes connections.
    for (int i = 0; i < 100; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(fd);
      if (up) return s;
      usleep(20000);
    }
    ADD_FAILURE() << "ser2net did not come up: " << s->screen().all();
    return s;
  }
  // The pty behind the simulator's link.
  std::string linked_pty(const std::string& link) {
    char target[256];
    ssize_t n = readlink(dir.file(link).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
  }
  // From a menu under the main menu (in_main: from the main menu itself).
  void quit(PtySession& t, bool in_main = false) {
    if (!in_main) step(t, "\x1b", "HAUPTMENUE");
    step(t, "\x1b", "Wollen Sie das Programm beenden (J/N) ?");
    t.send("J");
    EXPECT_EQ(t.wait_exit(), 255);
  }
  std::string file(const std::string& name) { return dir.read_file(name); }
  void step(PtySession& t, const std::string& keys, const std::string& text, std::chrono::milliseconds wait = 10s) {
    t.send(keys);
    ASSERT_TRUE(t.wait_for_text(text, wait)) << keys << " -> " << text << "\n" << t.screen().all();
  }

  testing::TempDir dir;
};

TEST_F(NetworkPortE2E, ThroughSer2netTheRemoteStartAChipFunctionAndATwoKibRoundTripWork) {
  if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  std::mt19937 random(2217);
  std::string image(0x800, '\0');
  for (char& c : image) c = static_cast<char>(random());
  const std::string hex = hex_image(image);
  dir.write_file("IMAGE.HEX", hex);
  ParamBlock p = testing::image_round_trip_settings();
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));

  auto sim = start_sim({"--link", "FENK"});
  std::string pty = linked_pty("FENK");
  ASSERT_FALSE(pty.empty()) << sim->screen().all();
  int port = free_local_port();
  auto ser2net = start_ser2net(pty, port);
  ASSERT_TRUE(ser2net);
  auto t = start_talveros("rfc2217://127.0.0.1:" + std::to_string(port));

  // The remote start: both lists and the chip status.
  step(*t, "1", "Typ-Adressbereich: 00000 - 07FFF", 30s);
  EXPECT_EQ(t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  // A chip function.
  step(*t, "8", "Splitt-Funktion:  BYTE-WISE");
  step(*t, "1", "Funktion ausgefuehrt !", 30s);
  step(*t, "\x1b", "HAUPTMENUE");
  // 2 KiB to the FENK's RAM and back.
  step(*t, "2", "Intel-Hex-Datei lesen/schreiben");
  step(*t, "1", "Einlesen beendet.");
  step(*t, "\x1b", "HAUPTMENUE");
  step(*t, "9", "Senden: Puffer 00000 - 007FF");
  step(*t, "1", "Senden beendet.", 30s);
  step(*t, "6", "Empfang beendet.", 30s);
  step(*t, "\x1b", "HAUPTMENUE");
  step(*t, "2", "Intel-Hex-Datei lesen/schreiben");
  step(*t, "2", "(J/N)");
  step(*t, "J", "Hex-Datei geschrieben.");
  EXPECT_TRUE(dir.read_file("BACK.HEX") == hex) << "the image came back changed";

  quit(*t);
  std::string trace = file("trace.txt");
  EXPECT_NE(trace.find("open    COM1 rfc2217://127.0.0.1:" + std::to_string(port)), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Server: COM-PORT-OPTION angenommen"), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Server: 19200 Bd"), std::string::npos) << trace;
  // ser2net on a pty has no modem lines: it leaves DTR/RTS unanswered, and CTS counts as on.
  EXPECT_NE(trace.find("keine Modemleitungen"), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Verbindung beendet"), std::string::npos) << trace;
}

// ser2net in front of a line with modem lines (the modem-line shim on fenk-sim's pty): ser2net
// answers DTR/RTS, so TALVEROS takes it for a server with modem lines, and reports the FENK's CTS
// as it polls it. fenk-sim, ser2net and TALVEROS as one chain; the shim only in ser2net, which
// is never sanitized.
class Ser2netModemLinesE2E : public NetworkPortE2E {
 protected:
  Ser2netModemLinesE2E() : line(dir.file("modem")) {}

  void start_chain(const ParamBlock& p, std::vector<std::string> sim_options = {}) {
    dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
    std::vector<std::string> sim_args{"--link", "FENK", "--modem-lines", line.state_file()};
    sim_args.insert(sim_args.end(), sim_options.begin(), sim_options.end());
    sim = start_sim(sim_args);
    std::string pty = linked_pty("FENK");
    ASSERT_FALSE(pty.empty()) << sim->screen().all();
    int port = free_local_port();
    {
      testing::ModemLine::Preload shim(line, dir.file("FENK"));
      ser2net = start_ser2net(pty, port);
    }
    ASSERT_TRUE(ser2net);
    t = start_talveros("rfc2217://127.0.0.1:" + std::to_string(port));
  }
  void sim_command(const std::string& command) {
    sim->send(command + "\r");
    ASSERT_TRUE(sim->wait_for_text("ok " + command)) << sim->screen().all();
  }
  // A poll round of ser2net and more: a change of the FENK's CTS has been told by then.
  static void let_ser2net_poll() { std::this_thread::sleep_for(2500ms); }
  // Whether the PC's DTR/RTS on fenk-sim's line come to on (or off) within a moment.
  bool wait_for_pc_lines(bool on) {
    for (int i = 0; i < 100; ++i) {
      if (line.pc_dtr_rts() == on) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  testing::ModemLine line;
  std::unique_ptr<PtySession> sim, ser2net, t;
};

// ser2net answers TALVEROS's DTR/RTS and reports the shim's lines (CTS, DSR and CD on), where on
// a plain pty it leaves DTR/RTS unanswered and reports 00.
TEST_F(Ser2netModemLinesE2E, TheServerHasModemLinesReportsCtsOnAndTakesDtrRts) {
  if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  ParamBlock p{};
  set_defaults(p);
  ASSERT_NO_FATAL_FAILURE(start_chain(p));
  // fenk-sim answers only while the PC's DTR and RTS are on: they reached it through ser2net.
  step(*t, "1", "Typ-Adressbereich: 00000 - 07FFF", 30s);
  EXPECT_EQ(t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
  // TALVEROS drops them after each exchange; that reached it too.
  EXPECT_TRUE(wait_for_pc_lines(false)) << "DTR/RTS as the line has them: "
                                        << (line.pc_dtr_rts() ? (*line.pc_dtr_rts() ? "on" : "off") : "never set");
  quit(*t);
  std::string trace = file("trace.txt");
  EXPECT_NE(trace.find("net     Server: Modemleitungen vorhanden (DTR"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("keine Modemleitungen"), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Modemstatus B0: CTS an"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(": CTS aus"), std::string::npos) << trace;
}

// CTS dropped while the connection is up: ser2net tells it at its next poll, and the next command
// breaks off after the CTS limit and the allowance for a server that polls. With CTS back (told
// up to a poll round late, within that allowance) the next command is answered.
TEST_F(Ser2netModemLinesE2E, CtsLowBeforeACommandBreaksItAfterTheLimitAndTheServersDelay) {
  if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  ParamBlock p{};
  set_defaults(p);
  ASSERT_NO_FATAL_FAILURE(start_chain(p));
  step(*t, "1", "Typ-Adressbereich: 00000 - 07FFF", 30s);  // connected, CTS told on
  step(*t, "\x1b", "HAUPTMENUE");
  std::string log_before = file("fenk.log");
  ASSERT_NO_FATAL_FAILURE(sim_command("cts off"));
  let_ser2net_poll();
  auto asked = std::chrono::steady_clock::now();
  t->send("1");
  ASSERT_TRUE(t->wait_for_text("REMOTE CONTROL unterbrochen !", 15s)) << t->screen().all();
  auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 8s);
  EXPECT_EQ(file("fenk.log"), log_before);  // no whole command reached the FENK
  EXPECT_TRUE(wait_for_pc_lines(false));
  ASSERT_NO_FATAL_FAILURE(sim_command("cts on"));
  step(*t, "1", "Typ-Adressbereich: 00000 - 07FFF", 30s);
  quit(*t);
  std::string trace = file("trace.txt");
  size_t lines_at = trace.find("net     Server: Modemleitungen vorhanden");
  ASSERT_NE(lines_at, std::string::npos) << trace;
  size_t off_at = trace.find("net     Modemstatus 01: CTS aus\n", lines_at);
  EXPECT_NE(off_at, std::string::npos) << trace;
  EXPECT_NE(trace.find("timeout 2000 ms: CTS", off_at), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Modemstatus 11: CTS an\n", off_at), std::string::npos) << trace;
}

// CTS low for a while inside a 2 KiB send at 19200 (some 3 s on the line): the send waits and
// completes, every byte in the FENK's RAM, with no CTS time-out. ser2net polls the lines once a
// second, counted from the connect that the send's start makes, so a drop shorter than a poll may
// never be told at all (seen with half a second right after the start): CTS is held low until the
// notice has come (the trace shows it) and then raised, so the drop is told, off and on, one poll
// apart.
TEST_F(Ser2netModemLinesE2E, ACtsDropSer2netTellsOnlyDelaysTheSend) {
  if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh)";
  ParamBlock p{};
  set_defaults(p);
  p.xfer_send_start = 0;
  p.xfer_send_end = 0x7FF;
  p.xfer_dev_start = 0;
  ASSERT_NO_FATAL_FAILURE(start_chain(p, {"--baud", "19200"}));
  step(*t, "9", "Senden: Puffer 00000 - 007FF");
  step(*t, "1", "(Abbruch mit jeder Taste)");
  ASSERT_NO_FATAL_FAILURE(sim_command("cts off"));
  // The trace is written within 100 ms of an event.
  auto end = std::chrono::steady_clock::now() + 3s;
  while (file("trace.txt").find("net     Modemstatus 01: CTS aus\n") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  ASSERT_NE(file("trace.txt").find("net     Modemstatus 01: CTS aus\n"), std::string::npos) << file("trace.txt");
  ASSERT_NO_FATAL_FAILURE(sim_command("cts on"));
  ASSERT_TRUE(t->wait_for_text("Senden beendet.", 30s)) << t->screen().all();
  EXPECT_EQ(testing::wait_for_ram_report(*sim, 5s), "RAM empfangen: 2048 Bytes") << sim->screen().all();
  quit(*t);
  std::string trace = file("trace.txt");
  EXPECT_NE(trace.find("net     Server: Modemleitungen vorhanden"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("ms: CTS"), std::string::npos) << trace;
  size_t off_at = trace.find("net     Modemstatus 01: CTS aus\n");
  EXPECT_NE(trace.find("net     Modemstatus 11: CTS an\n", off_at), std::string::npos) << trace;
}

// One session (remote start, a chip function, an image to the FENK's RAM and back) in its own
// folder, over a pty linked as COM1 or over fenk-sim --rfc2217: the screens after each step and the
// FENK's command log.
struct SessionRecord {
  std::vector<std::string> screens;
  std::string fenk_log;
  std::string back_hex;
};

std::string served_name(PtySession& sim);

SessionRecord run_session(bool over_network) {
  testing::TempDir dir;
  std::mt19937 random(54);
  std::string image(0x800, '\0');
  for (char& c : image) c = static_cast<char>(random());
  dir.write_file("IMAGE.HEX", hex_image(image));
  ParamBlock p = testing::image_round_trip_settings();
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
  std::vector<std::string> sim_args{"--log", "fenk.log", over_network ? "--rfc2217" : "--link",
                                    over_network ? "127.0.0.1:0" : "COM1"};
  PtySession sim(FENK_SIM_BINARY, sim_args, dir.path());
  EXPECT_TRUE(sim.wait_for_text("bereit"));
  std::vector<std::string> args;
  if (over_network) args = {"--com1", served_name(sim)};
  PtySession t(TALVEROS_BINARY, args, dir.path());
  SessionRecord record;
  auto step = [&](const char* keys, const char* text) {
    t.send(keys);
    EXPECT_TRUE(t.wait_for_text(text, 30s)) << keys << " -> " << text << "\n" << t.screen().all();
    t.wait_idle();
    record.screens.push_back(t.screen().all());
  };
  step("", "Auswahl:");
  step("1", "Typ-Adressbereich: 00000 - 07FFF");
  step("8", "Splitt-Funktion:  BYTE-WISE");
  step("1", "Funktion ausgefuehrt !");
  step("\x1b", "HAUPTMENUE");
  step("2", "Intel-Hex-Datei lesen/schreiben");
  step("1", "Einlesen beendet.");
  step("\x1b", "HAUPTMENUE");
  step("9", "Senden: Puffer 00000 - 007FF");
  step("1", "Senden beendet.");
  step("6", "Empfang beendet.");
  step("\x1b", "HAUPTMENUE");
  step("2", "Intel-Hex-Datei lesen/schreiben");
  step("2", "(J/N)");
  step("J", "Hex-Datei geschrieben.");
  record.fenk_log = dir.read_file("fenk.log");
  record.back_hex = dir.read_file("BACK.HEX");
  return record;
}

// The "bereit" line of fenk-sim --rfc2217 names the port it listens on.
std::string served_name(PtySession& sim) {
  if (!sim.wait_for_text(" -> ")) return "";
  std::string all = sim.output();
  size_t at = all.find("rfc2217://");
  if (at == std::string::npos) return "";
  size_t end = all.find_first_of(" \r\n", at);
  return all.substr(at, end - at);
}

// CTS over the network: fenk-sim --rfc2217 reports its CTS in modem-state notices. Dropped for good
// inside a record of a send, it ends the send with the message of a missing CTS, after the CTS
// limit and the second a server may take to tell; the line stays, and the FENK answers again once
// CTS is back. The trace shows the notices.
TEST_F(NetworkPortE2E, CtsHeldLowByTheServerEndsASendAsOnALocalPort) {
  ParamBlock p{};
  set_defaults(p);
  p.xfer_send_start = 0;
  p.xfer_send_end = 0x7FFF;  // far more than goes out in the moment before CTS drops
  p.xfer_dev_start = 0;
  dir.write_file("PARAME.T21", std::string(reinterpret_cast<const char*>(&p), sizeof p));
  auto sim = start_sim({"--rfc2217", "127.0.0.1:0", "--baud", "19200"});
  auto t = start_talveros(served_name(*sim));
  step(*t, "9", "Senden: Puffer 00000 - 07FFF");
  step(*t, "1", "(Abbruch mit jeder Taste)");
  // Inside a record: at a record's line end the CTS wait has no limit (only a key ends it), so a
  // drop at a moment of the test's choosing could land there.
  sim->send("cts off record\r");
  ASSERT_TRUE(sim->wait_for_text("CTS aus im Datensatz")) << sim->output();
  ASSERT_TRUE(t->wait_for_text("Taste gedrueckt, Senden abgebrochen.", 30s)) << t->screen().all();
  EXPECT_FALSE(t->wait_for_text("REMOTE CONTROL unterbrochen", 100ms)) << t->screen().all();
  sim->send("cts on\r");
  ASSERT_TRUE(sim->wait_for_text("ok cts on")) << sim->output();
  for (const char* key : {"5", "1", "2", "3"}) t->send(key);
  step(*t, "\r", "FENK-RAM-Start 00123");
  quit(*t);
  std::string trace = file("trace.txt");
  EXPECT_NE(trace.find("Modemleitungen vorhanden"), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Modemstatus 01: CTS aus"), std::string::npos) << trace;
  EXPECT_NE(trace.find("net     Modemstatus 11: CTS an"), std::string::npos) << trace;
  EXPECT_NE(trace.find("timeout 2000 ms: CTS"), std::string::npos) << trace;  // the limit and the report delay
}

// COM1 as a link whose text is the network name; nobody listens at first, then fenk-sim does.
TEST_F(NetworkPortE2E, ARefusedConnectionIsReportedAndTheNextCommandConnectsOnceTheServerIsThere) {
  int port = free_local_port();
  const std::string name = "rfc2217://127.0.0.1:" + std::to_string(port);
  ASSERT_EQ(symlink(name.c_str(), dir.file("COM1").c_str()), 0);
  auto t = start_talveros("");
  t->send("1");
  ASSERT_TRUE(t->wait_until([](auto& v) { return v.contains("REMOTE CONTROL unterbrochen !  Verbindung abgelehnt ("); },
                            10s))
      << t->screen().all();
  EXPECT_EQ(t->screen().text(2, 3, 10), "HAUPTMENUE");

  auto sim = start_sim({"--rfc2217", "127.0.0.1:" + std::to_string(port)});
  ASSERT_EQ(served_name(*sim), name);
  step(*t, "1", "Typ-Adressbereich: 00000 - 07FFF", 30s);
  EXPECT_EQ(t->screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");

  // The server goes away: the next command reports the lost connection, as for a pulled adapter.
  sim.reset();
  step(*t, "\x1b", "HAUPTMENUE");
  t->send("1");
  ASSERT_TRUE(t->wait_until(
      [](auto& v) {
        return v.contains("REMOTE CONTROL unterbrochen !  Verbindung zum FENK getrennt (") ||
               v.contains("REMOTE CONTROL unterbrochen !  Verbindung abgelehnt (");
      },
      10s))
      << t->screen().all();
  quit(*t, true);
  std::string trace = file("trace.txt");
  EXPECT_NE(trace.find("open    COM1 " + name), std::string::npos) << trace;
}

TEST_F(NetworkPortE2E, TheSameSessionOverFenkSimRfc2217GivesTheScreensAndTheFenkLogOfThePty) {
  SessionRecord pty = run_session(false);
  SessionRecord net = run_session(true);
  ASSERT_EQ(pty.screens.size(), net.screens.size());
  for (size_t i = 0; i < pty.screens.size(); ++i) EXPECT_EQ(pty.screens[i], net.screens[i]) << "after step " << i;
  EXPECT_EQ(pty.fenk_log, net.fenk_log);
  EXPECT_FALSE(pty.fenk_log.empty());
  EXPECT_TRUE(net.back_hex == pty.back_hex && !net.back_hex.empty()) << "the image came back differently";
}

// pyserial, an RFC 2217 client this project did not write, against fenk-sim --rfc2217.
constexpr char PYSERIAL_CLIENT[] = R"(import sys, time, serial
port = serial.serial_for_url(sys.argv[1], baudrate=9600, bytesize=7, parity='N', stopbits=1, timeout=3)
def wait_cts(want):
    end = time.time() + 5
    while time.time() < end:
        if port.cts == want: return True
        time.sleep(0.02)
    return False
port.dtr = True
port.rts = True
port.write(b'C\r')
print('reply', port.read(3))
port.dtr = False
port.write(b'C\r')
time.sleep(0.5)
print('waiting while DTR off', port.in_waiting)
port.dtr = True
print('reply after DTR on', port.read(3))
print('cts', port.cts, flush=True)
sys.stdin.readline()
print('cts went off', wait_cts(False), flush=True)
sys.stdin.readline()
print('cts came on', wait_cts(True), flush=True)
port.close()
print('done')
)";

TEST_F(NetworkPortE2E, PyserialAsClientOfTheSimulatorSetsTheLineSeesCtsAndTalksBothWays) {
  if (access("/usr/bin/python3", X_OK) != 0 ||
      testing::run_tool("/usr/bin/python3", {"-c", "import serial.rfc2217"}) != 0)
    GTEST_SKIP() << "python3-serial is not installed (tools/install-deps.sh)";
  auto sim = start_sim({"--rfc2217", "127.0.0.1:0"});
  std::string name = served_name(*sim);
  ASSERT_FALSE(name.empty()) << sim->output();
  dir.write_file("client.py", PYSERIAL_CLIENT);
  PtySession py("/usr/bin/python3", {dir.file("client.py"), name}, dir.path());
  ASSERT_TRUE(py.wait_for_text("cts True")) << py.output();
  // The settings reached the simulator's line; the FENK answered "C" (status character and CR LF
  // framing as over a pty), and held its answer while DTR was off.
  EXPECT_TRUE(sim->wait_for_text("rfc2217: 9600 bit/s 7N1")) << sim->output();
  EXPECT_NE(py.output().find("reply b'C0*'"), std::string::npos) << py.output();
  EXPECT_NE(py.output().find("waiting while DTR off 0"), std::string::npos) << py.output();
  EXPECT_NE(py.output().find("reply after DTR on b'C0*'"), std::string::npos) << py.output();
  std::vector<std::string> log;
  {
    std::istringstream in(file("fenk.log"));
    for (std::string l; std::getline(in, l);) log.push_back(l);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"C", "C"}));

  sim->send("cts off\r");
  ASSERT_TRUE(sim->wait_for_text("ok cts off"));
  py.send("\n");
  EXPECT_TRUE(py.wait_for_text("cts went off True")) << py.output();
  sim->send("cts on\r");
  ASSERT_TRUE(sim->wait_for_text("ok cts on"));
  py.send("\n");
  EXPECT_TRUE(py.wait_for_text("cts came on True")) << py.output();
  EXPECT_TRUE(py.wait_for_text("done")) << py.output();
}

}  // namespace
}  // namespace talveros
