#include "screen/console_key_watch.h"

#include "screen/console.h"

namespace talveros {

bool ConsoleKeyWatch::key_pending() { return console().key_pending(); }

KeyCode ConsoleKeyWatch::take_key() { return console().take_pending_key(); }

WakeSource* ConsoleKeyWatch::wake() {
  // A wait for something slow is about to block: the terminal must show the picture first (a
  // message drawn just before would otherwise wait for the next update).
  console().update_now();
  WakeSource* own = console().terminal().input_wake();
  return own ? own : &ask_console_;
}

void ConsoleKeyWatch::mark_busy() { mark_console_busy(); }

bool ConsoleKeyWatch::AskConsole::signalled() { return console().key_pending(); }

ConsoleKeyWatch& console_key_watch() {
  static ConsoleKeyWatch watch;
  return watch;
}

}  // namespace talveros
