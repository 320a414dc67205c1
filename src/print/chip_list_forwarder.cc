/*
 * Filters the list one character at a time: the line-start flag and the line counter carry over
 * between take() calls, and finish() comes after the last one.
 */
#include "print/chip_list_forwarder.h"

namespace talveros {

bool ChipListForwarder::take(uint8_t c, bool stop) {
  if (stop) stopped_ = true;
  if (c == 'd') c = 0xE6;
  if (c == '*' && line_start_) return true;
  if (c != '\n') {
    line_start_ = false;
    if (!stopped()) printer_.put(static_cast<char>(c));
    return false;
  }
  line_start_ = true;
  // Once printing has stopped, no more pages are fed out either.
  if (lines_per_page_ != 0 && line_counter_++ >= lines_per_page_) {
    // At 2 lines per page the counter runs 1, 2 and returns to 1 here.
    line_counter_ = 1;
    if (!stopped()) printer_.put('\f');
  }
  if (!stopped()) printer_.write("\r\n");
  return false;
}

void ChipListForwarder::finish() {
  if (!printer_.error() && lines_per_page_ != 0 && line_counter_ != 1) printer_.put('\f');
}

}  // namespace talveros
