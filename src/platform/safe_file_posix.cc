#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/safe_file.h"

namespace talveros {
namespace {

constexpr size_t CAP = SafeFileWriter::MAX_PATH_BYTES;
constexpr int MAX_SYMLINKS = 40;  // as the kernel's own limit when it resolves a path
constexpr int MAX_NAME_ATTEMPTS = 100;
// The file name's part in the temporary name, cut so that the whole stays within NAME_MAX.
constexpr size_t MAX_BASE_IN_TEMP = 200;

std::atomic<uint64_t> name_counter{0};
std::atomic<TempNameSource> name_source{nullptr};

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t default_random() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t seed = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 30) ^
                  (static_cast<uint64_t>(getpid()) << 40);
  return mix(seed ^ mix(name_counter.fetch_add(1, std::memory_order_relaxed)));
}

uint64_t next_random() {
  TempNameSource source = name_source.load();
  return source ? source() : default_random();
}

// Length of the directory part of path, its last '/' included (0: the working directory).
size_t dir_length(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// Follows symlinks from path to the entry that is not one (or does not exist yet) into out.
// Returns 0 or an errno value.
int follow_symlinks(const char* path, char* out) {
  size_t len = std::strlen(path);
  if (len == 0) return ENOENT;
  if (len >= CAP) return ENAMETOOLONG;
  std::memcpy(out, path, len + 1);
  for (int i = 0; i < MAX_SYMLINKS; ++i) {
    struct stat st;
    if (lstat(out, &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    char link[CAP];
    ssize_t n = readlink(out, link, sizeof link);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= sizeof link || n == 0) return ENAMETOOLONG;
    size_t keep = link[0] == '/' ? 0 : dir_length(out);
    if (keep + static_cast<size_t>(n) >= CAP) return ENAMETOOLONG;
    std::memcpy(out + keep, link, static_cast<size_t>(n));
    out[keep + static_cast<size_t>(n)] = '\0';
  }
  return ELOOP;
}

bool may_write_in_place(int create_error) {
  return create_error == EACCES || create_error == EPERM;
}

}  // namespace

void set_temp_name_source(TempNameSource source) { name_source.store(source); }

bool temp_name_beside(const char* target, uint64_t random, char* out, size_t capacity) {
  static constexpr char DIGITS[] = "abcdefghijklmnopqrstuvwxyz234567";
  size_t dir = dir_length(target);
  size_t base = std::strlen(target + dir);
  if (base > MAX_BASE_IN_TEMP) base = MAX_BASE_IN_TEMP;
  char tag[9];
  for (int i = 0; i < 8; ++i) tag[i] = DIGITS[(random >> (5 * i)) & 31];
  tag[8] = '\0';
  // dir + "." + base + "." + tag + ".tmp"
  size_t need = dir + 1 + base + 1 + 8 + 4 + 1;
  if (need > capacity) return false;
  char* p = out;
  std::memcpy(p, target, dir);
  p += dir;
  *p++ = '.';
  std::memcpy(p, target + dir, base);
  p += base;
  *p++ = '.';
  std::memcpy(p, tag, 8);
  p += 8;
  std::memcpy(p, ".tmp", 5);
  return true;
}

void SafeFileWriter::close_handle() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

void SafeFileWriter::discard() {
  close_handle();
  if (temp_[0]) ::unlink(temp_);
  temp_[0] = '\0';
}

bool SafeFileWriter::begin(const char* path) {
  start_over();
  if (int err = follow_symlinks(path, target_)) return fail(err);
  struct stat st;
  bool exists = lstat(target_, &st) == 0;
  // Renaming over a FIFO or a device would put a file in its place.
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return fail(ENOTSUP);

  char name[CAP];
  int fd = -1;
  int create_error = ENAMETOOLONG;
  for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
    if (!temp_name_beside(target_, next_random(), name, sizeof name)) break;
    // Exclusive and without following a link: a name planted by someone else is never opened.
    fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    create_error = errno;
    if (create_error != EEXIST) break;
  }
  if (fd < 0) {
    if (exists && S_ISREG(st.st_mode) && may_write_in_place(create_error)) {
      fd = ::open(target_, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) {
        in_place_ = true;
        handle_ = fd;
        return true;
      }
    }
    return fail(create_error);
  }
  std::memcpy(temp_, name, std::strlen(name) + 1);
  handle_ = fd;
  if (exists && S_ISREG(st.st_mode)) {
    // The new file takes the old one's owner (where we may give it) and mode; the owner first,
    // as a change of owner clears the set-id bits.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
      // not allowed for others' files: the file is then ours, with the old mode
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
  }
  return true;
}

bool SafeFileWriter::write(const void* data, size_t size) {
  if (error_ != 0) return false;
  if (handle_ < 0) return fail(EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(handle_), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    p += n;
    size -= static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool SafeFileWriter::commit() {
  if (error_ != 0) return fail(error_);
  if (handle_ < 0) return fail(EBADF);
  int fd = static_cast<int>(handle_);
  if (in_place_ && ftruncate(fd, static_cast<off_t>(written_)) != 0) return fail(errno);
  // EINVAL: a file system that cannot sync; the data is there all the same.
  if (fsync(fd) != 0 && errno != EINVAL) return fail(errno);
  handle_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  if (in_place_) return true;
  if (::rename(temp_, target_) != 0) return fail(errno);
  // The rename itself is made durable through the directory (where the system allows it).
  size_t dir = dir_length(target_);
  if (dir == 0) {
    std::memcpy(temp_, ".", 2);
  } else {
    std::memcpy(temp_, target_, dir);
    temp_[dir] = '\0';
  }
  int dir_fd = ::open(temp_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  temp_[0] = '\0';
  if (dir_fd >= 0) {
    fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

long read_regular_file(const char* path, void* buffer, size_t capacity) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Non-blocking, and checked again once open: the entry may have been swapped meanwhile.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  auto* dst = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < capacity) {
    ssize_t n = ::read(fd, dst + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return static_cast<long>(got);
}

}  // namespace talveros
