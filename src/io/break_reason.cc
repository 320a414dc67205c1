#include "io/break_reason.h"

#include <algorithm>

namespace talveros {

std::string reason_with_path(std::string_view before, std::string_view path, std::string_view after, size_t width) {
  constexpr std::string_view CUT = "...";
  size_t fixed = before.size() + after.size();
  if (fixed + path.size() > width) {
    size_t keep = width > fixed + CUT.size() ? width - fixed - CUT.size() : 0;
    std::string shortened(CUT);
    shortened += path.substr(path.size() - std::min(keep, path.size()));
    std::string r = std::string(before) + shortened + std::string(after);
    return r.substr(0, width);
  }
  return std::string(before) + std::string(path) + std::string(after);
}

}  // namespace talveros
