/*
 * Parses the words of a batch command line into a BatchPlan and answers questions about the
 * finished plan. One pass goes over the words: options fill the plan or the running format and
 * offset, and step words append steps that take a copy of those two. The first mistake ends the
 * pass with its message in the plan's error; checks that need the whole plan follow the loop. The
 * queries on ports, chip steps and save formats work on the steps alone, and the parser itself
 * uses two of them for its checks.
 */
#include "batch/batch_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace talveros {
namespace {

struct StepWord {
  const char* name;
  StepKind kind;
  bool takes_argument;
};

// One row per step kind, used both ways: the parser looks up the typed word, step_name the kind.
// The names must be in lower case, because the typed word is lowered before it is compared. A kind
// without a row cannot be reached from the command line and is shown as "?".
constexpr StepWord STEP_WORDS[] = {
    {"load", StepKind::LOAD, true},      {"save", StepKind::SAVE, true},     {"chip", StepKind::CHIP, true},
    {"send", StepKind::SEND, false},     {"receive", StepKind::RECEIVE, false}, {"copy", StepKind::COPY, false},
    {"blank", StepKind::BLANK, false},   {"verify", StepKind::VERIFY, false}, {"erase", StepKind::ERASE, false},
    {"program", StepKind::PROGRAM, false}, {"fill", StepKind::FILL, false}, {"sum", StepKind::SUM, false},
    {"pcsum", StepKind::PCSUM, false},
};

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the cast for bytes above
  // 7FH.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Hexadecimal digits, an optional "0x" in front; at most max_digits of them.
std::optional<uint32_t> parse_hex_value(const std::string& text, size_t max_digits) {
  std::string digits = text;
  // A bare "0x" keeps its x and is refused below as no hexadecimal digit. The prefix does not
  // count towards max_digits.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
  if (digits.empty() || digits.size() > max_digits) return std::nullopt;
  // Cannot overflow: the callers allow at most 8 digits, which fill the 32 bits exactly. "1F"
  // gives 1, then 1 * 16 + 15 = 31.
  uint32_t value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                             : std::toupper(c) - 'A' + 10);
  }
  return value;
}

// "START-END", both at most limit, START not above END.
std::optional<AddressRange> parse_range(const std::string& text, uint32_t limit) {
  // Splits at the first dash. A missing side is an empty text and a second dash is no hex digit,
  // so "-7FF" and "0-7-9" both fail in parse_hex_value.
  size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  auto start = parse_hex_value(text.substr(0, dash), 8);
  auto end = parse_hex_value(text.substr(dash + 1), 8);
  if (!start || !end || *start > *end || *end > limit) return std::nullopt;
  // The casts keep the values: both callers pass a limit far below the int32_t maximum.
  return AddressRange{static_cast<int32_t>(*start), static_cast<int32_t>(*end)};
}

// Gives nullopt for an unknown word, not AUTO, because AUTO stands for "no format given"
// throughout the plan.
std::optional<FileFormat> parse_format(const std::string& text) {
  std::string f = lower(text);
  if (f == "ihex") return FileFormat::IHEX;
  if (f == "srec") return FileFormat::SREC;
  if (f == "s1") return FileFormat::S1;
  if (f == "s2") return FileFormat::S2;
  if (f == "s3") return FileFormat::S3;
  if (f == "bin") return FileFormat::BIN;
  return std::nullopt;
}

// Only the name is lowered, so the ending has to be passed in lower case. A name shorter than the
// ending is no match, which also keeps the subtraction from wrapping.
bool ends_with(const std::string& name, const char* ending) {
  std::string n = lower(name), e = ending;
  return n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0;
}

// The highest address --chip-range accepts; --ram reaches the same bound through its limit of five
// digits.
constexpr uint32_t FENK_ADDRESS_LIMIT = 0xFFFFF;

}  // namespace

const char* step_name(StepKind kind) {
  for (const StepWord& w : STEP_WORDS)
    if (w.kind == kind) return w.name;
  return "?";
}

