// What the three file menus share: the confirmation before a write, the file names and the
// progress address on the message line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/progress.h"
#include "io/byte_stream.h"
#include "model/param_block.h"

namespace talveros {

// Shows the question and reads one key; true for "J" or "j", otherwise the message line is cleared.
bool confirm_write(std::string_view question);

// A file name as plain text at (col, row), blanks after it over what a longer name left there.
// Control characters (a loaded PARAME.T21 may hold any bytes) show as '?'.
void show_file_name(int col, int row, std::string_view name);

// Writes the address as five hexadecimal digits at (col, 21), over the x of the message.
Progress progress_at(int col);

// The file named in input_file, open for reading; null once "Kein Dateiname angegeben." or
// "Datei nicht gefunden." is on the message line.
std::unique_ptr<ByteSource> open_input_file(const ParamBlock& pb);

// The output named in output_file; null once "Kein Dateiname angegeben." or "Fehler beim
// Einrichten der Datei." is on the message line. A file gets its new content only at
// finish_output; a FIFO or device that stops taking data is given up with ESC.
std::unique_ptr<ByteSink> create_output_file(const ParamBlock& pb);

// Closes the output and reports: done_text, or "Fehler beim Schreiben." when the writer failed
// or the file could not be completed (a full disk); an existing file then keeps its old content.
void finish_output(ByteSink& out, bool written, std::string_view done_text);

// The file name from a settings text area.
template <size_t N>
std::string file_name(const char (&area)[N]) {
  return std::string(field_text(area));
}

}  // namespace talveros
