/*
 * Turns an argument list into a CommandLine in one pass from left to right, after a first search
 * for --batch. An option with a value is stored through a pointer to its field; anything else sets
 * a flag or, in a batch run, joins batch_args. The first error ends the pass with a FAIL value,
 * while the action is settled only after the last argument. The help and version texts are built
 * here as strings too.
 */
#include "frame/command_line.h"

namespace talveros {
namespace {

const std::string kHelpHint = "\n'talveros --help' zeigt die Aufrufform.";

// Starts from a fresh CommandLine, so ports or steps gathered before the error are dropped.
CommandLine failure(std::string message) {
  CommandLine c;
  c.action = CommandAction::FAIL;
  c.error = std::move(message) + kHelpHint;
  return c;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  // A run without the screen takes the steps and their options itself; only the ports and the
  // trace are the program's.
  bool batch = false;
  // Searched ahead of the main pass because arguments before --batch depend on it too: in "--quiet
  // --batch" the first one must already go to the batch.
  for (const std::string& a : args) batch = batch || a == "--batch";
  bool help = false, version = false, list_ports = false;
  bool com1_seen = false, com2_seen = false, trace_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool inline_value = false;
    if (option.rfind("--", 0) == 0) {
      size_t eq = option.find('=');
      // Only the first '=' splits: "--com1=a=b" gives the option "--com1" and the value "a=b".
      if (eq != std::string::npos) {
        value = option.substr(eq + 1);
        option.resize(eq);
        inline_value = true;
      }
    }
    // Both stay null unless one of the three options with a value matches.
    std::string* target = nullptr;
    bool* seen = nullptr;
    if (option == "--com1") target = &c.ports.com1, seen = &com1_seen;
    else if (option == "--com2") target = &c.ports.com2, seen = &com2_seen;
    else if (option == "--trace") target = &c.trace_file, seen = &trace_seen;

    if (target) {
      if (!inline_value) {
        // "--com1 --com2 X" lacks a value rather than naming a device "--com2".
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return failure(option + " braucht einen Wert.");
        // Steps over the value, so that the loop does not take it for an argument of its own.
        value = args[++i];
      }
      // An empty name would later count as "not given", so "--com2=" and an empty next argument
      // are refused here.
      if (value.empty()) return failure(option + " braucht einen Wert.");
      if (*seen) return failure(option + " ist mehrfach angegeben.");
      *seen = true;
      *target = value;
      continue;
    }
    if (batch) {
      // Passes on args[i], not option, which may have lost its "=value".
      if (args[i] != "--batch") c.batch_args.push_back(args[i]);
      continue;
    }
    if (inline_value) return failure(option + " nimmt keinen Wert.");
    // Flags are only noted, so a later unknown argument still fails the run. "-h" is an unknown
    // option, a lone "-" an unexpected argument.
    if (option == "--help") help = true;
    else if (option == "--version") version = true;
    else if (option == "--list-ports") list_ports = true;
    else if (option.rfind("-", 0) == 0 && option.size() > 1) return failure("Unbekannte Option: " + option);
    else return failure("Unerwartetes Argument: " + option);
  }
  // With several flags set the order here decides, not the order on the command line; with none
  // the action stays RUN.
  if (batch) c.action = CommandAction::BATCH;
  else if (help) c.action = CommandAction::HELP;
  else if (version) c.action = CommandAction::VERSION;
  else if (list_ports) c.action = CommandAction::LIST_PORTS;
  return c;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_command_line(args);
}

// port_rules should end with a newline, so that the one after it makes a blank line. The exit code
// 2 in the text must follow EXIT_USAGE.
std::string usage_text(const std::string& port_rules) {
  return "Aufruf: talveros [--com1 PORT] [--com2 PORT] [--trace DATEI]\n"
         "        talveros --batch [--com1 PORT] [--com2 PORT] [--trace DATEI] [Optionen] SCHRITT ...\n"
         "        talveros --list-ports | --help | --version\n"
         "\n"
         "TALVEROS bereitet Daten fuer EPROMs vor und steuert den Programmer FENK ueber eine\n"
         "serielle Schnittstelle. Die Einstellungen stehen in PARAME.T21 im aktuellen\n"
         "Verzeichnis.\n"
         "\n"
         "  --com1 PORT    das Geraet hinter COM1 fuer diesen Lauf\n"
         "  --com2 PORT    das Geraet hinter COM2 fuer diesen Lauf\n"
         "  --trace DATEI  alles, was zwischen TALVEROS und dem FENK laeuft, an DATEI anhaengen\n"
         "                 (Zeit in ms, Richtung, Bytes als Text; Format im README)\n"
         "  --batch        ohne Bildschirm: die Schritte der Reihe nach ('talveros --batch --help')\n"
         "  --list-ports   die seriellen Schnittstellen dieses Rechners auflisten\n"
         "  --help         diese Hilfe\n"
         "  --version      die Version\n"
         "\n" +
         port_rules +
         "\n"
         "Die Angaben --com1/--com2 gelten nur fuer diesen Lauf; PARAME.T21 aendern sie nicht.\n"
         "Eine unbekannte Option oder ein Port, den es nicht gibt, beendet TALVEROS mit\n"
         "Exit-Code 2, bevor der Bildschirm benutzt wird; sonst endet TALVEROS mit 255\n"
         "(--batch hat eigene Exit-Codes: 'talveros --batch --help').\n";
}

std::string version_text() { return std::string("TALVEROS ") + TALVEROS_VERSION + "\n"; }

}  // namespace talveros
