/*
 * Looks up the device functions and builds the line that starts one. Both forms of the line share
 * one layout in param_line: the long form is sent from index 0, the short one from index 8, where
 * its letter replaces the comma after the RAM start. The split helpers translate between the
 * FENK's names and the digit in the line.
 */
#include "remote/function_family.h"

#include <algorithm>
#include <cstring>

#include "protocol/replies.h"

namespace talveros {
namespace {

constexpr const char* BYTE_SPLIT_NAMES[] = {"BYTE-WISE  ", "16B-BYTE0", "16B-BYTE1", "32B-BYTE0",
                                            "32B-BYTE1",   "32B-BYTE2", "32B-BYTE3"};
constexpr const char* WORD_SPLIT_NAMES[] = {"16B-WISE ", "32B-HALF0", "32B-HALF1"};

}  // namespace

const FunctionMember* function_member(int id) {
  for (const auto& m : FUNCTION_MEMBERS)
    if (m.id == id) return &m;
  return nullptr;
}

const char* chip_failure_message(const FunctionMember& m, char kind) {
  // Entries lie one behind the other, each ended by a zero character. For Verify and 'H' the 'L'
  // entry is skipped by its length plus one, and the text after the 'H' is returned.
  for (const char* k = m.kind_messages; *k; k += std::strlen(k) + 1)
    if (k[0] == kind) return k + 1;
  return m.chip_failed;
}

bool has_failure_messages(const FunctionMember& m) { return m.chip_failed || *m.kind_messages; }

void build_function_line(ParamBlock& p, const FunctionMember& m) {
  StatusBlockReply status(p);
  put_line_template(p, LINE_FUNCTION);
  char* l = p.param_line;
  std::copy(status.ram_start().begin(), status.ram_start().end(), l + FUNCTION_RAM_START_AT);
  std::copy(status.chip_start().begin(), status.chip_start().end(), l + FUNCTION_CHIP_START_AT);
  std::copy(status.chip_end().begin(), status.chip_end().end(), l + FUNCTION_CHIP_END_AT);
  p.param_to = static_cast<int16_t>(line_last(LINE_FUNCTION));
  if (m.with_ram) {
    l[FUNCTION_LETTER_AT] = m.letter;
    p.param_from = FUNCTION_LETTER_AT;
  } else {
    l[FUNCTION_SHORT_FIRST] = m.letter;
    p.param_from = FUNCTION_SHORT_FIRST;
  }
}

void put_address_digits(ParamBlock& p, int at, std::string_view digits) {
  char* field = p.param_line + at;
  // Digits shift in from the right: "7F" gives 00000, 00007, 0007F. An empty entry leaves 00000.
  std::memset(field, '0', 5);
  for (char d : digits.substr(0, 5)) {
    std::memmove(field, field + 1, 4);
    field[4] = d;
  }
}

void set_function_line_window(ParamBlock& p) {
  bool with_ram = p.param_line[FUNCTION_SHORT_FIRST] == ',';
  p.param_from = with_ram ? FUNCTION_LETTER_AT : FUNCTION_SHORT_FIRST;
  p.param_to = static_cast<int16_t>(line_last(LINE_FUNCTION));
}

char split_digit_of_name(const char* name) {
  char last = name[8], first = name[0], eighth = name[7];
  // Tells equal last digits apart: "16B-BYTE1" and "32B-HALF1" give '2', "32B-BYTE1" gives '4'.
  bool low_half = first == '1' || eighth == 'F';
  switch (last) {
    case 'E': return '0';
    case '0': return low_half ? '1' : '3';
    case '1': return low_half ? '2' : '4';
    case '2': return '5';
    case '3': return '6';
    default: return 0;
  }
}

const char* split_name(bool byte_list, char digit) {
  int n = digit - '0';
  if (byte_list) return n >= 0 && n <= 6 ? BYTE_SPLIT_NAMES[n] : nullptr;
  return n >= 0 && n <= 2 ? WORD_SPLIT_NAMES[n] : nullptr;
}

}  // namespace talveros
