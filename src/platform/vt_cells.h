// The cell operations as the escape sequences of a VT/xterm terminal, gathered into one write per
// frame: characters in UTF-8 (or ASCII look-alikes where the terminal does not speak UTF-8), the
// cursor placed only where a run does not start where the last one ended, the attributes set
// only where they change and reset at the end of the frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console_cells.h"
#include "platform/terminal.h"

namespace talveros {

class VtCells final : public CellSink {
 public:
  explicit VtCells(Terminal& terminal) : terminal_(terminal) {}

  void move_cursor(int row, int col) override;
  void show_cursor(bool visible) override;
  void write_run(int row, int col, std::u16string_view text, uint8_t attr) override;
  void clear_row_from(int row, int col) override;
  void clear_screen() override;
  void bell() override;
  void end_frame() override;

  // What has reached the terminal so far (the benchmark's figures).
  uint64_t bytes_written() const { return bytes_written_; }
  uint64_t writes() const { return writes_; }

 private:
  void place(int row, int col);
  void set_attributes(uint8_t attr);

  Terminal& terminal_;
  std::string out_;
  int row_ = -1, col_ = -1;  // where the terminal's cursor is; -1: not known
  uint8_t attr_ = 0;
  uint64_t bytes_written_ = 0;
  uint64_t writes_ = 0;
};

}  // namespace talveros
