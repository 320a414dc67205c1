// Whether a file is read-only for the program, judged from its mode bits: an attribute the owner
// sets (chmod a-w), as the DOS read-only bit, not the answer of a permission check. A user goes by
// the bits of the class they are in (owner, a group of theirs, others); root, whom a permission
// check lets write anything, by whether anyone at all may write the file. The safe save refuses to
// replace such a file and the directory listing marks it. Async-signal-safe.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

namespace talveros {

inline bool in_group(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == gid) return true;
  return false;
}

inline bool is_read_only(const struct stat& st) {
  uid_t me = geteuid();
  if (me == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (st.st_uid == me) return !(st.st_mode & S_IWUSR);
  if (in_group(st.st_gid)) return !(st.st_mode & S_IWGRP);
  return !(st.st_mode & S_IWOTH);
}

}  // namespace talveros
