#include "support/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/utf8.h"

namespace vrn {

namespace {

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

bool read_all(int fd, std::string* out, size_t hint) {
  out->clear();
  if (hint > 0) out->resize(hint);
  size_t used = 0;
  while (true) {
    if (used == out->size()) out->resize(out->size() < 4096 ? 4096 : out->size() * 2);
    ssize_t n = ::read(fd, out->data() + used, out->size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  out->resize(used);
  return true;
}

// Opens the path for reading and reads its metadata; on failure nothing
// stays open.
ReadResult open_for_reading(const fs::path& path, int flags, int* fd, struct stat* st) {
  *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (*fd < 0) return {ReadStatus::NotRegular, os_error(errno)};
  if (::fstat(*fd, st) != 0) {
    int err = errno;
    ::close(*fd);
    return {ReadStatus::IoError, os_error(err)};
  }
  return {};
}

}  // namespace

ReadResult read_file(const fs::path& path, std::string* out, uint64_t max_bytes) {
  // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; the
  // regular-file check below then rejects it.
  int fd = -1;
  struct stat st;
  if (ReadResult r = open_for_reading(path, O_NONBLOCK, &fd, &st); !r.ok()) return r;
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {ReadStatus::NotRegular, S_ISDIR(st.st_mode) ? os_error(EISDIR) : "not a regular file"};
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return {ReadStatus::TooLarge, "file too large"};
  }
  // Regular files never block; clear the flag anyway for odd file systems.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool ok = read_all(fd, out, static_cast<size_t>(st.st_size) + 1);
  int err = errno;
  ::close(fd);
  if (!ok) return {ReadStatus::IoError, os_error(err)};
  if (out->size() > max_bytes) return {ReadStatus::TooLarge, "file too large"};
  return {};
}

ReadResult read_text_file(const fs::path& path, std::string* out, uint64_t max_bytes) {
  ReadResult r = read_file(path, out, max_bytes);
  if (!r.ok()) return r;
  if (!is_valid_utf8(*out)) return {ReadStatus::NotUtf8, "stream did not contain valid UTF-8"};
  return r;
}

ReadResult read_named_text_file(const fs::path& path, std::string* out) {
  int fd = -1;
  struct stat st;
  if (ReadResult r = open_for_reading(path, 0, &fd, &st); !r.ok()) return r;
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {ReadStatus::NotRegular, os_error(EISDIR)};
  }
  size_t hint = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 0;
  bool ok = read_all(fd, out, hint);
  int err = errno;
  ::close(fd);
  if (!ok) return {ReadStatus::IoError, os_error(err)};
  if (!is_valid_utf8(*out)) return {ReadStatus::NotUtf8, "stream did not contain valid UTF-8"};
  return {};
}

ReadResult read_stdin(std::string* out) {
  if (!read_all(STDIN_FILENO, out, 0)) return {ReadStatus::IoError, os_error(errno)};
  if (!is_valid_utf8(*out)) return {ReadStatus::NotUtf8, "stream did not contain valid UTF-8"};
  return {};
}

bool write_file(const fs::path& path, std::string_view content, std::string* err) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = os_error(errno);
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = os_error(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    *err = os_error(errno);
    return false;
  }
  return true;
}

bool path_exists(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_regular_file(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vrn
