/*
 * Gives a test a directory of its own, makes it the process's working directory and undoes both at
 * the end. The constructor notes the former directory before it switches, and the destructor goes
 * back there before it deletes the tree. Files are written and read in binary mode, so CR LF and
 * zero bytes come through unchanged.
 */
#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace talveros::testing {

TempDir::TempDir() {
  // create_directory makes a new directory or reports that the name is taken: the directory is
  // this test's alone, as with mkdtemp, on every system.
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  // path_ stays empty until a directory has been made, so a taken name leads to another random
  // tag; after 100 failed tries the loop throws.
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("no temporary directory could be made");
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    std::filesystem::path candidate = base / ("talveros-test-" + std::string(tag));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) path_ = candidate.string();
  }
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failure in ec instead of throwing out of the destructor.
  std::filesystem::current_path(previous_, ec);
  // Make read-only test directories removable again.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write_file(const std::string& name, const std::string& content) const {
  std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempDir::read_file(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> TempDir::entries(const std::string& sub) const {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(sub.empty() ? path_ : file(sub)))
    names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so a test can compare the list only once it is sorted.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace talveros::testing
