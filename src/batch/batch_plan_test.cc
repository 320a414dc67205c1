/*
 * Checks the batch command line from the words to the finished plan, and the cleaning of output
 * lines. The plans are made by parse_batch_plan or as single steps written in place, so no port or
 * file is used. Error messages are compared in full, so a changed wording in the parser fails here
 * as well.
 */
#include "batch/batch_plan.h"

#include <gtest/gtest.h>

#include "batch/batch_reporter.h"

namespace talveros {
namespace {

TEST(BatchPlan, StepsKeepTheirOrderAndTheFormatAndOffsetWhereTheyStand) {
  // Mixes both ways of giving a value, "--format bin" and "--format=ihex", and changes format and
  // offset between load and save, so that each step must show its own pair.
  BatchPlan plan = parse_batch_plan({"--format", "bin", "--offset", "100", "load", "a.bin", "--format=ihex",
                                     "--offset", "0x0", "save", "b.out", "chip", "M27C256", "send", "--ram", "1000",
                                     "program", "--chip-range", "0-3FFF", "--split=2", "verify", "--range", "0-7FF",
                                     "sum", "pcsum", "--quiet"});
  ASSERT_EQ(plan.error, "");
  const StepKind kinds[] = {StepKind::LOAD, StepKind::SAVE,   StepKind::CHIP, StepKind::SEND,
                            StepKind::PROGRAM, StepKind::VERIFY, StepKind::SUM,  StepKind::PCSUM};
  // An ASSERT, because the loop below indexes kinds by the plan's step count and would run past
  // its end if there were more steps.
  ASSERT_EQ(plan.steps.size(), std::size(kinds));
  for (size_t i = 0; i < plan.steps.size(); ++i) EXPECT_EQ(plan.steps[i].kind, kinds[i]) << i;
  EXPECT_EQ(plan.steps[0].argument, "a.bin");
  EXPECT_EQ(plan.steps[0].format, FileFormat::BIN);
  EXPECT_EQ(plan.steps[0].offset, 0x100u);
  EXPECT_EQ(plan.steps[1].format, FileFormat::IHEX);
  // A given offset of 0 is not the same as none: an empty optional would not compare equal to 0u.
  EXPECT_EQ(plan.steps[1].offset, 0u);
  EXPECT_EQ(plan.steps[2].argument, "M27C256");
  // --ram stands behind send on the command line and still holds for the whole plan.
  EXPECT_EQ(plan.ram, 0x1000);
  ASSERT_TRUE(plan.chip_range);
  EXPECT_EQ(plan.chip_range->end, 0x3FFF);
  EXPECT_EQ(plan.split, '2');
  ASSERT_TRUE(plan.range);
  EXPECT_EQ(plan.range->end, 0x7FF);
  EXPECT_TRUE(plan.quiet);
  EXPECT_FALSE(plan.repeat);
  EXPECT_TRUE(plan_needs_port(plan));
}

TEST(BatchPlan, WrongCommandLinesNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Several cases sit just beyond a bound: 100000 has six digits where --ram takes five, 80000 is
  // one above 7FFFF, 7 is one above the last split digit, and 10000 is one above the S1 limit.
  const Case cases[] = {
      {{}, "Kein Schritt angegeben."},
      {{"--bogus", "send"}, "Unbekannte Option: --bogus"},
      {{"sned"}, "Unbekannter Schritt: sned"},
      {{"load"}, "load braucht eine Datei."},
      {{"chip"}, "chip braucht einen Typnamen."},
      {{"send", "--ram"}, "--ram braucht einen Wert."},
      {{"--quiet=1", "send"}, "--quiet nimmt keinen Wert."},
      {{"--ram", "100000", "send"}, "--ram: eine FENK-RAM-Adresse (hex, 00000 bis FFFFF), nicht '100000'."},
      {{"--range", "800-7FF", "send"}, "--range: START-ENDE (hex, hoechstens 7FFFF), nicht '800-7FF'."},
      {{"--range", "0-80000", "send"}, "--range: START-ENDE (hex, hoechstens 7FFFF), nicht '0-80000'."},
      {{"--chip-range", "0", "blank"}, "--chip-range: START-ENDE (hex, hoechstens FFFFF), nicht '0'."},
      {{"--split", "7", "program"}, "--split: eine Ziffer von 0 bis 6, nicht '7'."},
      {{"--format", "elf", "load", "x"}, "--format: ihex, srec, s1, s2, s3 oder bin, nicht 'elf'."},
      {{"--offset", "xyz", "load", "x"}, "--offset: eine Hexadezimalzahl, nicht 'xyz'."},
      {{"load", "x.hex", "save", "x.txt"}, "save x.txt: das Format ist an der Endung nicht zu erkennen; --format angeben."},
      {{"--offset", "10", "save", "x.bin"}, "save x.bin: --offset gilt nicht fuer Binaerdateien."},
      {{"--offset", "10000", "save", "x.s19"}, "Ungueltige Speicheradresse (max. 0FFFF hex im S1-Format zulaessig) !"},
      {{"--repeat", "load", "x.hex", "send"},
       "--repeat braucht einen Schritt, der am Schaltkreis arbeitet (copy, blank, verify, erase, program, fill, sum, "
       "chip auto)."},
      {{"--log", "l.txt", "program"}, "--log gilt nur mit --repeat."},
  };
  // The first word is added to a failure message to tell the cases apart; the empty list has none,
  // hence the test.
  for (const Case& c : cases) EXPECT_EQ(parse_batch_plan(c.args).error, c.error) << (c.args.empty() ? "" : c.args[0]);
  EXPECT_EQ(parse_batch_plan({"--help"}).error, "");
  // --help does not end the parsing, so a wrong word behind it still sets the error.
  EXPECT_TRUE(parse_batch_plan({"--help", "bogus-step-after-help"}).error.size() > 0);
}

TEST(BatchPlan, SaveFormatsComeFromTheEndingUnlessGiven) {
  struct Case {
    const char* name;
    FileFormat format;
  };
  // The names with capitals check that case does not matter; a.dat has no known ending and must
  // stay AUTO.
  const Case cases[] = {{"a.hex", FileFormat::IHEX}, {"A.IHX", FileFormat::IHEX}, {"a.s19", FileFormat::S1},
                        {"a.s28", FileFormat::S2},   {"a.S37", FileFormat::S3},   {"a.srec", FileFormat::SREC},
                        {"a.mot", FileFormat::SREC}, {"a.bin", FileFormat::BIN},  {"a.dat", FileFormat::AUTO}};
  for (const Case& c : cases) EXPECT_EQ(save_format({StepKind::SAVE, c.name, FileFormat::AUTO, std::nullopt}), c.format) << c.name;
  EXPECT_EQ(save_format({StepKind::SAVE, "a.hex", FileFormat::S2, std::nullopt}), FileFormat::S2);
}

TEST(BatchPlan, ThePortIsNeededOnlyForStepsThatTalkToTheFenk) {
  EXPECT_FALSE(plan_needs_port(parse_batch_plan({"load", "a.hex", "pcsum", "save", "b.bin"})));
  EXPECT_TRUE(plan_needs_port(parse_batch_plan({"load", "a.hex", "send"})));
  // The production loop repeats from the first step that works on the chip.
  BatchPlan plan = parse_batch_plan({"--repeat", "load", "a.hex", "chip", "M2716", "send", "chip", "auto", "program"});
  ASSERT_EQ(plan.error, "");
  // load, chip M2716 and send come first. Naming a type is not work on the chip, so chip auto at
  // index 3 is the first.
  EXPECT_EQ(first_chip_step(plan), 3u);
  EXPECT_EQ(first_chip_step(parse_batch_plan({"--repeat", "chip", "x", "sum"})), 1u);
}

TEST(BatchReporter, LinesArePlainTextWhateverTheFenkOrAFileNameHolds) {
  EXPECT_EQ(plain_text("Schaltkreis-Typ: \xE6PD2716   "), "Schaltkreis-Typ: dPD2716");
  // ESC becomes '?' while "[2J" stays as harmless letters; CR, LF, 7FH and FFH give the four marks
  // at the end.
  EXPECT_EQ(plain_text("a\x1b[2Jb\r\n\x7f\xff"), "a?[2Jb????");
}

}  // namespace
}  // namespace talveros
