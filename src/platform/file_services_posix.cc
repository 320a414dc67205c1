#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos_names.h"
#include "platform/file_services.h"

namespace talveros {
namespace {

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

class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  ~FdSink() override { finish(); }
  bool finish() override {
    bool ok = flush();
    if (fd_ >= 0) {
      if (close(fd_) != 0) failed_ = true;
      fd_ = -1;
    }
    return ok && !failed_;
  }

 private:
  void store(const uint8_t* data, size_t n) override {
    while (n > 0 && fd_ >= 0) {
      ssize_t done = ::write(fd_, data, n);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        failed_ = true;
        return;
      }
      data += done;
      n -= static_cast<size_t>(done);
    }
  }
  int fd_;
};

// Whether the user may not write the entry, judged from its mode bits as the owner, a group
// member or anyone else (an attribute, like the DOS read-only bit, not a permission check: it
// reads the same for root).
bool read_only(const struct stat& st) {
  if (st.st_uid == geteuid()) return !(st.st_mode & S_IWUSR);
  if (st.st_gid == getegid()) return !(st.st_mode & S_IWGRP);
  return !(st.st_mode & S_IWOTH);
}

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

  std::unique_ptr<ByteSink> create_output(std::string_view dos_name) override {
    if (dos_name.empty()) return nullptr;
    std::string path = path_for_writing(dos_name);
    // Non-blocking open: a FIFO nobody reads fails at once (ENXIO) instead of hanging the
    // program; the writes themselves block as usual.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<FdSink>(fd);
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
      std::string_view entry_name = e->d_name;
      bool hidden = entry_name.front() == '.' && entry_name != "." && entry_name != "..";
      if (hidden || !wildcard_match(pattern, entry_name)) continue;
      struct stat st;
      if (stat((prefix + e->d_name).c_str(), &st) != 0) continue;
      if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
      DirectoryEntry entry;
      entry.name = e->d_name;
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
      entry.read_only = read_only(st);
      entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
  }
};

PosixFileServices posix_services;
FileServices* current = &posix_services;

}  // namespace

FileServices& file_services() { return *current; }
void set_file_services(FileServices* services) { current = services ? services : &posix_services; }

}  // namespace talveros