// Lists the exceptions, so a kind added later counts as needing the port until it is named here.
bool step_needs_port(StepKind kind) {
  return kind != StepKind::LOAD && kind != StepKind::SAVE && kind != StepKind::PCSUM;
}

bool step_works_on_chip(const BatchStep& step) {
  switch (step.kind) {
    case StepKind::COPY:
    case StepKind::BLANK:
    case StepKind::VERIFY:
    case StepKind::ERASE:
    case StepKind::PROGRAM:
    case StepKind::FILL:
    case StepKind::SUM: return true;
    // Only "auto", in any case, counts; "chip NAME" needs the port but is not repeated for each
    // chip.
    case StepKind::CHIP: return lower(step.argument) == "auto";
    default: return false;
  }
}

bool plan_needs_port(const BatchPlan& plan) {
  return std::any_of(plan.steps.begin(), plan.steps.end(), [](const BatchStep& s) { return step_needs_port(s.kind); });
}

// For load, chip M2716, send, chip auto, program the result is 3. The production loop runs the
// steps before this index once and those from it on for each chip, so the caller must first rule
// out steps.size().
size_t first_chip_step(const BatchPlan& plan) {
  for (size_t i = 0; i < plan.steps.size(); ++i)
    if (step_works_on_chip(plan.steps[i])) return i;
  return plan.steps.size();
}

// A format other than AUTO wins over the ending. The parser refuses a save for which this still
// gives AUTO, so each save step of a plan without an error has a format.
FileFormat save_format(const BatchStep& step) {
  if (step.format != FileFormat::AUTO) return step.format;
  const std::string& n = step.argument;
  if (ends_with(n, ".hex") || ends_with(n, ".ihx")) return FileFormat::IHEX;
  if (ends_with(n, ".s19")) return FileFormat::S1;
  if (ends_with(n, ".s28")) return FileFormat::S2;
  if (ends_with(n, ".s37")) return FileFormat::S3;
  if (ends_with(n, ".srec") || ends_with(n, ".mot")) return FileFormat::SREC;
  if (ends_with(n, ".bin")) return FileFormat::BIN;
  return FileFormat::AUTO;
}

