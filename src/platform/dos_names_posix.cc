#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "platform/dos_names.h"

namespace talveros {
namespace {

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The component inside dir (the empty text meaning the working directory).
std::optional<std::string> match_component(const std::string& dir, std::string_view component) {
  std::string exact = join(dir, component);
  if (component == "." || component == ".." || exists(exact)) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!d) return std::nullopt;
  std::string wanted(component), best;
  bool found = false;
  while (dirent* e = readdir(d.get())) {
    // Keeps the smallest match, as readdir has no fixed order: SAME.BIN wins over same.bin because
    // 'S' (53H) sorts before 's' (73H).
    if (strcasecmp(e->d_name, wanted.c_str()) == 0 && (!found || best > e->d_name)) {
      best = e->d_name;
      found = true;
    }
  }
  if (!found) return std::nullopt;
  return join(dir, best);
}

bool has_lower_case(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

}  // namespace

std::string posix_name(std::string_view dos_name) {
  std::string name(dos_name);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::optional<std::string> find_existing_path(std::string_view dos_name) {
  std::string name = posix_name(dos_name);
  if (name.empty()) return std::nullopt;
  std::string path = name.front() == '/' ? "/" : "";
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    std::string_view component = std::string_view(name).substr(pos, slash - pos);
    // Leading, doubled and trailing slashes give empty components, which are skipped.
    if (!component.empty()) {
      auto next = match_component(path, component);
      if (!next) return std::nullopt;
      path = *next;
    }
    pos = slash + 1;
  }
  return path.empty() ? std::optional<std::string>(".") : path;
}

std::string path_for_writing(std::string_view dos_name) {
  std::string name = posix_name(dos_name);
  size_t slash = name.rfind('/');
  std::string_view file = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  // A name typed with a lower-case letter is meant as typed: out.hex is not OUT.HEX, which a build
  // expecting out.hex would never find. A name in upper case alone (as DOS wrote every name, and
  // as an older settings file holds it) still reuses an existing file of any case.
  if (!has_lower_case(file)) {
    if (auto found = find_existing_path(name)) return *found;
  }
  if (slash == std::string::npos) return name;
  std::string dir = name.substr(0, slash + 1);
  auto found_dir = find_existing_path(dir);
  if (!found_dir) return name;
  return join(*found_dir, file);
}

}  // namespace talveros
