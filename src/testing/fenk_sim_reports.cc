/*
 * Finds the simulator's RAM transfer line in its terminal output and reads the byte count from it.
 */
#include "testing/fenk_sim_reports.h"

namespace talveros::testing {
namespace {

constexpr char RAM_REPORT[] = "RAM empfangen: ";

}  // namespace

std::string wait_for_ram_report(PtySession& sim, std::chrono::milliseconds wait) {
  if (!sim.wait_until([](auto& v) { return v.contains("RAM empfangen:") && v.contains("Bytes"); }, wait)) return "";
  sim.settle();  // the rest of the line
  size_t at = sim.output().find(RAM_REPORT);
  if (at == std::string::npos) return "";
  std::string line = sim.output().substr(at);
  return line.substr(0, line.find_first_of("\r\n"));
}

unsigned long ram_report_bytes(const std::string& report) {
  // sizeof counts the terminating null, hence the - 1; stoul stops at the first non-digit, so "RAM
  // empfangen: 40 Bytes" gives 40.
  return report.size() > sizeof RAM_REPORT - 1 ? std::stoul(report.substr(sizeof RAM_REPORT - 1)) : 0;
}

}  // namespace talveros::testing
