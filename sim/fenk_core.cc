/*
 * Turns the bytes a PC sends into command lines and answers them from a simulated device's memory,
 * RAM and chip. receive() collects a line up to CR, execute() logs it and try_execute() finds its
 * handler, which appends the answer to out_ for take_output() to drain. List outputs, transfers,
 * user-list definitions and function runs are first set up by one command and start with a later
 * "X"; a run also needs two "N"s before it. Handlers keep the selection and ranges in members and
 * copy them into sysmem_ through refresh_status(). Answers held in deferred_ or late_ wait until
 * the driver calls finish_run() or release_late().
 */
#include "fenk_core.h"

// GCC 12 at -O3 reports "literal" + std::string as overlapping copies (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/hex_pairs.h"

namespace fenk {
namespace {

constexpr uint32_t SYSMEM_SIZE = 0x8000;
// run_function() indexes chip_ without a bounds check, so a catalog type must not be larger than
// this. The last offset, FFFFF, is also the highest address five hex digits can name.
constexpr uint32_t CHIP_SPACE = 0x100000;
constexpr uint32_t STATUS_FIRST = 0x07248;
// The block ends with the last digit of CHIP_END: five digits from 07283 reach 07287.
constexpr uint32_t STATUS_LAST = 0x07287;
constexpr uint32_t SPLIT_NAME = 0x0724F;
constexpr uint32_t USER_LIST_FLAG = 0x07258;
constexpr uint32_t RAM_START = 0x07263;
constexpr uint32_t CHIP_NAME = 0x07268;
constexpr uint32_t CHIP_START = 0x07273;
constexpr uint32_t CHIP_END = 0x07283;
constexpr uint32_t SPLIT_CAPABILITY = 0x071C3;
constexpr uint32_t DEVICE_PARAMS = 0x071D1;  // insertion test, identification, Vcc limit test
// Lies on the last four digits of CHIP_END, so a checksum and the chip end cannot both stand in
// memory. The error fields below overlap the chip name, chip start and chip end in the same way.
constexpr uint32_t CHECKSUM = 0x07284;
constexpr uint32_t ERROR_FIRST_DATA = 0x0726E;
constexpr uint32_t ERROR_FIRST_ADDRESS = 0x07273;
constexpr uint32_t ERROR_SECOND_DATA = 0x0727E;
constexpr uint32_t ERROR_SECOND_ADDRESS = 0x07283;

// The index is the split digit of the command line. accept_function_line() and ram_index() derive
// their strides from the same numbering, so the order must stay in step with them.
constexpr const char* BYTE_SPLITS[] = {"BYTE-WISE", "16B-BYTE0", "16B-BYTE1", "32B-BYTE0",
                                       "32B-BYTE1", "32B-BYTE2", "32B-BYTE3"};
constexpr const char* WORD_SPLITS[] = {"16B-WISE", "32B-HALF0", "32B-HALF1"};

// Reads exactly len digits and leaves *value untouched on failure. The callers pass at most five
// digits, so 32 bits cannot overflow.
bool parse_hex(const std::string& s, size_t pos, size_t len, uint32_t* value) {
  if (pos + len > s.size()) return false;
  uint32_t v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    char c = s[i];
    int d = talveros::hex_digit_value(static_cast<unsigned char>(c));
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

// Cuts as well as fills: width 6 turns "FKT C" into "FKT C " and shortens anything longer.
std::string padded(const std::string& s, size_t width) {
  std::string r = s.substr(0, width);
  r.resize(width, ' ');
  return r;
}

// Fixed columns: the info starts at column 1, the name at column 12 and the tail at column 28,
// counted from 0.
std::string list_line(char first, const std::string& info, const std::string& name, const std::string& tail) {
  return std::string(1, first) + padded(info, 11) + padded(name, 16) + tail + "\n";
}

// digits is a minimum, not a limit: a larger value comes out longer. That is why the checksum is
// masked to 16 bits before it is formatted.
std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Works from the highest bit down and starts at FFFF, which is also the result for no data. The
// casts drop what is shifted beyond bit 15.
uint16_t crc16(const uint8_t* data, size_t n) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

}  // namespace

// Names must match exactly, in lower case; for an unknown one *end keeps its value.
bool parse_list_end(const std::string& name, ListEnd* end) {
  if (name == "star") *end = ListEnd::STAR;
  else if (name == "lf") *end = ListEnd::LF;
  else if (name == "crlf") *end = ListEnd::CRLF;
  else return false;
  return true;
}

FenkCore::FenkCore(FenkOptions options)
    : catalog_(default_catalog()),
      sysmem_(SYSMEM_SIZE, ' '),
      ram_(options.ram_size, 0xFF),
      chip_(CHIP_SPACE, 0xFF) {
  list_end_ = options.list_end;
  for (const std::string& name : options.user_list) {
    ChipRef ref;
    // A name the catalog lacks is left out, so the entries after it move up by one number.
    if (find_type_by_name(catalog_, name, &ref)) user_list_.push_back(ref);
  }
  find_type_by_name(catalog_, "AM27C256", &selected_);
  socket_type_ = selected_;
  // Zero means "test on" in run_function(). The memory was filled with blanks (20h), which would
  // read as insertion test and identification switched off.
  sysmem_[DEVICE_PARAMS] = 0;
  sysmem_[DEVICE_PARAMS + 1] = 0;
  sysmem_[DEVICE_PARAMS + 2] = 0;
  // Chip ends are inclusive: a type of 8000h bytes ends at 07FFF. This must be set before
  // refresh_status() copies it into the status block.
  chip_end_ = selected_type().size - 1;
  refresh_status();
}

const ChipType& FenkCore::selected_type() const {
  const ChipType* t = find_type(catalog_, selected_);
  // Falls back to the catalog's first type so that callers get a valid reference; this relies on
  // the catalog having at least one group, manufacturer and type.
  return t ? *t : catalog_[0].manufacturers[0].types[0];
}

// Five-digit addresses reach far beyond the 8000h bytes held here; those read as FFh, which the
// "Y1" answer masks to 7Fh.
uint8_t FenkCore::memory(uint32_t address) const { return address < sysmem_.size() ? sysmem_[address] : 0xFF; }

void FenkCore::set_chip_blank(bool blank) {
  // i * 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each block by one, so byte 0 is
  // 00h and byte 100h is 01h, and mixed-up blocks show in a comparison.
  for (size_t i = 0; i < chip_.size(); ++i) chip_[i] = blank ? 0xFF : static_cast<uint8_t>(i * 7 + (i >> 8));
}

// START/STOP breaks off a running function; otherwise it breaks off a transfer.
void FenkCore::press_start_stop() {
  // True only while an answer waits in deferred_, which needs a run time above zero; without one a
  // run is over before receive() returns.
  if (run_in_progress()) {
    abort_run();
  } else {
    transfer_.press_start_stop();
  }
}

// How much of a running send is formatted at a time: enough to keep the line busy, little enough
// that START/STOP takes effect soon.
constexpr size_t SEND_CHUNK = 2048;

std::string FenkCore::take_output() {
  // The transfer is asked for more only once out_ is empty, so answers already queued go out first
  // and a long send does not pile up in memory.
  if (out_.empty()) transfer_.produce(out_, SEND_CHUNK);
  std::string o;
  o.swap(out_);
  return o;
}

void FenkCore::receive(uint8_t byte) {
  // Bit 7 is dropped before the transfer sees the byte too, so both commands and transfer data are
  // 7-bit.
  byte &= 0x7F;
  if (transfer_.take(byte, out_)) return;
  if (byte == '\r') {
    std::string line;
    // Empties line_ before the command runs, so the next byte starts a fresh line.
    line.swap(line_);
    size_t before = out_.size();
    execute(line);
    // A command that adds nothing to out_, for example in silent mode, leaves the delay armed for
    // a later one.
    if (late_delay_.count() > 0 && out_.size() > before) {
      // The answer is held back; what was already on its way goes out as before.
      late_ += out_.substr(before);
      // Cuts off just this command's answer, which now stands in late_ until release_late() puts
      // it back.
      out_.resize(before);
      late_held_for_ = late_delay_;
      late_delay_ = std::chrono::milliseconds(0);
    }
  } else if (byte != '\n' && byte != 0) {
    line_.push_back(static_cast<char>(byte));
    // A line never gets longer than the longest command: keep the end of a runaway one.
    if (line_.size() > 64) line_.erase(0, line_.size() - 64);
  }
}

// Builds the three-character answer, such as "X0*". The handlers use '*' for accepted and '!' for
// refused; a failed run answers with 'F'.
void FenkCore::reply(char letter, char status) {
  out_.push_back(letter);
  out_.push_back('0');
  out_.push_back(status);
}

void FenkCore::reply_text(const std::string& text) { out_ += text; }

void FenkCore::write_text(uint32_t address, const std::string& text, size_t width) {
  std::string t = padded(text, width);
  // Writes the full width, blanks included, so a shorter text leaves no rest of a longer one
  // behind. Whatever would pass the end of the memory is dropped.
  for (size_t i = 0; i < width && address + i < sysmem_.size(); ++i) sysmem_[address + i] = static_cast<uint8_t>(t[i]);
}

void FenkCore::write_hex5(uint32_t address, uint32_t value) { write_text(address, hex(value, 5), 5); }

std::string FenkCore::split_name() const {
  int d = split_digit_ - '0';
  if (selected_type().word_wide) return d >= 0 && d < 3 ? WORD_SPLITS[d] : "?";
  return d >= 0 && d < 7 ? BYTE_SPLITS[d] : "?";
}

bool FenkCore::split_allowed(char digit) const {
  int d = digit - '0';
  return d >= 0 && d < (selected_type().word_wide ? 3 : 7);
}

void FenkCore::refresh_status() {
  // Blanking the whole block also wipes a checksum or error details left by the last run. The
  // split capability and device parameters lie below the block and survive.
  for (uint32_t a = STATUS_FIRST; a <= STATUS_LAST; ++a) sysmem_[a] = ' ';
  write_text(STATUS_FIRST, std::string("FKT ") + function_, 6);
  std::string split = split_name();
  // The split name is right-aligned in its nine places: "16B-WISE" has eight characters and gets
  // one blank in front.
  write_text(SPLIT_NAME, std::string(9 - std::min<size_t>(9, split.size()), ' ') + split, 9);
  sysmem_[USER_LIST_FLAG] = user_list_.empty() ? 'N' : 'J';
  write_hex5(RAM_START, ram_start_);
  write_text(CHIP_NAME, selected_type().name, 11);
  write_hex5(CHIP_START, chip_start_);
  write_hex5(CHIP_END, chip_end_);
  sysmem_[SPLIT_CAPABILITY] = selected_type().word_wide ? 1 : 0;
}

void FenkCore::execute(const std::string& line) {
  // Logged before the silent check, so commands() also shows what went unanswered.
  commands_.push_back(line);
  if (silent_) return;
  // "U00" right after "U00" is the user-list line choosing entry 0, not the command again.
  bool user_entry_zero = line == "U00" && previous_line_ == "U00";
  previous_line_ = line;
  if (user_entry_zero) {
    select_user_entry(0);
    return;
  }
  // A line may carry a few stray bytes in front (the transfer check sends three after its CR).
  for (size_t skip = 0; skip <= 3 && skip < line.size(); ++skip)
    if (try_execute(line.substr(skip))) return;
  // The loop above stops before the remainder is empty. Otherwise unknown short lines would match
  // the empty form and be answered " 0*" instead of "?0!".
  if (line.empty() && try_execute(line)) return;
  reply('?', '!');
}

void FenkCore::select_user_entry(uint32_t n) {
  // With an empty user list this refuses entry 0 as well.
  if (n >= user_list_.size()) {
    reply('U', '!');
    return;
  }
  selected_ = user_list_[n];
  // A new type gets its full range and split '0', the one digit that byte-wide and word-wide types
  // treat alike. An old digit such as '5' would have no meaning for a word-wide type.
  ram_start_ = chip_start_ = 0;
  chip_end_ = selected_type().size - 1;
  split_digit_ = '0';
  refresh_status();
  reply('U', '*');
}

namespace {

// strchr also finds the terminating zero of the string, so a zero character has to be ruled out
// first.
bool is_function_letter(char c) { return c != 0 && std::strchr("CBVEPFAK", c) != nullptr; }

// Whether line has the shape of form: as long as it, with form's characters where form has
// them; '.' stands for any character (the command's handler reads it), '@' for a function letter.
bool has_shape(std::string_view form, const std::string& line) {
  // The length check is what keeps the three '@' forms apart: 1, 12 and 20 characters.
  if (form.size() != line.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '.') continue;
    if (form[i] == '@' ? !is_function_letter(line[i]) : form[i] != line[i]) return false;
  }
  return true;
}

// A command line form and the FenkCore member that answers it. The handler returns false when a
// number in the line does not read: then the line is no command at all.
struct CommandParser {
  std::string_view shape;
  bool (FenkCore::*handle)(const std::string& line);
};

}  // namespace

bool FenkCore::try_execute(const std::string& c) {
  // The first form whose shape the line has is the command; "U00" is the user-list mode here,
  // execute() knows when it chooses the first entry instead.
  static constexpr CommandParser COMMANDS[] = {
      {"", &FenkCore::command_empty},
      {"N", &FenkCore::command_next},
      {"X", &FenkCore::command_execute},
      {"S", &FenkCore::command_mode},
      {"U00", &FenkCore::command_mode},
      {"L", &FenkCore::command_mode},
      {"D", &FenkCore::command_mode},
      {"O", &FenkCore::command_list_output},
      {"R1,A,0,0", &FenkCore::command_list_route},
      {"R1,A,1,0", &FenkCore::command_list_route},
      {"R1,0,0,0", &FenkCore::command_list_route},
      {"@", &FenkCore::command_function},
      {"Y1,.....,.....", &FenkCore::command_memory_read},
      {"S.,..,..", &FenkCore::command_type_select},
      {"U..", &FenkCore::command_user_entry},
      {"D.,.,..,..", &FenkCore::command_user_define},
      {"L.,.,.", &FenkCore::command_device_params},
      {"I1,1,.....", &FenkCore::command_receive},
      {"O1,.....,.....,.....", &FenkCore::command_send},
      {"@...........", &FenkCore::command_function_range},          // chip start, end
      {"@...................", &FenkCore::command_function_range},  // split, RAM start, chip start, end
  };
  // Any command but "N" and "X" ends a function run's dialogue.
  if (c != "N" && c != "X") {
    // execute_x() wants two "N"s in n_count_ before it starts a run, so any other command means
    // counting from zero again. Clearing report_phase_ gives up an error report not yet fetched.
    n_count_ = 0;
    report_phase_ = 0;
  }
  for (const CommandParser& command : COMMANDS)
    if (has_shape(command.shape, c)) return (this->*command.handle)(c);
  return false;
}

bool FenkCore::command_empty(const std::string&) {
  reply(' ', '*');
  return true;
}

bool FenkCore::command_next(const std::string&) {
  // After a failed run the first "N" fetches the report and the second gets "N0*". Neither is
  // counted, so the next run needs two more before its "X".
  if (report_phase_ == 1) {
    reply_text(pending_report_);
    report_phase_ = 2;
  } else if (report_phase_ == 2) {
    reply('N', '*');
    report_phase_ = 0;
  } else {
    ++n_count_;
    reply('N', '*');
  }
  return true;
}

bool FenkCore::command_execute(const std::string&) {
  execute_x();
  return true;
}

bool FenkCore::command_mode(const std::string& c) {
  mode_ = c[0];
  // Drops a user-list definition that was announced but not yet carried out by "X".
  define_pending_ = false;
  // "U00" with an empty user list is answered "U0!", yet mode_ is already 'U', so a following "O"
  // and "X" still print the user list with no entries.
  reply(c[0], c == "U00" && user_list_.empty() ? '!' : '*');
  return true;
}

bool FenkCore::command_list_output(const std::string&) {
  // Stays armed across other commands until the next "X", so the route can be set in between.
  // Which list comes out depends on mode_ at that "X".
  output_armed_ = true;
  reply('O', '*');
  return true;
}

bool FenkCore::command_list_route(const std::string& c) {
  // Just this one of the three route forms selects the printer; its effect is the heading line of
  // the list.
  route_printer_ = c == "R1,A,1,0";
  reply('R', '*');
  return true;
}

bool FenkCore::command_function(const std::string& c) {
  mode_ = c[0];
  // The single letter changes the function but keeps the current chip range, RAM start and split.
  function_ = c[0];
  refresh_status();
  reply(c[0], '*');
  return true;
}

bool FenkCore::command_memory_read(const std::string& c) {
  uint32_t first, last;
  // Both ends are inclusive, so at most 256 bytes go out: "Y1,07268,07272" returns the 11
  // characters of the chip name. last < first must be tested before the subtraction, which would
  // wrap around.
  if (!parse_hex(c, 3, 5, &first) || !parse_hex(c, 9, 5, &last) || last < first || last - first >= 256) {
    reply('Y', '!');
    return true;
  }
  std::string r = "Y:";
  for (uint32_t a = first; a <= last; ++a) r.push_back(static_cast<char>(memory(a) & 0x7F));
  r += "\r\n>";
  reply_text(r);
  return true;
}

bool FenkCore::command_type_select(const std::string& c) {
  uint32_t m, t;
  // For "S0,00,08" this reads manufacturer 0 and type 8; the group is the single digit after 'S'.
  // These are the numbers chip_list_text() prints.
  if (!parse_hex(c, 3, 2, &m) || !parse_hex(c, 6, 2, &t)) return false;
  ChipRef ref{c[1] - '0', static_cast<int>(m), static_cast<int>(t)};
  const ChipType* type = find_type(catalog_, ref);
  if (!type) {
    reply('S', '!');
    return true;
  }
  selected_ = ref;
  ram_start_ = chip_start_ = 0;
  chip_end_ = type->size - 1;
  split_digit_ = '0';
  refresh_status();
  reply('S', '*');
  return true;
}

bool FenkCore::command_user_entry(const std::string& c) {
  uint32_t n;
  if (!parse_hex(c, 1, 2, &n)) return false;
  select_user_entry(n);
  return true;
}

bool FenkCore::command_user_define(const std::string& c) {
  uint32_t m, t;
  if ((c[1] != '0' && c[1] != '1') || !parse_hex(c, 5, 2, &m) || !parse_hex(c, 8, 2, &t)) {
    reply('D', '!');
    return true;
  }
  // '1' appends to the user list and '0' replaces it. The list itself changes only at the "X" that
  // follows.
  define_extend_ = c[1] == '1';
  define_ref_ = {c[3] - '0', static_cast<int>(m), static_cast<int>(t)};
  if (!find_type(catalog_, define_ref_)) {  // a type the FENK does not know is refused at once
    define_pending_ = false;
    reply('D', '!');
    return true;
  }
  define_pending_ = true;
  // execute_x() carries out the definition only in mode 'D', so another mode command in between
  // prevents it.
  mode_ = 'D';
  reply('D', '*');
  return true;
}

bool FenkCore::command_device_params(const std::string& c) {
  if ((c[1] != '0' && c[1] != '1') || (c[3] != '0' && c[3] != '1') || c[5] < '0' || c[5] > '3') {
    reply('L', '!');
    return true;
  }
  // Stored as the numbers 0 to 3, not as digits, because run_function() compares the first two
  // with zero.
  sysmem_[DEVICE_PARAMS] = static_cast<uint8_t>(c[1] - '0');
  sysmem_[DEVICE_PARAMS + 1] = static_cast<uint8_t>(c[3] - '0');
  sysmem_[DEVICE_PARAMS + 2] = static_cast<uint8_t>(c[5] - '0');
  reply('L', '*');
  return true;
}

bool FenkCore::command_receive(const std::string& c) {
  uint32_t a;
  if (!parse_hex(c, 5, 5, &a)) return false;
  if (a >= ram_.size()) {
    reply('I', '!');
    return true;
  }
  to_fenk_armed_ = true;
  // Arming one direction disarms the other, so the last transfer command before "X" decides.
  from_fenk_armed_ = false;
  reply('I', '*');
  return true;
}

bool FenkCore::command_send(const std::string& c) {
  uint32_t s, e, p;
  if (!parse_hex(c, 3, 5, &s) || !parse_hex(c, 9, 5, &e) || !parse_hex(c, 15, 5, &p)) return false;
  // Only the RAM size is the FENK's to judge; the PC puts a start above the end right itself.
  if (s >= ram_.size() || e >= ram_.size()) {
    reply('O', '!');
    return true;
  }
  // Kept until "X" hands them to start_send(); nothing is sent yet.
  xfer_from_ = s;
  xfer_to_ = e;
  xfer_pc_start_ = p;
  from_fenk_armed_ = true;
  to_fenk_armed_ = false;
  reply('O', '*');
  return true;
}

bool FenkCore::command_function_range(const std::string& c) {
  reply(c[0], accept_function_line(c) ? '*' : '!');
  return true;
}

// Checks everything before it changes a member, so a refused line leaves the earlier function,
// range and split in force. C, V, P and F use the 20-character form with split and RAM start; B,
// E, A and K use the 12-character form and keep the current ones.
bool FenkCore::accept_function_line(const std::string& c) {
  char letter = c[0];
  bool with_ram = c.size() == 20;
  uint32_t ram = ram_start_, start, end;
  char split = split_digit_;
  size_t at = 1;
  if (with_ram) {
    if (!std::strchr("CVPF", letter) || c[2] != ',' || c[8] != ',' || c[14] != ',') return false;
    split = c[1];
    if (!parse_hex(c, 3, 5, &ram)) return false;
    at = 9;
  } else if (!std::strchr("BEAK", letter) || c[6] != ',') {
    return false;
  }
  if (!parse_hex(c, at, 5, &start) || !parse_hex(c, at + 6, 5, &end)) return false;
  if (!split_allowed(split)) return false;
  const ChipType& type = selected_type();
  // end is inclusive, so end equal to the size is already one byte too far.
  if (start > end || end >= type.size) return false;
  if (with_ram) {
    int d = split - '0';
    // RAM bytes taken up per chip byte: with split '1' on a byte-wide type, 1000h chip bytes span
    // 2000h of RAM, and with '3' to '6' they span 4000h. Must agree with ram_index().
    uint32_t stride = type.word_wide ? (d == 0 ? 1 : 2) : (d == 0 ? 1 : d <= 2 ? 2 : 4);
    uint64_t span = static_cast<uint64_t>(end - start + 1) * stride;
    if (ram + span > ram_.size()) return false;
  }
  function_ = letter;
  mode_ = letter;
  ram_start_ = ram;
  chip_start_ = start;
  chip_end_ = end;
  split_digit_ = split;
  refresh_status();
  return true;
}

void FenkCore::execute_x() {
  // The order of these checks decides what "X" means when several things are prepared. Each one is
  // disarmed before it starts, so a second "X" does not repeat it.
  if (output_armed_) {
    output_armed_ = false;
    reply_text(mode_ == 'U' ? user_list_text(route_printer_) : chip_list_text(route_printer_));
    return;
  }
  if (to_fenk_armed_) {
    to_fenk_armed_ = false;
    transfer_.start_receive();
    return;
  }
  if (from_fenk_armed_) {
    from_fenk_armed_ = false;
    transfer_.start_send(xfer_from_, xfer_to_, xfer_pc_start_);
    return;
  }
  if (n_count_ >= 2) {
    // Reset even when the run hangs, so each attempt needs its own two "N"s.
    n_count_ = 0;
    if (run_hangs_) return;
    run_function();
    return;
  }
  if (mode_ == 'D' && define_pending_) {
    define_pending_ = false;
    if (!find_type(catalog_, define_ref_)) {
      reply('X', '!');
      return;
    }
    if (!define_extend_) user_list_.clear();
    user_list_.push_back(define_ref_);
    refresh_status();
    reply('X', '*');
    return;
  }
  // With nothing prepared "X" is simply accepted.
  reply('X', '*');
}

// Where chip byte i stands in the RAM under the current split function.
static uint64_t ram_index(uint32_t ram_start, uint32_t i, char split, bool word_wide) {
  int d = split - '0';
  if (d == 0) return ram_start + static_cast<uint64_t>(i);
  // Word-wide types keep their two-byte words together and fill one half of each four RAM bytes.
  // Split '2' puts chip byte 5 at offset 4*2 + 2*1 + 1 = 11.
  if (word_wide) return ram_start + 4ull * (i / 2) + 2ull * (d - 1) + (i % 2);
  // Every second RAM byte: split '2' puts chip byte 3 at offset 2*3 + 1 = 7.
  if (d <= 2) return ram_start + 2ull * i + (d - 1);
  // Every fourth RAM byte, digits '3' to '6' choosing positions 0 to 3: split '5' puts chip byte 3
  // at offset 4*3 + 2 = 14.
  return ram_start + 4ull * i + (d - 3);
}

void FenkCore::run_function() {
  Failure f = failure_;
  // Cleared at once so that a requested failure hits one run only. Such a run skips the socket
  // checks and ends before it touches chip or RAM.
  failure_ = {};
  const ChipType& type = selected_type();
  bool insertion_test = sysmem_[DEVICE_PARAMS] == 0;
  bool identification = sysmem_[DEVICE_PARAMS + 1] == 0;
  if (!f.active()) {
    if (mode_ == 'S') {  // automatic identification
      const ChipType* t = find_type(catalog_, socket_type_);
      if (!identification) f.report = 'A';
      else if (!chip_inserted_) f.report = 'M';
      else if (!t || !t->has_identifier) f.report = 'S';
      else {
        // Identification selects the type found in the socket with its full range, as a selection
        // by "S" would.
        selected_ = socket_type_;
        ram_start_ = chip_start_ = 0;
        chip_end_ = t->size - 1;
        split_digit_ = '0';
        refresh_status();
        finish_run_success();
        return;
      }
    } else if (insertion_test && !chip_inserted_) {
      // With the insertion test off an empty socket passes and reads as FFh throughout: a blank
      // check succeeds, while programming fails at the first byte that is not FFh.
      f.report = 'N';
    } else if (chip_reversed_) {
      f.report = 'D';
    }
  }
  if (f.active()) {
    finish_run_failure(f, chip_start_, 0xFF, 0xFF);
    return;
  }
  auto chip_at = [&](uint32_t a) -> uint8_t { return chip_inserted_ ? chip_[a] : 0xFF; };
  auto ram_at = [&](uint32_t i) -> uint8_t* {
    uint64_t r = ram_index(ram_start_, i - chip_start_, split_digit_, type.word_wide);
    // Selecting a type sets its full range without comparing it with the RAM size, so a run can
    // reach past the RAM. Copy and fill skip such bytes; verify and program take them as FFh.
    return r < ram_.size() ? &ram_[r] : nullptr;
  };
  switch (function_) {
    case 'C':
      for (uint32_t a = chip_start_; a <= chip_end_; ++a)
        if (uint8_t* r = ram_at(a)) *r = chip_at(a);
      break;
    case 'F':
      for (uint32_t a = chip_start_; a <= chip_end_; ++a)
        if (uint8_t* r = ram_at(a)) *r = 0xFF;
      break;
    case 'B':
      // The blank ' ' still counts as a chip failure because it is not zero. The scan ends at the
      // first byte that differs.
      for (uint32_t a = chip_start_; a <= chip_end_; ++a)
        if (chip_at(a) != 0xFF) return finish_run_failure({0, ' '}, a, 0xFF, chip_at(a));
      break;
    case 'E':
      if (!type.electrically_erasable) return finish_run_failure({0, 'A'}, chip_start_, 0xFF, chip_at(chip_start_));
      for (uint32_t a = chip_start_; a <= chip_end_; ++a) chip_[a] = 0xFF;
      break;
    case 'V':
    case 'P':
      for (uint32_t a = chip_start_; a <= chip_end_; ++a) {
        uint8_t* r = ram_at(a);
        uint8_t want = r ? *r : 0xFF;
        if (function_ == 'P') {
          // A programmed 0 bit cannot become 1 again.
          if ((chip_at(a) & want) != want) return finish_run_failure({0, 'T'}, a, want, chip_at(a));
          if (chip_inserted_) chip_[a] = want;
        }
        if (chip_at(a) != want) return finish_run_failure({0, ' '}, a, want, chip_at(a));
      }
      break;
    case 'A':
    case 'K': {
      uint32_t sum = 0;
      if (function_ == 'A') {
        for (uint32_t a = chip_start_; a <= chip_end_; ++a) sum += chip_at(a);
      } else {
        std::vector<uint8_t> data;
        for (uint32_t a = chip_start_; a <= chip_end_; ++a) data.push_back(chip_at(a));
        sum = crc16(data.data(), data.size());
      }
      // Four digits of the low 16 bits: 200h bytes of FFh add up to 1FE00 and give "FE00". This
      // overwrites the end of the chip end field until the next refresh_status().
      write_text(CHECKSUM, hex(sum & 0xFFFF, 4), 4);
      break;
    }
  }
  finish_run_success();
}

void FenkCore::run_reply(char status) {
  // The work on chip and RAM is already done here; a run time delays only the answer, until
  // finish_run().
  if (run_time_.count() > 0) deferred_ = std::string("X0") + status;
  else reply('X', status);
}

void FenkCore::release_late() {
  out_ += late_;
  late_.clear();
}

void FenkCore::finish_run() {
  out_ += deferred_;
  deferred_.clear();
}

void FenkCore::abort_run() {
  // Does nothing unless an answer is being held. What the run has already changed in chip and RAM
  // stays changed.
  if (deferred_.empty()) return;
  pending_report_ = "N ";
  pending_report_ += std::string(19, ' ') + "*";  // no kind: the PC clears its message line
  report_phase_ = 1;
  // Replaces the held answer, even one that said success, so the PC sees "X0!" and fetches the
  // report with "N".
  deferred_ = "X0!";
  finish_run();
}

void FenkCore::finish_run_success() { run_reply('*'); }

void FenkCore::finish_run_failure(Failure f, uint32_t address, uint8_t ram_byte, uint8_t chip_byte) {
  std::string report(21, ' ');
  report[0] = 'N';
  // Two layouts: a general report has its kind at index 2 and '*' at the end, 22 characters in
  // total; a chip failure has 'F' at index 2, its kind at index 14 and '!' at index 20.
  if (f.report) {
    report[2] = f.report;
    report.push_back('*');
  } else {
    report[2] = 'F';
    report[14] = f.chip_kind;
    report[20] = '!';
    // Clears the tail of the chip name and both address fields, so no digits of the old range mix
    // with the error details.
    for (uint32_t a = ERROR_FIRST_DATA; a <= STATUS_LAST; ++a) sysmem_[a] = ' ';
    bool with_ram = std::strchr("CVP", function_) != nullptr;
    // C, V and P show the RAM byte with its RAM address first, then the chip byte with its chip
    // address. The other functions put the chip byte in the first place and leave the second
    // blank.
    if (with_ram) {
      uint64_t r = ram_index(ram_start_, address - chip_start_, split_digit_, selected_type().word_wide);
      write_text(ERROR_FIRST_DATA, " " + hex(ram_byte, 2) + " ", 4);
      write_hex5(ERROR_FIRST_ADDRESS, static_cast<uint32_t>(r));
      write_text(ERROR_SECOND_DATA, ":" + hex(chip_byte, 2) + " ", 4);
      write_hex5(ERROR_SECOND_ADDRESS, address);
    } else {
      write_text(ERROR_FIRST_DATA, ":" + hex(chip_byte, 2) + " ", 4);
      write_hex5(ERROR_FIRST_ADDRESS, address);
    }
  }
  pending_report_ = report;
  report_phase_ = 1;
  run_reply('F');
}

std::string FenkCore::chip_list_text(bool for_printer) const {
  std::string s = for_printer ? "FENK   Schaltkreisliste (Drucker)\n" : "FENK   Schaltkreisliste\n";
  for (size_t g = 0; g < catalog_.size(); ++g) {
    const ChipGroup& group = catalog_[g];
    for (size_t m = 0; m < group.manufacturers.size(); ++m) {
      const Manufacturer& man = group.manufacturers[m];
      std::string num = hex(static_cast<uint32_t>(m), 2);
      // Only the first manufacturer's line carries the group number and word; the later ones leave
      // that place blank.
      if (m == 0) s += list_line('C', std::to_string(g) + " " + group.word, man.name, " " + num);
      else s += list_line(' ', "  " + num, man.name, "");
      s += "SE Nr.      Typ\n";
      for (size_t t = 0; t < man.types.size(); ++t) {
        const ChipType& type = man.types[t];
        s += list_line('S', " " + num + " " + hex(static_cast<uint32_t>(t), 2), type.name,
                       " " + hex(type.size >> 10, 4) + "K" + (type.word_wide ? " x16" : ""));
      }
    }
    s += "\n";
  }
  return s + list_end_line();
}

std::string FenkCore::user_list_text(bool for_printer) const {
  std::string s = for_printer ? "FENK   Anwenderliste (Drucker)\n" : "FENK   Anwenderliste\n";
  s += "US Nr.      Typ\n";
  for (size_t i = 0; i < user_list_.size(); ++i) {
    const ChipType* t = find_type(catalog_, user_list_[i]);
    // The hex number is the one a "U" line takes to choose the entry, so it must follow the list
    // order.
    s += list_line('U', hex(static_cast<uint32_t>(i), 2), t ? t->name : "?", "");
  }
  return s + list_end_line();
}

std::string FenkCore::list_end_line() const {
  switch (list_end_) {
    case ListEnd::STAR: return "*";
    case ListEnd::LF: return "*\n";
    case ListEnd::CRLF: return "*\r\n";
  }
  // Reached only if list_end_ holds none of the enum's values; it keeps the function from ending
  // without a result.
  return "*";
}

}  // namespace fenk
