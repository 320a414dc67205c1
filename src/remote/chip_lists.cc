#include "remote/chip_lists.h"

#include <cstring>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"

namespace talveros {

ChipLists chip_lists;

namespace {

// One list output, read line by line as it arrives.
class ListReader {
 public:
  // The first character of the next line; empty lines are passed over (any number of them).
  uint8_t line_start() {
    while (open_ && ok()) next();
    uint8_t c = '\n';
    while (c == '\n' && ok()) {
      open_ = true;
      c = next();
    }
    return c;
  }
  uint8_t next() {
    uint8_t c = read_byte_timed();
    if (c == '\n') open_ = false;
    return c;
  }
  // Skips n characters of the current line (never into the next one).
  void skip(int n) {
    for (int i = 0; i < n && open_ && ok(); ++i) next();
  }
  // The 16 name characters; a line that ends early gives blanks, and so does a control
  // character (the CR of a short line, line noise): every stored name is printable.
  // Kept out of line: inlined, GCC 12 at -O3 misjudges the size of out (-Wstringop-overflow).
  [[gnu::noinline]] void name(char (&out)[CHIP_NAME_LEN], bool map_d) {
    for (int i = 0; i < CHIP_NAME_LEN; ++i) {
      uint8_t c = open_ && ok() ? next() : ' ';
      if (c < 0x20 || c == 0x7F || !ok()) c = ' ';
      if (map_d && c == 'd') c = MICRO_SIGN;
      // The tables are walked entry by entry: a name must not begin like a group opener, a
      // manufacturer separator or the end mark.
      if (i == 0 && (c == ':' || c == ',' || c == LIST_END_MARK)) c = ' ';
      out[i] = static_cast<char>(c);
    }
  }
  static bool ok() { return line_state == LINE_OK; }

 private:
  bool open_ = true;  // the LF of the current line is still to come (the heading line at first)
};

// A table that keeps its last slot for the end mark.
struct Table {
  char* data;
  int size;
  int pos = 0;
  void put(char c) {
    if (pos < size - 1) data[pos++] = c;
  }
  // A name is stored whole or not at all.
  void put_name(const char* name) {
    if (pos + CHIP_NAME_LEN > size - 1) return;
    for (int i = 0; i < CHIP_NAME_LEN; ++i) put(name[i]);
  }
  void end() { data[pos < size ? pos : size - 1] = LIST_END_MARK; }
};

void begin_list(ParamBlock& p) {
  uart_select_port(p);
  uart_init(p);
  rx_install(p);
  line_state = LINE_OK;
}

}  // namespace

void read_chip_list(ParamBlock& p) {
  Table m{chip_lists.manufacturer_table, MANUFACTURER_TABLE_SIZE};
  Table t{chip_lists.type_table, TYPE_TABLE_SIZE};
  m.end();
  t.end();
  for (GroupStart& g : chip_lists.group_start) g = {0, 0};
  int groups = 0;
  bool group_start_set[CHIP_GROUPS - 1] = {false, false};
  begin_list(p);
  ListReader in;
  char name[CHIP_NAME_LEN];
  while (line_state == LINE_OK) {
    uint8_t c = in.line_start();
    if (line_state != LINE_OK) break;
    // A line cut off by a time-out is not stored (the checks below see line_state).
    // Lines before the first group, and of a group past the three the menus know, are not stored.
    bool storing = groups >= 1 && groups <= CHIP_GROUPS;
    if (c == LIST_MANUFACTURER_LINE) {
      in.skip(11);
      in.name(name, false);
      if (storing && ListReader::ok()) {
        t.put(',');
        m.put_name(name);
      }
    } else if (c == LIST_GROUP_LINE) {
      ++groups;
      in.skip(11);
      in.name(name, false);
      if (groups <= CHIP_GROUPS && ListReader::ok()) {
        if (groups >= 2) {
          chip_lists.group_start[groups - 2] = {static_cast<int16_t>(m.pos), static_cast<int16_t>(t.pos)};
          group_start_set[groups - 2] = true;
        }
        m.put(':');
        t.put(':');
        m.put_name(name);
      }
    } else if (c == LIST_TYPE_LINE) {
      if (in.next() == 'E') continue;
      in.skip(10);
      in.name(name, true);
      if (storing && ListReader::ok()) t.put_name(name);
    } else if (c == LIST_END_MARK) {
      rx_take_end_line();
      line_state = LINE_END;
    }
  }
  m.end();
  t.end();
  for (int g = 0; g < CHIP_GROUPS - 1; ++g)
    if (!group_start_set[g]) chip_lists.group_start[g] = {static_cast<int16_t>(m.pos), static_cast<int16_t>(t.pos)};
  rx_remove(p);
}

void read_user_list(ParamBlock& p) {
  Table u{chip_lists.user_list, static_cast<int>(sizeof chip_lists.user_list)};
  u.end();
  begin_list(p);
  ListReader in;
  char name[CHIP_NAME_LEN];
  while (line_state == LINE_OK) {
    uint8_t c = in.line_start();
    if (line_state != LINE_OK) break;
    if (c == LIST_USER_LINE) {
      if (in.next() == 'S') continue;
      in.skip(10);
      in.name(name, true);
      if (ListReader::ok()) u.put_name(name);  // a 37th entry finds no room: only the end mark's slot is left
    } else if (c == LIST_END_MARK) {
      rx_take_end_line();
      line_state = LINE_END;
    }
  }
  u.end();
  rx_remove(p);
}

}  // namespace talveros
