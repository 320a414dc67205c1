// The command line of a run without the screen, parsed as a value: the steps in their order and
// the options. Nothing is opened or touched here, so a wrong command line ends the run (exit
// code 2) before the port, a file or the settings are used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talveros {

enum class StepKind { LOAD, SAVE, CHIP, SEND, RECEIVE, COPY, BLANK, VERIFY, ERASE, PROGRAM, FILL, SUM, PCSUM };

// The file formats of load and save. SREC on a save picks S1, S2 or S3 by the highest address.
enum class FileFormat { AUTO, IHEX, SREC, S1, S2, S3, BIN };

struct AddressRange {
  int32_t start = 0;
  int32_t end = 0;
};

struct BatchStep {
  StepKind kind;
  std::string argument;  // the file of load and save, the chip name ("auto") of chip
  // load and save: the --format and --offset in effect where the step stands.
  FileFormat format = FileFormat::AUTO;
  std::optional<uint32_t> offset;
};

struct BatchPlan {
  std::vector<BatchStep> steps;
  std::optional<int32_t> ram;                // --ram: FENK RAM start of transfers and functions
  std::optional<AddressRange> chip_range;    // --chip-range
  std::optional<char> split;                 // --split: '0' to '6'
  std::optional<AddressRange> range;         // --range: the working range of this run
  bool repeat = false;
  bool quiet = false;
  bool help = false;
  std::string log;                           // --log: the production loop's lines appended here
  std::string error;                         // not empty: the command line is wrong
};

BatchPlan parse_batch_plan(const std::vector<std::string>& args);

// The step's name as written on the command line (and in front of its output line).
const char* step_name(StepKind kind);
// The steps that talk to the FENK: all but load, save and pcsum.
bool step_needs_port(StepKind kind);
// The steps that run a function on the chip in the socket (the production loop repeats from the
// first of them): copy, blank, verify, erase, program, fill, sum and chip auto.
bool step_works_on_chip(const BatchStep& step);
bool plan_needs_port(const BatchPlan& plan);
// The index of the first step that works on the chip; steps.size() when none does.
size_t first_chip_step(const BatchPlan& plan);

// The format a save writes: the given one, else by the name's ending (.hex .ihx: Intel-Hex,
// .s19 .s28 .s37: S1/S2/S3, .srec .mot: S-records, .bin: binary); AUTO when neither tells.
FileFormat save_format(const BatchStep& step);

// --batch --help.
std::string batch_help_text();

// The exit codes of a run without the screen.
inline constexpr int BATCH_OK = 0;
inline constexpr int BATCH_CHIP_FAILED = 1;
inline constexpr int BATCH_USAGE = 2;
inline constexpr int BATCH_LINK_FAILED = 3;
inline constexpr int BATCH_FILE_FAILED = 4;

}  // namespace talveros
