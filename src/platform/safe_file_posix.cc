#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/held_signals_posix.h"
#include "platform/read_only_posix.h"
#include "platform/safe_file.h"
#include "platform/safe_file_posix.h"

namespace talveros {
namespace {

constexpr size_t CAP = SafeFileWriter::MAX_PATH_BYTES;
constexpr int MAX_SYMLINKS = 40;  // as the kernel's own limit when it resolves a path
constexpr int MAX_NAME_ATTEMPTS = 100;
// The file name's part in the temporary name, cut so that the whole stays within NAME_MAX.
constexpr size_t MAX_BASE_IN_TEMP = 200;

std::atomic<uint64_t> name_counter{0};
std::atomic<TempNameSource> name_source{nullptr};
std::atomic<bool> unnamed_allowed{true};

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

// The temporary names that exist on disk now, for the signal handlers to remove: each is a
// writer's temp_ buffer, recorded once the name is complete and taken off before it changes.
// Saves can nest (a handler's save while the program's own is under way), hence a few slots.
constexpr int MAX_PENDING = 4;
std::atomic<const char*> pending_names[MAX_PENDING];

void record_pending(const char* name) {
  for (auto& slot : pending_names) {
    const char* none = nullptr;
    if (slot.compare_exchange_strong(none, name)) return;
  }
}

void forget_pending(const char* name) {
  for (auto& slot : pending_names) {
    const char* mine = name;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

// The directory part of path into out ("." for none).
void directory_of(const char* path, char* out) {
  size_t dir = dir_length(path);
  if (dir == 0) {
    std::memcpy(out, ".", 2);
  } else {
    std::memcpy(out, path, dir);
    out[dir] = '\0';
  }
}

// A new name is made durable through its directory (where the system allows it).
void sync_directory_of(const char* path) {
  char dir[CAP];
  directory_of(path, dir);
  int dir_fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    ::close(dir_fd);
  }
}

// "/proc/self/fd/N" for fd, without stdio (async-signal-safe).
void proc_fd_path(int fd, char* out) {
  static constexpr char PREFIX[] = "/proc/self/fd/";
  std::memcpy(out, PREFIX, sizeof PREFIX - 1);
  char digits[16];
  int n = 0;
  unsigned value = static_cast<unsigned>(fd);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char* p = out + sizeof PREFIX - 1;
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
}

// Gives the unnamed file of fd the name path; 0 or an errno value (EEXIST: the name is taken).
int link_unnamed(int fd, const char* path) {
  char self[32];
  proc_fd_path(fd, self);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
  int err = errno;
  if (err == EEXIST) return err;
  // Without /proc: the descriptor itself (needs the right to look a file up by its handle).
  if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
  return errno == ENOENT ? err : errno;
}

}  // namespace

void set_temp_name_source(TempNameSource source) { name_source.store(source); }

void set_unnamed_temporary_files(bool allowed) { unnamed_allowed.store(allowed); }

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
  if (temp_[0]) {
    HeldSignals held;
    ::unlink(temp_);
    forget_pending(temp_);
    temp_[0] = '\0';
  }
}

void remove_pending_temporary_files() {
  for (auto& slot : pending_names) {
    if (const char* name = slot.exchange(nullptr)) ::unlink(name);
  }
}

bool SafeFileWriter::begin(const char* path) {
  start_over();
  if (int err = follow_symlinks(path, target_)) return fail(err);
  struct stat st;
  bool exists = lstat(target_, &st) == 0;
  // Renaming over a FIFO or a device would put a file in its place.
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return fail(ENOTSUP);
  // A file its owner made read-only is not replaced, though the directory would allow the rename.
  if (exists && S_ISREG(st.st_mode) && is_read_only(st)) return fail(EACCES);

  int fd = -1;
  int create_error = ENAMETOOLONG;
  // Best without a name: until commit gives it one, nothing is left behind whatever ends the program.
  char dir[CAP];
  directory_of(target_, dir);
  if (unnamed_allowed.load()) fd = ::open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  unnamed_ = fd >= 0;
  if (fd < 0) {
    // No unnamed files here (an older kernel, a file system without them): a name of its own,
    // recorded for the signal handlers in the same step as it comes into being.
    HeldSignals held;
    char name[CAP];
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
      if (!temp_name_beside(target_, next_random(), name, sizeof name)) break;
      // Exclusive and without following a link: a name planted by someone else is never opened.
      fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) break;
      create_error = errno;
      if (create_error != EEXIST) break;
    }
    if (fd >= 0) {
      std::memcpy(temp_, name, std::strlen(name) + 1);
      record_pending(temp_);
    }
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
  if (in_place_) {
    handle_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return fail(errno);
    return true;
  }
  // From the first name to the rename the signals wait, so that a handler never finds a name that
  // is not recorded; only a kill -9 in these few calls can leave one.
  HeldSignals held;
  if (unnamed_) {
    // A new file gets its name in one step; a name taken meanwhile, or an old file, is replaced
    // through a temporary name as below.
    int err = link_unnamed(fd, target_);
    if (err == 0) {
      handle_ = -1;
      if (::close(fd) != 0 && errno != EINTR) {
        int close_error = errno;
        ::unlink(target_);
        return fail(close_error);
      }
      sync_directory_of(target_);
      return true;
    }
    if (err != EEXIST) return fail(err);
    char name[CAP];
    err = ENAMETOOLONG;
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
      if (!temp_name_beside(target_, next_random(), name, sizeof name)) break;
      err = link_unnamed(fd, name);
      if (err != EEXIST) break;
    }
    if (err != 0) return fail(err);
    std::memcpy(temp_, name, std::strlen(name) + 1);
    record_pending(temp_);
  }
  handle_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  if (::rename(temp_, target_) != 0) return fail(errno);
  forget_pending(temp_);
  temp_[0] = '\0';
  sync_directory_of(target_);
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
