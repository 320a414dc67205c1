#include "frame/posted_notice.h"

#include "screen/screen.h"

namespace talveros {
namespace {

std::string& posted() {
  static std::string text;
  return text;
}

}  // namespace

void post_notice(std::string text) { posted() = std::move(text); }

std::string take_posted_notice() {
  std::string text = std::move(posted());
  posted().clear();
  return text;
}

bool show_posted_notice() {
  if (posted().empty()) return false;
  // The menu waits for its key where it put the cursor (a prompt, a field): it goes back there.
  int row = console().cursor_row(), col = console().cursor_col();
  show_message(posted());
  posted().clear();
  goto_xy(col, row);
  console().flush();
  return true;
}

}  // namespace talveros