BatchPlan parse_batch_plan(const std::vector<std::string>& args) {
  BatchPlan plan;
  // These two run along with the words: a load or save takes the values in effect where it stands,
  // and a later option changes only the steps after it. The other options belong to the whole plan
  // wherever they stand, and the last one given wins.
  FileFormat format = FileFormat::AUTO;
  std::optional<uint32_t> offset;
  // Returns a copy of the plan as parsed so far, with the message set. Callers have to look at
  // error before they use the steps, which may be incomplete.
  auto fail = [&](std::string message) {
    plan.error = std::move(message);
    return plan;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string word = args[i];
    std::string value;
    bool inline_value = false;
    if (word.rfind("--", 0) == 0) {
      // Cuts at the first '=' only, so a value may itself hold one: "--log=a=b" gives the value
      // "a=b".
      size_t eq = word.find('=');
      if (eq != std::string::npos) {
        value = word.substr(eq + 1);
        word.resize(eq);
        inline_value = true;
      }
      // An option with a value must be listed here as well as in the chain below; left out, it
      // would get no value in either form.
      static const char* const VALUED[] = {"--format", "--offset", "--ram", "--chip-range", "--split", "--range", "--log"};
      bool valued = std::find_if(std::begin(VALUED), std::end(VALUED), [&](const char* v) { return word == v; }) !=
                    std::end(VALUED);
      if (valued && !inline_value) {
        if (i + 1 >= args.size()) return fail(word + " braucht einen Wert.");
        // Takes the next word whatever it looks like, so in "--ram --quiet" the value is
        // "--quiet", which then fails as a hex number.
        value = args[++i];
      }
      // Catches an empty value in both forms, "--log=" and an empty next word.
      if (valued && value.empty()) return fail(word + " braucht einen Wert.");
      if (!valued && inline_value) return fail(word + " nimmt keinen Wert.");
      if (word == "--format") {
        auto f = parse_format(value);
        if (!f) return fail("--format: ihex, srec, s1, s2, s3 oder bin, nicht '" + value + "'.");
        format = *f;
      } else if (word == "--offset") {
        offset = parse_hex_value(value, 8);
        if (!offset) return fail("--offset: eine Hexadezimalzahl, nicht '" + value + "'.");
      } else if (word == "--ram") {
        auto ram = parse_hex_value(value, 5);
        if (!ram) return fail("--ram: eine FENK-RAM-Adresse (hex, 00000 bis FFFFF), nicht '" + value + "'.");
        plan.ram = static_cast<int32_t>(*ram);
      } else if (word == "--chip-range") {
        plan.chip_range = parse_range(value, FENK_ADDRESS_LIMIT);
        if (!plan.chip_range) return fail("--chip-range: START-ENDE (hex, hoechstens FFFFF), nicht '" + value + "'.");
      } else if (word == "--range") {
        // Bounded here by a fixed limit only; run_batch compares the end with the size of the
        // buffer it really got.
        plan.range = parse_range(value, 0x7FFFF);
        if (!plan.range) return fail("--range: START-ENDE (hex, hoechstens 7FFFF), nicht '" + value + "'.");
      } else if (word == "--split") {
        if (value.size() != 1 || value[0] < '0' || value[0] > '6')
          return fail("--split: eine Ziffer von 0 bis 6, nicht '" + value + "'.");
        // Kept as the character, '2' for "--split 2", not as the number 2.
        plan.split = value[0];
      } else if (word == "--log") {
        plan.log = value;
      } else if (word == "--repeat") {
        plan.repeat = true;
      } else if (word == "--quiet") {
        plan.quiet = true;
      } else if (word == "--help") {
        plan.help = true;
      } else {
        return fail("Unbekannte Option: " + word);
      }
      continue;
    }
    const StepWord* step = nullptr;
    for (const StepWord& w : STEP_WORDS)
      if (lower(word) == w.name) step = &w;
    if (!step) return fail("Unbekannter Schritt: " + word);
    BatchStep s{step->kind, "", FileFormat::AUTO, std::nullopt};
    if (step->takes_argument) {
      // An argument is needed right behind the step word; an option in between would be taken as
      // the file or chip name.
      if (i + 1 >= args.size() || args[i + 1].empty())
        return fail(std::string(step->name) + " braucht " + (step->kind == StepKind::CHIP ? "einen Typnamen." : "eine Datei."));
      s.argument = args[++i];
    }
    if (s.kind == StepKind::LOAD || s.kind == StepKind::SAVE) {
      // Steps other than load and save keep AUTO and no offset, even when the options stand before
      // them.
      s.format = format;
      s.offset = offset;
    }
    if (s.kind == StepKind::SAVE) {
      FileFormat f = save_format(s);
      if (f == FileFormat::AUTO)
        return fail("save " + s.argument + ": das Format ist an der Endung nicht zu erkennen; --format angeben.");
      // Tests whether an offset was given, not its value: "--offset 0" before a binary save is
      // refused too.
      if (f == FileFormat::BIN && s.offset) return fail("save " + s.argument + ": --offset gilt nicht fuer Binaerdateien.");
      // S1 records carry 16-bit addresses, so FFFF is the last offset accepted and 10000 is
      // refused.
      if (f == FileFormat::S1 && s.offset && *s.offset > 0xFFFF)
        return fail("Ungueltige Speicheradresse (max. 0FFFF hex im S1-Format zulaessig) !");
    }
    plan.steps.push_back(std::move(s));
  }
  // Ahead of the checks on the whole plan, so that --help alone is not refused for having no step.
  if (plan.help) return plan;
  if (plan.steps.empty()) return fail("Kein Schritt angegeben.");
  // Without a chip step the loop would have nothing to repeat.
  if (plan.repeat && first_chip_step(plan) == plan.steps.size())
    return fail("--repeat braucht einen Schritt, der am Schaltkreis arbeitet (copy, blank, verify, erase, program, "
                "fill, sum, chip auto).");
  if (!plan.log.empty() && !plan.repeat) return fail("--log gilt nur mit --repeat.");
  return plan;
}

