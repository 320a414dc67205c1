// The modem lines of one pty, shared by fenk-sim and the program on the pty's other end, so that a
// line without them (a pty) gets real ones: the FENK's CTS, the PC's DTR and RTS, and the PC's
// output queue. It is a small file that both sides map; fenk-sim writes CTS and what it has read,
// the modem-line shim (src/testing/modem_lines_shim_posix.cc) preloaded into the PC program writes
// DTR/RTS and what the program has written, and answers the program's modem-line requests from it.
// A change of DTR/RTS is also told through a FIFO beside the file (the file's name and ".wake"),
// so that fenk-sim waits for it without polling.
//
// The file starts as zeroes, and zeroes mean CTS on and DTR/RTS never set (taken as on, as Linux
// raises them when a port is opened), so that either side may come first.
#pragma once

#include <atomic>
#include <cstdint>

namespace fenk {

inline constexpr uint32_t PC_DTR = 1u << 0;
inline constexpr uint32_t PC_RTS = 1u << 1;
inline constexpr uint32_t PC_LINES_SET = 1u << 2;  // the PC has set its lines at least once

struct SharedModemLines {
  uint32_t cts_off;   // the FENK holds CTS low
  uint32_t pc_lines;  // PC_LINES_SET with PC_DTR / PC_RTS as the PC last set them
  uint64_t written;   // bytes the PC has written to the pty
  uint64_t taken;     // bytes the FENK has read of them
  uint64_t spare[5];
};
static_assert(sizeof(SharedModemLines) == 64);

inline constexpr const char* WAKE_SUFFIX = ".wake";

// Every field is read and written as one atomic word: the two sides are separate processes.
inline uint32_t load(uint32_t& field) { return std::atomic_ref<uint32_t>(field).load(std::memory_order_acquire); }
inline uint64_t load(uint64_t& field) { return std::atomic_ref<uint64_t>(field).load(std::memory_order_acquire); }
inline void store(uint32_t& field, uint32_t v) { std::atomic_ref<uint32_t>(field).store(v, std::memory_order_release); }
inline void store(uint64_t& field, uint64_t v) { std::atomic_ref<uint64_t>(field).store(v, std::memory_order_release); }
inline void add(uint64_t& field, uint64_t n) { std::atomic_ref<uint64_t>(field).fetch_add(n, std::memory_order_acq_rel); }

// Whether the PC lets the FENK send: DTR and RTS both on, or never set.
inline bool pc_allows_sending(uint32_t pc_lines) {
  return !(pc_lines & PC_LINES_SET) || ((pc_lines & PC_DTR) && (pc_lines & PC_RTS));
}

}  // namespace fenk
