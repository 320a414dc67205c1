#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/cp437.h"
#include "platform/device_write_posix.h"
#include "platform/dos_names.h"
#include "platform/file_services.h"
#include "platform/file_services_posix.h"
#include "platform/read_only_posix.h"
#include "platform/safe_file_sink.h"
#include "platform/serial_port_posix.h"
#include "platform/wildcard.h"

namespace talveros {
namespace {

std::string consoles_file = "/proc/consoles";

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ~FdSource() override { close(fd_); }

 private:
  int refill_and_get() override {
    if (at_end_ || failed_) return END_OF_STREAM;
    ssize_t n;
    do {
      n = read(fd_, block_, sizeof block_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      (n == 0 ? at_end_ : failed_) = true;
      return END_OF_STREAM;
    }
    pos_ = block_;
    end_ = block_ + n;
    return *pos_++;
  }
  int fd_;
  uint8_t block_[64 * 1024];
};

// A FIFO or a device: written directly, non-blocking, so that a reader that stops taking data
// holds the program only until ESC is pressed.
class DeviceSink final : public ByteSink {
 public:
  DeviceSink(int fd, KeyWatch* keys) : fd_(fd), keys_(keys) {}
  ~DeviceSink() override { finish(); }
  bool finish() override {
    bool ok = flush();
    if (fd_ >= 0) {
      if (close(fd_) != 0 && errno != EINTR) failed_ = true;
      fd_ = -1;
    }
    return ok && !failed_;
  }

 private:
  void store(const uint8_t* data, size_t n) override {
    if (fd_ < 0 || !write_watching_keys(fd_, data, n, keys_)) failed_ = true;
  }
  int fd_;
  KeyWatch* keys_;
};

class PosixFileServices final : public FileServices {
 public:
  std::unique_ptr<ByteSource> open_input(std::string_view dos_name) override {
    auto path = find_existing_path(dos_name);
    if (!path) return nullptr;
    // Non-blocking open, so a FIFO without a writer cannot hang the program; only regular
    // files are read.
    int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<FdSource>(fd);
  }

  std::unique_ptr<ByteSink> create_output(std::string_view dos_name, KeyWatch* keys) override {
    if (dos_name.empty()) return nullptr;
    std::string path = path_for_writing(dos_name);
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return nullptr;
    if (!exists || S_ISREG(st.st_mode)) {
      return open_safe_file_sink(path.c_str());
    }
    // A system console (a server's serial console) would get the data over its log.
    if (S_ISCHR(st.st_mode) && is_system_console(path, consoles_file.c_str())) return nullptr;
    // Non-blocking open: a FIFO nobody reads fails at once (ENXIO) instead of hanging the
    // program; the descriptor stays non-blocking for the writes that watch the keyboard.
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::make_unique<DeviceSink>(fd, keys);
  }

  std::vector<DirectoryEntry> find_entries(std::string_view spec) override {
    std::vector<DirectoryEntry> entries;
    std::string name = posix_name(spec);
    size_t slash = name.rfind('/');
    std::string dir_part = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string dir = ".";
    if (!dir_part.empty()) {
      auto found = find_existing_path(dir_part);
      if (!found) return entries;
      dir = *found;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return entries;
    std::string prefix = dir.back() == '/' ? dir : dir + "/";
    while (dirent* e = readdir(d.get())) {
      // The name as the listing shows it, in the program's code page: one byte a character, so
      // that "GR??E.*" finds Grüße.txt and the columns of the listing stay in place.
      std::string entry_name = cp437_from_utf8(e->d_name);
      bool hidden = entry_name.front() == '.' && entry_name != "." && entry_name != "..";
      if (hidden || !wildcard_match(pattern, entry_name)) continue;
      struct stat st;
      if (stat((prefix + e->d_name).c_str(), &st) != 0) continue;
      if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
      DirectoryEntry entry;
      entry.name = std::move(entry_name);
      entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
      struct tm t {};
      time_t mtime = st.st_mtime;
      localtime_r(&mtime, &t);
      entry.year = t.tm_year + 1900;
      entry.month = t.tm_mon + 1;
      entry.day = t.tm_mday;
      entry.hour = t.tm_hour;
      entry.minute = t.tm_min;
      entry.directory = S_ISDIR(st.st_mode);
      entry.read_only = is_read_only(st);
      entries.push_back(std::move(entry));
    }
    sort_by_name(entries);
    return entries;
  }
};

PosixFileServices posix_services;

}  // namespace

FileServices& system_file_services() { return posix_services; }
bool file_names_are_case_sensitive() { return true; }

void set_output_consoles_file(std::string path) { consoles_file = std::move(path); }

}  // namespace talveros
