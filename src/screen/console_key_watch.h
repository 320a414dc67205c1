// The console's keys as the serial link's waits watch them: what start-up hands to the link as its
// standing key watch, and what the menus hand to a transfer or a printout.
#pragma once

#include "io/key_watch.h"

namespace talveros {

class ConsoleKeyWatch final : public KeyWatch {
 public:
  bool key_pending() override;
  KeyCode take_key() override;
  // The terminal's own wake source, or one that asks key_pending when the terminal has none.
  WakeSource* wake() override;
  void mark_busy() override;

 private:
  class AskConsole final : public WakeSource {
   public:
    bool signalled() override;
  };
  AskConsole ask_console_;
};

ConsoleKeyWatch& console_key_watch();

}  // namespace talveros
