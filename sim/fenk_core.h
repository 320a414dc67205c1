// The simulated FENK: takes the bytes the PC sends and produces the bytes it answers, with the
// FENK's memory (status block, split capability, device parameters, user-list flag, checksum,
// error details), its chip list and user list, its RAM and a socket with a simulated chip.
//
// The core has no clock and no I/O: fenk-sim (sim_event_loop_posix) drives it over a pty, FenkLink
// (fenk_link.h) over the in-memory serial device. Output is produced only while the PC holds
// DTR/RTS on; the driver asks take_output() for what may go out.
//
// New commands: a line in the command table (FenkCore::try_execute) with a command_ handler and,
// where "X" starts them, a case in FenkCore::execute_x.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "chip_catalog.h"
#include "ram_transfer.h"

namespace fenk {

// What a function run should do instead of its normal outcome.
struct Failure {
  char report = 0;        // 'W', 'N', 'D', 'S', 'A', 'M': the error report's kind (index 2)
  char chip_kind = 0;     // chip failure: the letter at index 14 ('L', 'H', 'T', 'R', 'A', 'S', ' ')
  bool active() const { return report != 0 || chip_kind != 0; }
};

// What follows the end mark '*' of a list output: nothing, a LF (as every other list line), or
// CR LF. FENKs differ here; the PC must read right after any of them.
enum class ListEnd { STAR, LF, CRLF };

// "star", "lf" or "crlf" (the names of the command line and the control input).
bool parse_list_end(const std::string& name, ListEnd* end);

struct FenkOptions {
  size_t ram_size = 256 * 1024;
  std::vector<std::string> user_list;  // type names, in order
  ListEnd list_end = ListEnd::LF;
};

class FenkCore {
 public:
  explicit FenkCore(FenkOptions options = {});

  // A byte from the PC.
  void receive(uint8_t byte);
  // Bytes ready to go to the PC (all of them; the driver honours DTR/RTS).
  std::string take_output();
  bool has_output() const { return !out_.empty() || transfer_.sending(); }
  bool cts() const { return cts_; }

  // The simulated situation.
  void set_chip_inserted(bool on) { chip_inserted_ = on; }
  void set_chip_reversed(bool on) { chip_reversed_ = on; }
  // Fills the chip in the socket: blank (FFh) or programmed with a pattern.
  void set_chip_blank(bool blank);
  // The next function run fails this way (once).
  void fail_next_run(Failure f) { failure_ = f; }
  // The START/STOP key: breaks off a transfer from the FENK (a '!' goes out).
  void press_start_stop();
  // The key press was used up by a transfer already under way (the driver broke it off itself).
  void release_start_stop() { transfer_.release_start_stop(); }
  // A silent FENK takes everything and answers nothing.
  void set_silent(bool on) { silent_ = on; }
  void set_cts(bool on) { cts_ = on; }
  // A function run takes this long before its "X" answer goes out (0: at once). While it runs,
  // the driver holds the answer back and releases it with finish_run().
  void set_run_time(std::chrono::milliseconds t) { run_time_ = t; }
  std::chrono::milliseconds run_time() const { return run_time_; }
  bool run_in_progress() const { return !deferred_.empty(); }
  void finish_run();
  // The START/STOP key during a run: it ends at once, unsuccessfully.
  void abort_run();
  // The type the socket's chip identifies as (automatic identification).
  void set_socket_type(ChipRef ref) { socket_type_ = ref; }
  // Sets one byte of the FENK's system memory (device parameters, flags) as a test or the
  // simulator's operator wants it.
  void set_memory(uint32_t address, uint8_t value) {
    if (address < sysmem_.size()) sysmem_[address] = value;
  }
  // A function run that never finishes: "X" after "N", "N" gets no answer (a FENK that hangs).
  void set_run_hangs(bool on) { run_hangs_ = on; }
  void set_list_end(ListEnd end) { list_end_ = end; }
  // The answer to the next command is held back this long (a FENK that answers after the PC has
  // given up); the driver releases it with release_late() once the time has passed.
  void answer_late(std::chrono::milliseconds delay) { late_delay_ = delay; }
  bool late_answer_held() const { return !late_.empty(); }
  std::chrono::milliseconds late_delay() const { return late_held_for_; }
  void release_late();

