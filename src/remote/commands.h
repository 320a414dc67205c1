// Every text the system sends to the FENK, in one place, with the reply windows and the FENK
// addresses the memory reads cover. Short commands go into command_line (exchange_short); the
// lines of the type selection, user list, functions, device parameters and transfers are built in
// param_line from the formats below (send_param_line).
#pragma once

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

// Memory reads: "Y1,first,last"; the reply is read as N + 5 characters, the bytes at 2..N+1.
inline constexpr const char CMD_READ_STATUS_BLOCK[] = "Y1,07248,07287";
inline constexpr int STATUS_BLOCK_WINDOW_END = 68;
inline constexpr const char CMD_READ_SPLIT_CAPABILITY[] = "Y1,071C3,071C3";
inline constexpr int SPLIT_CAPABILITY_WINDOW_END = 5;
inline constexpr const char CMD_READ_CHECKSUM[] = "Y1,07284,07287";
inline constexpr int CHECKSUM_WINDOW_END = 8;
inline constexpr const char CMD_READ_USER_LIST_FLAG[] = "Y1,07258,07258";
inline constexpr int USER_LIST_FLAG_WINDOW_END = 5;
inline constexpr const char CMD_READ_DEVICE_PARAMS[] = "Y1,071D1,071D3";
inline constexpr int DEVICE_PARAMS_WINDOW_END = 7;
inline constexpr const char CMD_READ_ERROR_DETAILS[] = "Y1,0726E,07287";
inline constexpr int ERROR_DETAILS_WINDOW_END = 30;

// FENK memory the reads cover.
inline constexpr int FENK_STATUS_BLOCK_FIRST = 0x07248;
inline constexpr int FENK_STATUS_BLOCK_LAST = 0x07287;
inline constexpr int FENK_SPLIT_CAPABILITY = 0x071C3;
inline constexpr int FENK_DEVICE_PARAMS_FIRST = 0x071D1;
inline constexpr int FENK_DEVICE_PARAMS_LAST = 0x071D3;
inline constexpr int FENK_USER_LIST_FLAG = 0x07258;
inline constexpr int FENK_CHECKSUM_FIRST = 0x07284;
inline constexpr int FENK_CHECKSUM_LAST = 0x07287;
inline constexpr int FENK_ERROR_DETAILS_FIRST = 0x0726E;
inline constexpr int FENK_ERROR_DETAILS_LAST = 0x07287;

// Positions in response after the status block read.
inline constexpr int STATUS_SPLIT_NAME = 9;  // 9 characters
inline constexpr int STATUS_SPLIT_NAME_LEN = 9;
inline constexpr int STATUS_RAM_START = 29;  // 5 hex digits
inline constexpr int STATUS_CHIP_NAME = 34;  // 11 characters
inline constexpr int STATUS_CHIP_NAME_LEN = 11;
inline constexpr int STATUS_CHIP_START = 45;  // 5 hex digits
inline constexpr int STATUS_CHIP_END = 61;    // 5 hex digits
inline constexpr int HEX_ADDRESS_LEN = 5;

// Positions in response after the error-details read.
inline constexpr int ERROR_FIRST_DATA = 2;  // 4 characters
inline constexpr int ERROR_FIRST_ADDRESS = 7;  // 5
inline constexpr int ERROR_SECOND_DATA = 18;  // 4
inline constexpr int ERROR_SECOND_ADDRESS = 23;  // 5

// The error report (reply to "N" after an unsuccessful run): tested in this order.
inline constexpr int REPORT_KIND = 2;          // 'W', 'N', 'D', 'S', 'A', 'M'
inline constexpr int REPORT_CHIP_FAILED = 20;  // '!' = the function failed on the chip
inline constexpr int REPORT_FAILURE_LETTER = 14;  // 'L', 'H', 'T', 'R', 'A', 'S'

// Status characters at response[2].
inline constexpr char STATUS_REJECTED = '!';
inline constexpr char STATUS_COMPLETED = '*';

// Parameter lines (param_line; "\r" is the line's own CR). printf formats and the indices sent.
inline constexpr const char LINE_SELECT_TYPE[] = "S%c,%02X,%02X\r";  // group, manufacturer, type
inline constexpr int LINE_SELECT_TYPE_LAST = 8;
inline constexpr const char LINE_SELECT_USER[] = "U%02X\r";  // user-list entry
inline constexpr int LINE_SELECT_USER_LAST = 3;
inline constexpr const char LINE_DEFINE_USER[] = "D%c,%c,%02X,%02X\r";  // new/extend, group, mfr, type
inline constexpr int LINE_DEFINE_USER_LAST = 10;
inline constexpr const char LINE_FUNCTION[] = "%c%c,%05lX,%05lX,%05lX\r";  // letter, split, RAM, start, end
inline constexpr int LINE_FUNCTION_LAST = 20;
inline constexpr int LINE_FUNCTION_SHORT_FIRST = 8;  // functions without RAM: letter at the comma
inline constexpr const char LINE_DEVICE_PARAMS[] = "L%c,%c,%c\r";  // insertion, identification, Vcc
inline constexpr int LINE_DEVICE_PARAMS_LAST = 6;
inline constexpr const char LINE_TRANSFER_TO_FENK[] = "I1,1,%05lX\r";  // FENK RAM start
inline constexpr int LINE_TRANSFER_TO_FENK_LAST = 10;
inline constexpr const char LINE_TRANSFER_FROM_FENK[] = "O1,%05lX,%05lX,%05lX\r";  // start, end, PC start
inline constexpr int LINE_TRANSFER_FROM_FENK_LAST = 20;
inline constexpr int LINE_TRANSFER_FROM_FENK_CHECK_LAST = 23;

// List outputs (after "O" and "X"): lines ended by LF, the last beginning with '*'; every name in
// columns 12 to 27.
inline constexpr char LIST_END_MARK = '*';
inline constexpr char LIST_GROUP_LINE = 'C';
inline constexpr char LIST_MANUFACTURER_LINE = ' ';
inline constexpr char LIST_TYPE_LINE = 'S';
inline constexpr char LIST_USER_LINE = 'U';
inline constexpr int LIST_NAME_COLUMN = 12;
inline constexpr int LIST_NAME_LEN = 16;

}  // namespace talveros
