// What the file services are the same for on every system: which services the program uses now,
// and the order of a listing.
#include "platform/file_services.h"

#include <algorithm>

namespace talveros {
namespace {

FileServices* replacement = nullptr;  // services put in the system's place (tests)

}  // namespace

FileServices& file_services() { return replacement ? *replacement : system_file_services(); }

void set_file_services(FileServices* services) { replacement = services; }

void sort_by_name(std::vector<DirectoryEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
}

}  // namespace talveros
