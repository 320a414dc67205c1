// chip, the six chip functions and sum: the remote-control menus' exchanges in the order the
// menus make them, with the result reported as a line instead of painted.
#include <cstdio>
#include <string>

#include "batch/batch_session.h"
#include "batch/chip_search.h"
#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/chip_lists.h"
#include "remote/function_family.h"
#include "remote/function_steps.h"
#include "remote/remote_link.h"
#include "remote/remote_session.h"
#include "remote/status_query.h"
#include "screen/menu_ids.h"
#include "serial/command_exchange.h"

namespace talveros {
namespace {

std::string trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The remote-control menu as the user reaches it from the main menu: the lists the first time,
// then the status refresh. Consecutive chip steps stay in it, as the menus do after a function.
bool enter_remote(BatchSession& s) {
  s.in_transfer_menu = false;
  if (s.in_remote_control) return true;
  if (!enter_remote_control(s.p)) return false;
  s.in_remote_control = true;
  return true;
}

// The status field's two lines, from the status block of the last refresh.
std::string chip_status(const ParamBlock& p) {
  StatusBlockReply status(p);
  return "Schaltkreis-Typ: " + trimmed(status.chip_name()) + "  Typ-Adressbereich: " + std::string(status.chip_start()) +
         " - " + std::string(status.chip_end());
}

// A line of the function menus was refused by the FENK.
bool line_refused() { return line_state == LINE_FAULT; }

StepResult select_by_name(BatchSession& s, const std::string& name) {
  ParamBlock& p = s.p;
  if (!enter_remote(s)) return link_broken();
  ChipSearch found = find_chip(chip_lists, name);
  if (found.matches.size() != 1) {
    std::string text;
    if (found.matches.empty()) {
      text = "Kein Schaltkreis-Typ '" + name + "' in der Liste des FENK";
      if (!found.similar.empty()) {
        text += "; aehnlich:";
        for (const std::string& n : found.similar) text += " " + n;
      }
    } else {
      text = "Mehrere Schaltkreis-Typen '" + name + "' (HERSTELLER/TYP angeben):";
      for (const ChipChoice& c : found.matches) {
        text += ' ';
        text += chip_label(c);
      }
    }
    return {BATCH_USAGE, text};
  }
  const ChipChoice& choice = found.matches[0];
  // The full-list selection: "S" on entry, then the line with group, manufacturer and type.
  if (!remote_short(p, CMD_LIST_SELECT)) return link_broken();
  put_line_template(p, LINE_SELECT_TYPE);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02X", choice.manufacturer & 0xFF);
  p.param_line[SELECT_MANUFACTURER_AT - 1] = digits[0];
  p.param_line[SELECT_MANUFACTURER_AT] = digits[1];
  std::snprintf(digits, sizeof digits, "%02X", choice.type & 0xFF);
  p.param_line[SELECT_TYPE_AT - 1] = digits[0];
  p.param_line[SELECT_TYPE_AT] = digits[1];
  p.param_line[SELECT_GROUP_AT] = static_cast<char>('0' + choice.group);
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(line_last(LINE_SELECT_TYPE));
  send_param_line(p);
  if (line_state == LINE_BREAK) return link_broken();
  if (line_refused()) return {BATCH_CHIP_FAILED, std::string(ADDRESS_REFUSED_TEXT) + " (" + chip_label(choice) + ")"};
  // The remote-control menu's refresh shows the type the FENK now holds.
  s.in_remote_control = false;
  if (!enter_remote(s)) return link_broken();
  return {BATCH_OK, "Schaltkreisauswahl ausgefuehrt ! " + chip_status(p)};
}

// The text of an unsuccessful run that did not fail on the chip.
std::string outcome_text(RunOutcome outcome) {
  std::string_view message = run_outcome_message(outcome);
  return message.empty() ? FUNCTION_NOT_EXECUTED : std::string(message);
}

StepResult identify(BatchSession& s) {
  ParamBlock& p = s.p;
  if (!enter_remote(s)) return link_broken();
  if (!remote_short(p, CMD_LIST_SELECT)) return link_broken();
  FunctionRun run = run_selected_function(p);
  if (!run.link_stands) return link_broken();
  if (!run.completed) {
    // A failure on the chip has no details during an identification.
    std::string text = run.outcome == RunOutcome::CHIP_FAILED ? FUNCTION_NOT_EXECUTED : outcome_text(run.outcome);
    if (!close_failed_run(p)) return link_broken();
    return {BATCH_CHIP_FAILED, text};
  }
  s.in_remote_control = false;
  if (!enter_remote(s)) return link_broken();
  return {BATCH_OK, "Automatische Schaltkreisauswahl ausgefuehrt ! " + chip_status(p)};
}

// The data and addresses of a chip failure, as the error-detail box shows them.
std::string details_text(const ParamBlock& p) {
  ErrorDetailsReply d(p);
  auto data = [](std::string_view field) {
    std::string s(field);
    if (!s.empty() && s[0] == ':') s[0] = ' ';
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimmed(s.substr(first));
  };
  std::string chip_part = "Schaltkreis: Daten " + data(d.chip_only() ? d.first_data() : d.second_data()) + " Adresse " +
                          std::string(d.chip_only() ? d.first_address() : d.second_address());
  if (d.chip_only()) return chip_part;
  return "RAM: Daten " + data(d.first_data()) + " Adresse " + std::string(d.first_address()) + ", " + chip_part;
}

// Puts a changed address into the line and sends it, as the menu's key for that field does.
// Returns false when the FENK refused it or the link broke.
bool change_address(ParamBlock& p, int at, int32_t value) {
  std::string digits = hex5(value);
  if (std::string_view(p.param_line + at, 5) == digits) return true;  // nobody would type it
  put_address_digits(p, at, digits);
  set_function_line_window(p);
  send_param_line(p);
  return line_state == LINE_OK;
}

struct FunctionResult {
  StepResult result;
  bool completed = false;
};

// One member of the function family: its menu's entry (status query, line), the changes the
// options ask for, then the run and, for a failure on the chip, the details.
FunctionResult run_member(BatchSession& s, const FunctionMember& m) {
  ParamBlock& p = s.p;
  if (!enter_remote(s)) return {link_broken()};
  status_query(p, m.letter);
  if (line_state == LINE_BREAK) return {link_broken()};
  build_function_line(p, m);
  bool byte_list = true;
  if (m.with_ram) {
    char digit = split_digit_of_name(StatusBlockReply(p).split_name().data());
    p.param_line[FUNCTION_SPLIT_AT] = digit ? digit : '0';
    char capability = split_capability(p);
    if (capability != 0 && capability != 1)
      return {{BATCH_CHIP_FAILED, "Splitt-Auswahl nicht moeglich ( 0 oder 1 nicht vorhanden)"}};
    byte_list = capability == 0;
  }
  send_param_line(p);
  if (line_state == LINE_BREAK) return {link_broken()};
  if (line_refused()) return {{BATCH_USAGE, ADDRESS_REFUSED_TEXT}};
  // The changes in the order of the menu's keys, each sent at once.
  struct Change {
    bool wanted;
    int at;
    int32_t value;
    const char* refused;
  };
  const Change changes[] = {
      {m.with_ram && s.plan.ram.has_value(), FUNCTION_RAM_START_AT, s.plan.ram.value_or(0),
       "Falsche RAM-Startadresse eingegeben !"},
      {s.plan.chip_range.has_value(), FUNCTION_CHIP_START_AT, s.plan.chip_range ? s.plan.chip_range->start : 0,
       "Falsche Schaltkreis-Startadresse eingegeben !"},
      {s.plan.chip_range.has_value(), FUNCTION_CHIP_END_AT, s.plan.chip_range ? s.plan.chip_range->end : 0,
       "Falsche Schaltkreis-Endadresse eingegeben !"},
  };
  for (const Change& c : changes) {
    if (!c.wanted || change_address(p, c.at, c.value)) continue;
    if (line_state == LINE_BREAK) return {link_broken()};
    return {{BATCH_USAGE, c.refused}};
  }
  if (m.with_ram && s.plan.split && p.param_line[FUNCTION_SPLIT_AT] != *s.plan.split) {
    if (!split_name(byte_list, *s.plan.split))
      return {{BATCH_USAGE, byte_list ? "Falsche Splittnummer! (Splittnummer von 0 bis 6 waehlen)"
                                      : "Falsche Splittnummer! (Splittnummer von 0 bis 2 waehlen)"}};
    p.param_line[FUNCTION_SPLIT_AT] = *s.plan.split;
    send_param_line(p);
    if (line_state == LINE_BREAK) return {link_broken()};
    if (line_refused()) return {{BATCH_USAGE, ADDRESS_REFUSED_TEXT}};
  }
  std::string where = " (" + std::string(p.param_line + FUNCTION_CHIP_START_AT, 5) + " - " +
                      std::string(p.param_line + FUNCTION_CHIP_END_AT, 5) + ")";

  FunctionRun run = run_selected_function(p);
  if (!run.link_stands) return {link_broken()};
  if (run.completed) return {{BATCH_OK, "Funktion ausgefuehrt !" + where}, true};
  std::string text;
  if (run.outcome == RunOutcome::CHIP_FAILED) {
    const char* message = chip_failure_message(m, ErrorReport(p.response).failure_letter());
    text = message ? message : FUNCTION_NOT_EXECUTED;
  } else {
    text = outcome_text(run.outcome);
  }
  if (!close_failed_run(p)) return {link_broken()};
  if (run.outcome == RunOutcome::CHIP_FAILED && has_failure_messages(m)) {
    if (!fetch_error_details(p)) return {link_broken()};
    text += ' ';
    text += details_text(p);
  }
  return {{BATCH_CHIP_FAILED, text + where}};
}

StepResult sums(BatchSession& s) {
  std::string text;
  for (int id : {MENU_ADDSUM, MENU_CRCSUM}) {
    FunctionResult r = run_member(s, *function_member(id));
    if (!r.completed) return r.result;
    // The result state after a successful sum fetches it.
    fetch_checksum(s.p);
    if (line_state == LINE_BREAK) return link_broken();
    if (!text.empty()) text += ", ";
    text += (id == MENU_ADDSUM ? "Additive  Summe = " : "Zyklische Summe = ") + std::string(checksum_digits(s.p));
  }
  return {BATCH_OK, text};
}

int member_id(StepKind kind) {
  switch (kind) {
    case StepKind::COPY: return MENU_COPY;
    case StepKind::BLANK: return MENU_BLANK;
    case StepKind::VERIFY: return MENU_VERIFY;
    case StepKind::ERASE: return MENU_ERASE;
    case StepKind::PROGRAM: return MENU_PROGRAM;
    default: return MENU_FILL;
  }
}

}  // namespace

StepResult run_remote_step(BatchSession& s, const BatchStep& step) {
  line_state = LINE_OK;
  switch (step.kind) {
    case StepKind::CHIP: return step_works_on_chip(step) ? identify(s) : select_by_name(s, step.argument);
    case StepKind::SUM: return sums(s);
    default: return run_member(s, *function_member(member_id(step.kind))).result;
  }
}

}  // namespace talveros