// The steps, options, endings and exit codes are written out by hand here; a change to the tables
// or the parser has to be carried over.
std::string batch_help_text() {
  return "Aufruf: talveros --batch [--com1 PORT] [--com2 PORT] [--trace DATEI] [Optionen] SCHRITT ...\n"
         "\n"
         "Ohne Bildschirm: die Schritte laufen in der angegebenen Reihenfolge; der erste, der\n"
         "scheitert, beendet den Lauf. Jeder Schritt meldet eine Zeile auf der Standardausgabe,\n"
         "die letzte Zeile nennt das Ergebnis. PARAME.T21 liefert die Voreinstellungen (Port,\n"
         "Geschwindigkeit, Arbeitsbereich, Offsets) und wird nicht geschrieben.\n"
         "\n"
         "Schritte:\n"
         "  load DATEI     Datei in den PC-Puffer lesen (Intel-Hex, S-Record oder binaer, am Inhalt\n"
         "                 erkannt); ohne --range wird der geladene Bereich der Arbeitsbereich\n"
         "  save DATEI     den Arbeitsbereich schreiben; Format aus --format oder der Endung\n"
         "                 (.hex .ihx .s19 .s28 .s37 .srec .mot .bin)\n"
         "  chip NAME      Schaltkreis-Typ aus der Liste des FENK waehlen (gross/klein egal,\n"
         "                 HERSTELLER/TYP bei gleichen Namen); chip auto: automatische Identifikation\n"
         "  send           Arbeitsbereich in das FENK-RAM senden (ab --ram)\n"
         "  receive        FENK-RAM (ab --ram) in den Arbeitsbereich empfangen\n"
         "  copy blank verify erase program fill\n"
         "                 die Funktion des FENK ueber den Adressbereich des Typs oder --chip-range\n"
         "  sum            additive und zyklische Summe des FENK\n"
         "  pcsum          16-Bit-Summe und CRC-32 des Arbeitsbereichs im PC-Puffer\n"
         "load und save allein (eine Umwandlung) brauchen keinen Port.\n"
         "\n"
         "Optionen:\n"
         "  --format F     ihex, srec, s1, s2, s3 oder bin fuer die folgenden load/save\n"
         "  --offset HEX   Adress-Offset der folgenden load/save (binaer: Startadresse im Puffer)\n"
         "  --ram HEX      FENK-RAM-Startadresse fuer send, receive, copy, verify, program, fill\n"
         "  --chip-range START-ENDE  Schaltkreis-Adressbereich der Funktionen (hex)\n"
         "  --split N      Splitt-Funktion 0 bis 6 fuer copy, verify, program, fill\n"
         "  --range START-ENDE  Arbeitsbereich des PC-Puffers fuer diesen Lauf (hex)\n"
         "  --repeat       Fertigung: die Schritte ab dem ersten am Schaltkreis fuer jeden weiteren\n"
         "                 Schaltkreis wiederholen (Enter = weiter, q = Ende), mit Zaehlung\n"
         "  --log DATEI    mit --repeat: die Zeilen je Schaltkreis an DATEI anhaengen\n"
         "  --quiet        nur Fehler und die letzte Zeile\n"
         "  --help         diese Hilfe\n"
         "\n"
         "Exit-Code:\n"
         "  0    alle Schritte ausgefuehrt\n"
         "  1    eine Funktion am Schaltkreis ist gescheitert (nicht leer, Vergleichs- oder\n"
         "       Programmierfehler, Schaltkreis nicht erkannt); mit --repeat: ein Schaltkreis fehlerhaft\n"
         "  2    falscher Aufruf (vor jedem Zugriff), ein Typname, den der FENK nicht kennt, oder\n"
         "       eine Adresse, die der FENK ablehnt\n"
         "  3    der FENK antwortet nicht oder die Verbindung ist unterbrochen\n"
         "  4    eine Datei konnte nicht gelesen oder geschrieben werden\n"
         "  130  Strg-C (SIGINT), 143 SIGTERM: abgebrochen, der FENK bleibt in Ruhe\n";
}

}  // namespace talveros
