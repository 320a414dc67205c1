// talveros --batch as a script or a build calls it: the real program without a terminal against
// fenk-sim on a pty linked in a temporary directory, what it prints, its exit code, and what the
// FENK got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/param_block.h"
#include "testing/captured_run.h"
#include "testing/external_tool.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::CapturedRun;
using testing::PtySession;

// The image the tests program: 2 KiB (an M2716) of a pattern that differs from the erased FFh.
std::string firmware(size_t size = 0x800) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
  return bytes;
}

// The image as Intel-Hex records of 16 bytes with CR LF, as a build would hand it over.
std::string intel_hex(const std::string& bytes) {
  std::string text;
  char line[80];
  for (size_t at = 0; at < bytes.size(); at += 16) {
    size_t n = std::min<size_t>(16, bytes.size() - at);
    unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
    int len = std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
    for (size_t i = 0; i < n; ++i) {
      unsigned b = static_cast<uint8_t>(bytes[at + i]);
      sum += b;
      len += std::snprintf(line + len, sizeof line - len, "%02X", b);
    }
    std::snprintf(line + len, sizeof line - len, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\r\n";
}

class BatchE2E : public ::testing::Test {
 protected:
  void SetUp() override { start_sim(); }

  void start_sim() {
    sim = std::make_unique<PtySession>(FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1", "--log", "sim.log"},
                                       dir.path());
    ASSERT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
  }
  void control(const std::string& line) {
    sim->send(line + "\r");
    ASSERT_TRUE(sim->wait_for_text("ok " + line)) << sim->screen().all();
  }
  // The run in the test's directory, standard input from the text given.
  CapturedRun batch(std::vector<std::string> args, const std::string& input = "",
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    args.insert(args.begin(), "--batch");
    dir.write_file("answers.txt", input);
    std::string where = dir.path(), answers = dir.file("answers.txt");
    CapturedRun run = testing::run_captured(
        TALVEROS_BINARY, args,
        [where, answers] {
          int in = open(answers.c_str(), O_RDONLY);
          return chdir(where.c_str()) == 0 && in >= 0 && dup2(in, 0) == 0;
        },
        limit);
    // A script reads plain lines: no escape sequence, ever.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    return run;
  }
  std::string commands_received() { return dir.read_file("sim.log"); }

  testing::TempDir dir;
  std::unique_ptr<PtySession> sim;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(BatchE2E, ABuildProgramsAndVerifiesTheImageAndTheFenkRamHoldsIt) {
  dir.write_file("fw.hex", intel_hex(firmware()));
  CapturedRun run = batch({"--com1", "COM1", "load", "fw.hex", "chip", "m2716", "send", "program", "verify"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "load: Einlesen beendet. (Intel-Hex, 00000 - 007FF, 2048 Bytes gespeichert)\n")) << run.out;
  EXPECT_TRUE(has(run.out, "chip: Schaltkreisauswahl ausgefuehrt ! Schaltkreis-Typ: M2716  Typ-Adressbereich: 00000 - 007FF\n"))
      << run.out;
  EXPECT_TRUE(has(run.out, "send: Senden beendet. (00000 - 007FF -> FENK-RAM 00000)\n")) << run.out;
  EXPECT_TRUE(has(run.out, "program: Funktion ausgefuehrt ! (00000 - 007FF)\n")) << run.out;
  EXPECT_TRUE(has(run.out, "verify: Funktion ausgefuehrt ! (00000 - 007FF)\n")) << run.out;
  EXPECT_TRUE(run.out.ends_with("Ergebnis: alle Schritte ausgefuehrt.\n")) << run.out;
  // Progress goes to a terminal only; this standard error is a file.
  EXPECT_EQ(run.err, "");

  control("ram save " + dir.file("ram.bin"));
  EXPECT_EQ(dir.read_file("ram.bin").substr(0, 0x800), firmware());

  // And back: the FENK RAM into the buffer and a file; --quiet leaves only the verdict.
  CapturedRun back = batch({"--com1", "COM1", "--quiet", "--range", "0-7FF", "receive", "save", "back.bin"});
  ASSERT_EQ(back.exit_code, 0) << back.out << back.err;
  EXPECT_EQ(back.out, "Ergebnis: alle Schritte ausgefuehrt.\n");
  EXPECT_EQ(dir.read_file("back.bin"), firmware());
}

// The options change the function line as the menu's keys would, each change sent at once; a
// value the line holds already is not sent again. The automatic identification selects the socket's chip.
TEST_F(BatchE2E, OptionsChangeTheFunctionLineAndChipAutoIdentifies) {
  control("socket M27C64");
  CapturedRun run = batch({"--com1", "COM1", "--ram", "100", "--chip-range", "0-3FF", "--split", "0", "chip", "auto",
                           "verify", "blank"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "chip: Automatische Schaltkreisauswahl ausgefuehrt ! Schaltkreis-Typ: M27C64  "
                           "Typ-Adressbereich: 00000 - 01FFF\n"))
      << run.out;
  EXPECT_TRUE(has(run.out, "verify: Funktion ausgefuehrt ! (00000 - 003FF)\n")) << run.out;
  EXPECT_TRUE(has(run.out, "blank: Funktion ausgefuehrt ! (00000 - 003FF)\n")) << run.out;
  std::string log = commands_received();
  EXPECT_TRUE(has(log, "\nV0,00000,00000,01FFF\nV0,00100,00000,01FFF\nV0,00100,00000,003FF\nN\n")) << log;
  // The FENK keeps the range the verify line gave it: blank finds it there and sends it unchanged.
  EXPECT_TRUE(has(log, "\nY1,071C3,071C3\nB00000,003FF\nN\n")) << log;
}

// PARAME.T21 gives the defaults (here the FENK RAM start of a send) and stays as it was.
TEST_F(BatchE2E, TheSettingsFileGivesTheDefaultsAndIsNeverWritten) {
  ParamBlock p;
  set_defaults(p);
  p.xfer_dev_start = 0x200;
  const std::string settings(reinterpret_cast<const char*>(&p), sizeof p);
  dir.write_file("PARAME.T21", settings);
  dir.write_file("fw.hex", intel_hex(firmware()));
  CapturedRun run = batch({"--com1", "COM1", "load", "fw.hex", "send"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "send: Senden beendet. (00000 - 007FF -> FENK-RAM 00200)\n")) << run.out;
  EXPECT_TRUE(has(commands_received(), "\nI1,1,00200\n")) << commands_received();
  EXPECT_EQ(dir.read_file("PARAME.T21"), settings);
}

TEST_F(BatchE2E, PcsumGivesTheBuffersSumAndCrc32) {
  dir.write_file("check.bin", "123456789");
  CapturedRun run = batch({"load", "check.bin", "pcsum"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "pcsum: Additive Summe = 01DD, CRC-32 = CBF43926 (00000 - 00008)\n")) << run.out;
}

TEST_F(BatchE2E, AFailureOnTheChipExitsOneWithTheMenusTextAndTheAddresses) {
  struct Case {
    std::string situation;  // fenk-sim's control line before the run
    std::vector<std::string> steps;
    std::string shown;
  };
  const Case cases[] = {
      {"chip programmed", {"blank"}, "blank: Schaltkreis nicht geloescht ! Schaltkreis: Daten 00 Adresse 00000 (00000 - 007FF)\n"},
      {"fail chip T", {"send", "program"},
       "program: Fehler Illegal-Bit-Test ! RAM: Daten FF Adresse 00000, Schaltkreis: Daten FF Adresse 00000"},
      {"chip out", {"erase"}, "erase: Ist ein Schaltkreis im richtigen Sockel eingesetzt ? (00000 - 007FF)\n"},
      {"chip programmed", {"verify"}, "verify: Datenvergleichsfehler ! RAM: Daten"},
  };
  for (const Case& c : cases) {
    control(c.situation);
    std::vector<std::string> args = {"--com1", "COM1", "chip", "M2716"};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    CapturedRun run = batch(args);
    EXPECT_EQ(run.exit_code, 1) << c.situation << "\n" << run.out << run.err;
    EXPECT_TRUE(has(run.out, c.shown)) << c.situation << "\n" << run.out;
    EXPECT_TRUE(run.out.ends_with("Ergebnis: FEHLER am Schaltkreis (Exit-Code 1).\n")) << run.out;
    control("chip in");
    control("chip blank");
  }
}

TEST_F(BatchE2E, ASilentFenkExitsThreeWithinTheLinksTimeLimits) {
  control("silent on");
  // The guard of ten seconds is far beyond the link's limits (a reply within two seconds).
  CapturedRun run = batch({"--com1", "COM1", "chip", "M2716", "program"}, "", std::chrono::seconds(10));
  EXPECT_EQ(run.exit_code, 3) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "chip: REMOTE CONTROL unterbrochen !")) << run.out;
  EXPECT_TRUE(run.out.ends_with("Ergebnis: FEHLER der Verbindung zum FENK (Exit-Code 3).\n")) << run.out;
}

TEST_F(BatchE2E, AFileThatCannotBeReadOrWrittenExitsFour) {
  dir.write_file("bad.hex", ":10000000ZZ\r\n");
  dir.write_file("short.s19", "S1130000000102030405060708090A0B0C0D0E0F74\r\n");  // no end record
  dir.write_file("fw.hex", intel_hex(firmware()));
  ASSERT_EQ(mkdir(dir.file("a-directory.bin").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> steps;
    std::string shown;
  };
  const Case cases[] = {
      {{"load", "missing.hex"}, "load: missing.hex: Datei nicht gefunden."},
      {{"load", "bad.hex"}, "load: bad.hex: Hex-Formatfehler, Einlesen abgebrochen."},
      {{"load", "short.s19"}, "load: short.s19: Unerwartetes Ende der Hex-Datei."},
      {{"load", "fw.hex", "save", "a-directory.bin"}, "save: a-directory.bin: Fehler beim Einrichten der Datei."},
      {{"--range", "0-FF", "load", "fw.hex", "--format", "bin", "load", "fw.hex"},
       "Puffer voll, Einlesen beendet. (binaer, 00000 - 000FF, 256 Bytes gespeichert,"},
  };
  for (const Case& c : cases) {
    CapturedRun run = batch(c.steps);
    EXPECT_EQ(run.exit_code, 4) << c.steps[1] << "\n" << run.out << run.err;
    EXPECT_TRUE(has(run.out, c.shown)) << run.out;
  }
  EXPECT_EQ(commands_received(), "");  // a conversion needs no port
}

TEST_F(BatchE2E, AWrongCommandLineExitsTwoBeforeThePortIsOpened) {
  const std::vector<std::string> wrong[] = {
      {"--com1", "COM1", "--bogus", "chip", "M2716"},
      {"--com1", "COM1", "chip"},
      {"--com1", "COM1", "programm"},
      {"--com1", "COM1", "--repeat", "send"},
      {"--com1", "COM1", "--range", "800-7FF", "send"},
      {"--com1", "COM1", "--split", "7", "program"},
      {"--com1", "COM1", "--ram", "100000", "send"},
      {"--com1", "COM1", "load", "fw.hex", "save", "fw.txt"},
      {"--com1", "COM1", "--log", "chips.log", "program"},
      {"--com1", "COM1"},
  };
  for (const auto& args : wrong) {
    CapturedRun run = batch(args);
    EXPECT_EQ(run.exit_code, 2) << args.back() << "\n" << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(has(run.err, "talveros --batch: ")) << run.err;
  }
  EXPECT_EQ(commands_received(), "");
  CapturedRun help = batch({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(has(help.out, "Exit-Code:\n  0    alle Schritte ausgefuehrt")) << help.out;
}

TEST_F(BatchE2E, AConversionIsByteIdenticalToSrecCats) {
  if (!testing::tool_available("srec_cat")) GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
  dir.write_file("x.hex", intel_hex(firmware(0x1234)));
  CapturedRun run = batch({"load", "x.hex", "save", "y.bin"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(testing::run_tool("srec_cat", {dir.file("x.hex"), "-intel", "-o", dir.file("ref.bin"), "-binary"}), 0);
  EXPECT_EQ(dir.read_file("y.bin"), dir.read_file("ref.bin"));
  EXPECT_EQ(dir.read_file("y.bin"), firmware(0x1234));
  EXPECT_EQ(commands_received(), "");
}

TEST_F(BatchE2E, TheProductionLoopCountsEveryChipAndExitsOneAfterAFailure) {
  dir.write_file("fw.hex", intel_hex(firmware()));
  control("fail chip R");  // the first chip's programming fails, the second's succeeds
  CapturedRun run = batch({"--com1", "COM1", "--repeat", "--log", "chips.log", "load", "fw.hex", "chip", "M2716",
                           "send", "program", "verify"},
                          "\nq\n");
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "Schaltkreis 1, ")) << run.out;
  EXPECT_TRUE(has(run.out, "FEHLER, program: Datenvergleichsfehler (Lesen nach Programmieren) !")) << run.out;
  EXPECT_TRUE(has(run.out, "Schaltkreis 2, ")) << run.out;
  EXPECT_TRUE(has(run.out, ": gut\n")) << run.out;
  EXPECT_TRUE(run.out.ends_with("Ergebnis: 2 Schaltkreise, 1 gut, 1 fehlerhaft.\n")) << run.out;
  EXPECT_EQ(run.err, "Naechster Schaltkreis: Enter = weiter, q = Ende\nNaechster Schaltkreis: Enter = weiter, q = Ende\n");
  // The file, the chip list and the send are done once; program and verify once per chip.
  std::string log = commands_received();
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = 0; (at = log.find("\n" + line + "\n", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("I1,1,00000"), 1u) << log;
  EXPECT_EQ(count("S0,0A,00"), 1u) << log;
  EXPECT_EQ(count("P0,00000,00000,007FF"), 2u) << log;
  std::string chips = dir.read_file("chips.log");
  EXPECT_TRUE(has(chips, "Schaltkreis 1, ") && has(chips, "Schaltkreis 2, ") &&
              has(chips, "Ergebnis: 2 Schaltkreise, 1 gut, 1 fehlerhaft.\n"))
      << chips;
}

// Ctrl-C or SIGTERM inside a wait and inside a transfer: the run ends with 128 + the signal, and
// the FENK is left as a next run needs it.
TEST_F(BatchE2E, ASignalEndsTheRunAndLeavesTheFenkIdle) {
  dir.write_file("big.bin", firmware(0x40000));
  struct Case {
    int signal;
    std::vector<std::string> args;
    std::string running;  // on the terminal once the run is where the signal is to come
    int exit_code;
  };
  const Case cases[] = {
      {SIGINT, {"--batch", "--com1", "COM1", "chip", "M2716", "erase"}, "chip: ", 130},
      {SIGTERM, {"--batch", "--com1", "COM1", "load", "big.bin", "send"}, "send: ", 143},
  };
  for (const Case& c : cases) {
    if (c.signal == SIGINT) control("hang on");
    PtySession t(TALVEROS_BINARY, c.args, dir.path());
    ASSERT_TRUE(t.wait_for_text(c.running)) << t.screen().all();
    t.signal(c.signal);
    EXPECT_EQ(t.wait_exit(), c.exit_code) << t.output();
    EXPECT_TRUE(has(t.output(), "Ergebnis: abgebrochen (Exit-Code " + std::to_string(c.exit_code) + ").")) << t.output();
    control("hang off");
    // The next run finds the FENK taking commands, no half-sent line in its way.
    CapturedRun next = batch({"--com1", "COM1", "chip", "M2716", "sum"});
    EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
  }
}

}  // namespace
}  // namespace talveros

namespace talveros {
namespace {

// The same functions through the menus and through --batch: fenk-sim logs every command line it
// gets, and the two logs are the same, command for command.
TEST(BatchAndMenusE2E, TheFenkGetsTheSameCommandsInTheSameOrder) {
  auto sim_in = [](const testing::TempDir& dir) {
    auto sim = std::make_unique<PtySession>(FENK_SIM_BINARY, std::vector<std::string>{"--link", "COM1", "--log", "sim.log"},
                                            dir.path());
    EXPECT_TRUE(sim->wait_for_text("bereit")) << sim->screen().all();
    return sim;
  };

  testing::TempDir menus_dir;
  auto menus_sim = sim_in(menus_dir);
  {
    PtySession t(TALVEROS_BINARY, {}, menus_dir.path());
    ASSERT_TRUE(t.wait_for_text("Auswahl:")) << t.screen().all();
    struct Key {
      const char* keys;
      const char* shown;
    };
    const Key keys[] = {
        {"1", "Typ-Adressbereich: 00000 - 07FFF"},
        {"5", "3 = Schaltkreis-Endadresse"},           // Blank
        {"1", "Funktion ausgefuehrt !"},
        {"8", "Splitt-Funktion:  BYTE-WISE"},          // Programmieren
        {"1", "Funktion ausgefuehrt !"},
        {"6", "Splitt-Funktion:  BYTE-WISE"},          // Verify
        {"1", "Funktion ausgefuehrt !"},
        {"A", "3 = Schaltkreis-Endadresse"},           // Additive Summe
        {"1", "Additive  Summe ="},
        {"B", "Zyklische Summe"},
        {"1", "Zyklische Summe ="},
        {"\x1b", "HAUPTMENUE"},
        {"9", "FENK-RAM-Startadresse"},                // the transfer menu
        {"1", "Senden beendet."},
    };
    for (const Key& k : keys) {
      t.send(k.keys);
      ASSERT_TRUE(t.wait_for_text(k.shown)) << k.keys << " -> " << k.shown << "\n" << t.screen().all();
    }
    t.send("\x1b");
    ASSERT_TRUE(t.wait_for_text("HAUPTMENUE"));
    t.send("\x1b");
    ASSERT_TRUE(t.wait_for_text("Wollen Sie"));
    t.send("J");
    EXPECT_EQ(t.wait_exit(), 255);
  }

  testing::TempDir batch_dir;
  auto batch_sim = sim_in(batch_dir);
  std::string where = batch_dir.path();
  CapturedRun run = testing::run_captured(TALVEROS_BINARY,
                                          {"--batch", "--com1", "COM1", "blank", "program", "verify", "sum", "send"},
                                          [where] { return chdir(where.c_str()) == 0; });
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  std::string menus = menus_dir.read_file("sim.log"), batch = batch_dir.read_file("sim.log");
  for (const char* line : {"\nB00000,07FFF\n", "\nP0,00000,00000,07FFF\n", "\nV0,00000,00000,07FFF\n",
                           "\nA00000,07FFF\n", "\nK00000,07FFF\n", "\nY1,07284,07287\n", "\nI1,1,00000\n"})
    EXPECT_NE(menus.find(line), std::string::npos) << line << " not in\n" << menus;
  EXPECT_EQ(batch, menus);
}

}  // namespace
}  // namespace talveros
