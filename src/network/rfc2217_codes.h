// The command codes and values of RFC 2217 (Telnet Com Port Control Option) that TALVEROS and
// fenk-sim use. A server answers a client's command with the code plus SERVER_OFFSET.
#pragma once

#include <cstdint>

namespace talveros::rfc2217 {

inline constexpr uint8_t SIGNATURE = 0;
inline constexpr uint8_t SET_BAUDRATE = 1;
inline constexpr uint8_t SET_DATASIZE = 2;
inline constexpr uint8_t SET_PARITY = 3;
inline constexpr uint8_t SET_STOPSIZE = 4;
inline constexpr uint8_t SET_CONTROL = 5;
inline constexpr uint8_t NOTIFY_LINESTATE = 6;
inline constexpr uint8_t NOTIFY_MODEMSTATE = 7;
inline constexpr uint8_t FLOWCONTROL_SUSPEND = 8;
inline constexpr uint8_t FLOWCONTROL_RESUME = 9;
inline constexpr uint8_t SET_LINESTATE_MASK = 10;
inline constexpr uint8_t SET_MODEMSTATE_MASK = 11;
inline constexpr uint8_t PURGE_DATA = 12;
inline constexpr uint8_t SERVER_OFFSET = 100;

inline constexpr uint8_t PARITY_NONE = 1;
inline constexpr uint8_t STOPSIZE_1 = 1;

inline constexpr uint8_t CONTROL_NO_FLOW = 1;
inline constexpr uint8_t CONTROL_DTR_ON = 8;
inline constexpr uint8_t CONTROL_DTR_OFF = 9;
inline constexpr uint8_t CONTROL_RTS_ON = 11;
inline constexpr uint8_t CONTROL_RTS_OFF = 12;

inline constexpr uint8_t MODEM_CTS = 0x10;
inline constexpr uint8_t MODEM_CTS_CHANGED = 0x01;

}  // namespace talveros::rfc2217