  // Inspection (tests and the command log).
  const std::vector<std::string>& commands() const { return commands_; }
  void clear_commands() { commands_.clear(); }
  const std::vector<uint8_t>& ram() const { return ram_; }
  const RamTransfer& transfer() const { return transfer_; }
  std::vector<uint8_t>& ram() { return ram_; }
  const std::vector<uint8_t>& chip() const { return chip_; }
  ChipRef selected() const { return selected_; }
  const ChipType& selected_type() const;
  const std::vector<ChipRef>& user_list() const { return user_list_; }
  const ChipCatalog& catalog() const { return catalog_; }
  uint8_t memory(uint32_t address) const;
  // The whole list output of "O", "X" as it goes out (chip list or user list).
  std::string chip_list_text(bool for_printer) const;
  std::string user_list_text(bool for_printer) const;
  // The list's last line: the end mark and the line end this FENK sends after it.
  std::string list_end_line() const;

 private:
  void execute(const std::string& line);
  bool try_execute(const std::string& line);
  // The command handlers of try_execute's table, one per command line form.
  bool command_empty(const std::string& line);
  bool command_next(const std::string& line);
  bool command_execute(const std::string& line);
  bool command_mode(const std::string& line);
  bool command_list_output(const std::string& line);
  bool command_list_route(const std::string& line);
  bool command_function(const std::string& line);
  bool command_memory_read(const std::string& line);
  bool command_type_select(const std::string& line);
  bool command_user_entry(const std::string& line);
  bool command_user_define(const std::string& line);
  bool command_device_params(const std::string& line);
  bool command_receive(const std::string& line);
  bool command_send(const std::string& line);
  bool command_function_range(const std::string& line);
  void execute_x();
  void select_user_entry(uint32_t n);
  void reply(char letter, char status);
  void reply_text(const std::string& text);
  void refresh_status();
  void write_text(uint32_t address, const std::string& text, size_t width);
  void write_hex5(uint32_t address, uint32_t value);
  bool accept_function_line(const std::string& line);
  void run_function();
  void run_reply(char status);
  void finish_run_success();
  void finish_run_failure(Failure f, uint32_t address, uint8_t ram_byte, uint8_t chip_byte);
  bool split_allowed(char digit) const;
  std::string split_name() const;

  const ChipCatalog& catalog_;
  std::vector<uint8_t> sysmem_;
  std::vector<uint8_t> ram_;
  std::vector<uint8_t> chip_;
  std::vector<ChipRef> user_list_;
  std::vector<std::string> commands_;
  std::string line_;
  std::string previous_line_;
  std::string out_;

  ChipRef selected_{0, 0, 8};
  ChipRef socket_type_{0, 0, 8};
  char function_ = 'C';
  char split_digit_ = '0';
  uint32_t ram_start_ = 0;
  uint32_t chip_start_ = 0;
  uint32_t chip_end_ = 0;
  char mode_ = 'S';         // last mode command: 'S' list/selection, 'U' user list, 'L', 'D', a function letter
  bool route_printer_ = false;
  bool output_armed_ = false;
  int n_count_ = 0;         // "N"s since the last other command
  int report_phase_ = 0;    // 1: the next "N" gets the error report, 2: the short "N" after it
  std::string pending_report_;
  bool define_pending_ = false;
  ChipRef define_ref_{};
  bool define_extend_ = false;

  // Transfers.
  bool to_fenk_armed_ = false;
  bool from_fenk_armed_ = false;
  uint32_t xfer_from_ = 0, xfer_to_ = 0, xfer_pc_start_ = 0;
  RamTransfer transfer_{ram_};

  bool chip_inserted_ = true;
  bool chip_reversed_ = false;
  bool silent_ = false;
  bool run_hangs_ = false;
  bool cts_ = true;
  Failure failure_{};
  std::chrono::milliseconds run_time_{0};
  std::string deferred_;
  ListEnd list_end_ = ListEnd::LF;
  std::chrono::milliseconds late_delay_{0};     // armed for the next command's answer
  std::chrono::milliseconds late_held_for_{0};  // how long the answer in late_ is held
  std::string late_;
};

}  // namespace fenk
