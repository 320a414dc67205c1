// A temporary directory that becomes the working directory for its lifetime and is removed after.
#pragma once

#include <string>
#include <vector>

namespace talveros::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write_file(const std::string& name, const std::string& content) const;
  std::string read_file(const std::string& name) const;
  // The names in the directory itself (or in its subdirectory sub), sorted: what a save left.
  std::vector<std::string> entries(const std::string& sub = "") const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace talveros::testing
