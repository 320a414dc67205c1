/*
 * Polls the console's pending keys through one shared object and ends a wait at the first ESC.
 */
#include "app/escape_watch.h"

#include "app/console.h"

namespace talveros {
namespace {

class ConsoleEscapeWatch final : public KeyWatch {
 public:
  intptr_t key_handle() const override {
    int fd = console().terminal().input_fd();
    return fd < 0 ? NO_KEY_HANDLE : fd;
  }
  bool give_up() override {
    while (console().key_pending()) {
      // Keys queued behind the ESC stay pending for the next reader.
      if (console().take_pending_key() == KEY_ESC) return true;
    }
    return false;
  }
};

}  // namespace

KeyWatch& escape_key_watch() {
  static ConsoleEscapeWatch watch;
  return watch;
}

}  // namespace talveros
