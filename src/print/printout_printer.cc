#include "print/printout_printer.h"

#include "screen/console_key_watch.h"
#include "screen/screen.h"

namespace talveros {
namespace {

constexpr size_t MESSAGE_WIDTH = 76;  // columns 3 to 78

}  // namespace

std::string invalid_printer_message(std::string_view why) {
  std::string message = "Ungueltiger Druckername.";
  if (why.empty()) return message;
  // The reason keeps its end (the part of a path that names the device) when it must be cut.
  size_t room = MESSAGE_WIDTH - message.size() - 3;
  std::string reason(why);
  if (reason.size() > room) reason = "..." + reason.substr(reason.size() - (room - 3));
  return message + " (" + reason + ")";
}

std::unique_ptr<PrinterStream> open_printout_printer(const ParamBlock& p) {
  std::string name(field_text(p.printer_name));
  if (name.empty()) {
    show_message("Kein Druckername angegeben.");
    return nullptr;
  }
  std::string why;
  std::unique_ptr<PrinterStream> printer = open_printer(name, &console_key_watch(), &why);
  if (!printer) show_message(invalid_printer_message(why));
  return printer;
}

}  // namespace talveros
