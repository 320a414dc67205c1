// The command exchange with the FENK: a command text and CR out, the answer into a window of
// ParamBlock::response; and the parameter line with the FENK's verdict on it. Everything reports
// through line_state (LINE_BREAK on a time-out or a lost port).
//
// How a menu calls an exchange (the texts are in protocol/commands.h):
//   set_field_text(p.command_line, CMD_LIST_SELECT);   // "S"
//   exchange_short(p);                                 // 3 characters into response[0..2]
//   if (line_state == LINE_BREAK) { next_menu = MENU_MAIN; show_cursor(); return; }
//   if (p.response[2] == '!') ...                      // the status character
// A longer answer: set response_from/to, clear response[response_to], call exchange_command.
// A parameter line: fill param_line, set param_from/to, call send_param_line (a '!' verdict
// leaves LINE_FAULT; the caller then shows ADDRESS_REFUSED_TEXT).
// receive_reply, receive_reply_wait, receive_until_mark and send_param_line use the port that the
// latest send_command chose.
#pragma once

#include "model/param_block.h"

namespace talveros {

inline constexpr int RESPONSE_SIZE = 70;
inline constexpr int PARAM_LINE_SIZE = 32;
// What a received lower-case 'd' is stored as: the micro sign of the PC character set.
inline constexpr uint8_t MICRO_SIGN = 0xE6;
// The most characters receive_until_mark takes while it waits for its '!' or '*'.
inline constexpr int UNTIL_MARK_LIMIT = 1024;
// What the menus show when the FENK refused the addresses of a parameter line.
inline constexpr char ADDRESS_REFUSED_TEXT[] = "Falsche Adresse eingegeben !";

void send_command(ParamBlock& p);
void receive_reply(ParamBlock& p);
void receive_reply_wait(ParamBlock& p);
void receive_until_mark(ParamBlock& p);
void exchange_command(ParamBlock& p);
void exchange_command_wait(ParamBlock& p);
void exchange_short(ParamBlock& p);
void exchange_short_wait(ParamBlock& p);
void send_param_line(ParamBlock& p);

}  // namespace talveros
