#include "finder/open_at.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/file.h"

namespace vrn {

namespace {

// open_regular_at, telling why it failed: the errno of the open or fstat,
// or 0 when the file is not a regular file.
int open_regular(int dir_fd, const char* name, uint64_t* size, int* error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then
  // rejects it. The flag has no effect on reads of regular files.
  int fd = open_any_length(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st;
  *error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (*error != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

}  // namespace

int open_regular_at(int dir_fd, const char* name, uint64_t* size) {
  int error = 0;
  return open_regular(dir_fd, name, size, &error);
}

bool read_regular_at(int dir_fd, const char* name, std::string* out, uint64_t max_bytes, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  uint64_t size = 0;
  int fd = open_regular(dir_fd, name, &size, error);
  if (fd < 0) return false;
  bool ok = size <= max_bytes;
  out->clear();
  if (ok) out->resize(static_cast<size_t>(size) + 1);
  size_t used = 0;
  while (ok) {
    if (used == out->size()) {
      if (out->size() > max_bytes) {
        ok = false;
        break;
      }
      out->resize(out->size() * 2);
    }
    size_t want = out->size() - used;
    ssize_t n = ::read(fd, out->data() + used, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      ok = false;
    } else {
      used += static_cast<size_t>(n);
      // A regular file reads short only at its end: no extra read for the
      // end-of-file answer.
      if (static_cast<size_t>(n) < want) break;
    }
  }
  ::close(fd);
  if (!ok || used > max_bytes) return false;
  out->resize(used);
  return true;
}

}  // namespace vrn
