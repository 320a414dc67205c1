// Every text the system sends to the FENK, in one place, with the FENK memory the reads cover
// (the replies' layout, protocol/replies.h, is derived from it). Short commands go into
// command_line (exchange_short); the lines of the type selection, user list, functions, device
// parameters and transfers are built in param_line from the templates below (send_param_line):
// a template is copied whole, then its fields are filled in.
#pragma once

#include <string_view>

namespace talveros {

// Short commands (sent as text + CR).
inline constexpr const char CMD_LIST_SELECT[] = "S";            // chip list / type selection mode
inline constexpr const char CMD_ROUTE_LIST_TO_PC[] = "R1,A,0,0";  // list output for the PC to parse
inline constexpr const char CMD_ROUTE_LIST_TO_PRINTER[] = "R1,A,1,0";  // list output to print
inline constexpr const char CMD_ROUTE_TRANSFER[] = "R1,0,0,0";  // transfer menu
inline constexpr const char CMD_OUTPUT[] = "O";                 // list output, started by "X"
inline constexpr const char CMD_USER_LIST[] = "U00";            // user list; '!' = none defined
inline constexpr const char CMD_EXECUTE[] = "X";
inline constexpr const char CMD_DEVICE_PARAMS[] = "L";
inline constexpr const char CMD_USER_LIST_DEFINE[] = "D";
inline constexpr const char CMD_NEXT[] = "N";

// Function letters (each followed by the status query).
inline constexpr char FN_COPY = 'C';
inline constexpr char FN_BLANK = 'B';
inline constexpr char FN_VERIFY = 'V';
inline constexpr char FN_ERASE = 'E';
inline constexpr char FN_PROGRAM = 'P';
inline constexpr char FN_FILL = 'F';
inline constexpr char FN_ADD_SUM = 'A';
inline constexpr char FN_CRC_SUM = 'K';

// FENK memory the reads cover, and the fields in it.
inline constexpr int FENK_STATUS_BLOCK_FIRST = 0x07248;
inline constexpr int FENK_SPLIT_NAME = 0x0724F;  // 9 characters
inline constexpr int FENK_USER_LIST_FLAG = 0x07258;
inline constexpr int FENK_RAM_START = 0x07263;  // 5 hexadecimal digits
inline constexpr int FENK_CHIP_NAME = 0x07268;  // 11 characters
inline constexpr int FENK_ERROR_DETAILS_FIRST = 0x0726E;
inline constexpr int FENK_ERROR_FIRST_DATA = 0x0726E;  // 4 characters
inline constexpr int FENK_CHIP_START = 0x07273;        // 5 hexadecimal digits
inline constexpr int FENK_ERROR_FIRST_ADDRESS = 0x07273;  // 5
inline constexpr int FENK_ERROR_SECOND_DATA = 0x0727E;    // 4
inline constexpr int FENK_CHIP_END = 0x07283;             // 5 hexadecimal digits
inline constexpr int FENK_ERROR_SECOND_ADDRESS = 0x07283;  // 5
inline constexpr int FENK_CHECKSUM_FIRST = 0x07284;
inline constexpr int FENK_CHECKSUM_LAST = 0x07287;
inline constexpr int FENK_ERROR_DETAILS_LAST = 0x07287;
inline constexpr int FENK_STATUS_BLOCK_LAST = 0x07287;
inline constexpr int FENK_SPLIT_CAPABILITY = 0x071C3;
inline constexpr int FENK_DEVICE_PARAMS_FIRST = 0x071D1;  // insertion test, identification, Vcc
inline constexpr int FENK_DEVICE_PARAMS_LAST = 0x071D3;

// Memory reads: "Y1,first,last"; the reply is read as N + 5 characters, the bytes at 2..N+1.
constexpr int memory_read_window_end(int first, int last) { return last - first + 5; }
// Where the byte at a FENK address stands in the reply of a read from first on.
constexpr int reply_index(int first, int address) { return 2 + address - first; }

inline constexpr const char CMD_READ_STATUS_BLOCK[] = "Y1,07248,07287";
inline constexpr int STATUS_BLOCK_WINDOW_END = memory_read_window_end(FENK_STATUS_BLOCK_FIRST, FENK_STATUS_BLOCK_LAST);
inline constexpr const char CMD_READ_SPLIT_CAPABILITY[] = "Y1,071C3,071C3";
inline constexpr int SPLIT_CAPABILITY_WINDOW_END = memory_read_window_end(FENK_SPLIT_CAPABILITY, FENK_SPLIT_CAPABILITY);
inline constexpr const char CMD_READ_CHECKSUM[] = "Y1,07284,07287";
inline constexpr int CHECKSUM_WINDOW_END = memory_read_window_end(FENK_CHECKSUM_FIRST, FENK_CHECKSUM_LAST);
inline constexpr const char CMD_READ_USER_LIST_FLAG[] = "Y1,07258,07258";
inline constexpr int USER_LIST_FLAG_WINDOW_END = memory_read_window_end(FENK_USER_LIST_FLAG, FENK_USER_LIST_FLAG);
inline constexpr const char CMD_READ_DEVICE_PARAMS[] = "Y1,071D1,071D3";
inline constexpr int DEVICE_PARAMS_WINDOW_END = memory_read_window_end(FENK_DEVICE_PARAMS_FIRST, FENK_DEVICE_PARAMS_LAST);
inline constexpr const char CMD_READ_ERROR_DETAILS[] = "Y1,0726E,07287";
inline constexpr int ERROR_DETAILS_WINDOW_END = memory_read_window_end(FENK_ERROR_DETAILS_FIRST, FENK_ERROR_DETAILS_LAST);

// The error report (reply to "N" after an unsuccessful run): tested in this order.
inline constexpr int REPORT_KIND = 2;             // 'W', 'N', 'D', 'S', 'A', 'M'
inline constexpr int REPORT_CHIP_FAILED = 20;     // '!' = the function failed on the chip
inline constexpr int REPORT_FAILURE_LETTER = 14;  // 'L', 'H', 'T', 'R', 'A', 'S'

// Status characters at response[2].
inline constexpr char STATUS_REJECTED = '!';
inline constexpr char STATUS_COMPLETED = '*';
inline constexpr char USER_LIST_NEW = 'N';  // the user-list flag of a FENK without a user list

// Parameter line templates ("\r" is the line's own CR, the last byte sent) and their fields.
// Type selection: group digit, manufacturer and type numbers (the index of the low digit).
inline constexpr std::string_view LINE_SELECT_TYPE = "S0,00,00\r";
inline constexpr int SELECT_GROUP_AT = 1, SELECT_MANUFACTURER_AT = 4, SELECT_TYPE_AT = 7;
// A user-list entry, its number's low digit.
inline constexpr std::string_view LINE_SELECT_USER = "U00\r";
inline constexpr int SELECT_USER_AT = 2;
// User-list definition: new (0) or extend (1), group, manufacturer, type.
inline constexpr std::string_view LINE_DEFINE_USER = "D0,0,00,00\r";
inline constexpr int DEFINE_FLAG_AT = 1, DEFINE_GROUP_AT = 3, DEFINE_MANUFACTURER_AT = 6, DEFINE_TYPE_AT = 9;
// A function: letter and split digit, RAM start, chip start and end. Functions without RAM send
// the short form from FUNCTION_SHORT_FIRST, with their letter there in place of the comma.
inline constexpr std::string_view LINE_FUNCTION = "?0,00000,00000,00000\r";
inline constexpr int FUNCTION_LETTER_AT = 0, FUNCTION_SPLIT_AT = 1, FUNCTION_RAM_START_AT = 3;
inline constexpr int FUNCTION_CHIP_START_AT = 9, FUNCTION_CHIP_END_AT = 15, FUNCTION_SHORT_FIRST = 8;
// Device parameters: insertion test, identification, Vcc limit test.
inline constexpr std::string_view LINE_DEVICE_PARAMS = "L0,0,0\r";
inline constexpr int DEVICE_INSERTION_AT = 1, DEVICE_IDENTIFICATION_AT = 3, DEVICE_VCC_AT = 5;
// The transfers: into the FENK RAM from an address on; out of it, start, end and PC start.
inline constexpr std::string_view LINE_TRANSFER_TO_FENK = "I1,1,00000\r";
inline constexpr int TO_FENK_START_AT = 5;
inline constexpr std::string_view LINE_TRANSFER_FROM_FENK = "O1,00000,00000,00000\r";
inline constexpr int FROM_FENK_START_AT = 3, FROM_FENK_END_AT = 9, FROM_FENK_BUFFER_START_AT = 15;
// The output line sent for an address check: three bytes beyond its CR go along.
inline constexpr int FROM_FENK_CHECK_LAST = static_cast<int>(LINE_TRANSFER_FROM_FENK.size()) + 2;

// The index of a template's CR.
constexpr int line_last(std::string_view line_template) { return static_cast<int>(line_template.size()) - 1; }

// List outputs (after "O" and "X"): lines ended by LF, the last beginning with '*'.
inline constexpr char LIST_END_MARK = '*';
inline constexpr char LIST_GROUP_LINE = 'C';
inline constexpr char LIST_MANUFACTURER_LINE = ' ';
inline constexpr char LIST_TYPE_LINE = 'S';
inline constexpr char LIST_USER_LINE = 'U';

}  // namespace talveros
