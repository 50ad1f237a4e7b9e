#include "support/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "support/descriptors.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// openat(2), waiting while the process is short of descriptors.
int openat_waiting(int dir_fd, const char* path, int flags, mode_t mode) {
  const int fd = ::openat(dir_fd, path, flags, mode);
  if (fd >= 0) {
    note_descriptor_opened();
    return fd;
  }
  if (!lacks_descriptors(errno)) return fd;
  return wait_for_descriptor([&] { return ::openat(dir_fd, path, flags, mode); });
}

// Reads to the end of `fd`, or until more than `max_bytes` came (then
// `*too_large` is set and the text is cut there).
bool read_all(int fd, std::string* out, size_t hint, uint64_t max_bytes, bool* too_large) {
  out->clear();
  *too_large = false;
  if (hint > 0) out->resize(hint);
  size_t used = 0;
  while (true) {
    if (used > max_bytes) {
      *too_large = true;
      break;
    }
    if (used == out->size()) {
      // One byte past the limit is enough to tell that it was passed.
      uint64_t grown = out->size() < 4096 ? 4096 : uint64_t{out->size()} * 2;
      if (max_bytes < kNoSizeLimit && grown > max_bytes + 1) grown = max_bytes + 1;
      out->resize(static_cast<size_t>(grown));
    }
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

ReadResult too_large_result() { return {ReadStatus::TooLarge, "file too large", EFBIG}; }

// Opens the path for reading and reads its metadata; on failure nothing
// stays open.
ReadResult open_for_reading(const fs::path& path, int flags, int* fd, struct stat* st) {
  *fd = open_any_length(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (*fd < 0) {
    const int err = errno;
    return {ReadStatus::NotRegular, os_error_text(err), err};
  }
  if (::fstat(*fd, st) != 0) {
    int err = errno;
    ::close(*fd);
    return {ReadStatus::IoError, os_error_text(err), err};
  }
  return {};
}

}  // namespace

int open_any_length(int dir_fd, const char* path, int flags, mode_t mode) {
  size_t length = std::strlen(path);
  if (length < PATH_MAX) return openat_waiting(dir_fd, path, flags, mode);
  // Pieces that end at a "/" and fit; every name is shorter than NAME_MAX,
  // so each piece holds at least one. Intermediate steps hold a directory
  // open only to find the next one (O_PATH: no read permission needed).
  std::string piece;
  int at = dir_fd;
  size_t start = 0;
  while (true) {
    size_t rest = length - start;
    bool last = rest < PATH_MAX;
    size_t end = length;
    if (!last) {
      end = std::string_view(path + start, PATH_MAX - 1).rfind('/');
      if (end == std::string_view::npos || end == 0) {
        if (at != dir_fd) ::close(at);
        errno = ENAMETOOLONG;
        return -1;
      }
      end += start;
    }
    piece.assign(path + start, end - start);
    int fd = last ? openat_waiting(at, piece.c_str(), flags, mode)
                  : openat_waiting(at, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    int err = errno;
    if (at != dir_fd) ::close(at);
    if (fd < 0 || last) {
      errno = err;
      return fd;
    }
    at = fd;
    start = end + 1;
    while (start < length && path[start] == '/') ++start;
  }
}

namespace {

// A descriptor closed when it goes out of scope.
class HeldDescriptor {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;
  ~HeldDescriptor() { reset(-1); }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// realpath(3) one name at a time: the real path so far is kept as text,
// and the system is only ever handed one name, relative to a descriptor of
// the directory that text names. Each name is read as a link or found not
// to be one (readlinkat), and a directory is opened to go on from.
bool real_path_in_steps(std::string_view path, std::string* out) {
  // Links met on the way, as the system counts them for one path.
  constexpr int kMaxLinks = 40;
  const bool absolute = path.starts_with('/');
  std::string resolved = "/";
  if (!absolute) {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return false;
    resolved = cwd;
    std::free(cwd);
  }
  HeldDescriptor dir(openat_waiting(AT_FDCWD, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.get() < 0) return false;
  std::string pending(path);  // what is left to resolve, from `at`
  size_t at = 0;
  std::string name;
  char target[PATH_MAX];
  int links = 0;
  while (true) {
    while (at < pending.size() && pending[at] == '/') ++at;
    if (at == pending.size()) break;
    size_t end = pending.find('/', at);
    if (end == std::string::npos) end = pending.size();
    name.assign(pending, at, end - at);
    at = end;
    if (name == ".") continue;
    if (name == "..") {
      // The text so far is real: its parent is the parent on disk.
      if (resolved.size() > 1) resolved.erase(std::max<size_t>(resolved.rfind('/'), 1));
      const int parent = openat_waiting(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
      if (parent < 0) return false;
      dir.reset(parent);
      continue;
    }
    const ssize_t n = ::readlinkat(dir.get(), name.c_str(), target, sizeof target);
    if (n >= 0) {
      if (++links > kMaxLinks || static_cast<size_t>(n) == sizeof target) {
        errno = static_cast<size_t>(n) == sizeof target ? ENAMETOOLONG : ELOOP;
        return false;
      }
      // The link's text takes its place; an absolute one starts again at
      // the root.
      pending = std::string(target, static_cast<size_t>(n)) + pending.substr(at);
      at = 0;
      if (target[0] == '/') {
        resolved = "/";
        const int root = openat_waiting(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
        if (root < 0) return false;
        dir.reset(root);
      }
      continue;
    }
    if (errno != EINVAL) return false;  // EINVAL: there, and no link
    if (resolved.back() != '/') resolved += '/';
    resolved += name;
    if (pending.find_first_not_of('/', at) == std::string::npos) break;
    const int next = openat_waiting(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (next < 0) return false;
    dir.reset(next);
  }
  *out = std::move(resolved);
  return true;
}

}  // namespace

bool real_path_any_length(const char* path, std::string* out) {
  char real[PATH_MAX];
  if (::realpath(path, real) != nullptr) {
    out->assign(real);
    return true;
  }
  if (errno != ENAMETOOLONG) return false;
  return real_path_in_steps(path, out);
}

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

ReadResult read_file(const fs::path& path, std::string* out, uint64_t max_bytes) {
  // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; the
  // regular-file check below then rejects it.
  int fd = -1;
  struct stat st;
  if (ReadResult r = open_for_reading(path, O_NONBLOCK, &fd, &st); !r.ok()) return r;
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {ReadStatus::NotRegular, S_ISDIR(st.st_mode) ? os_error_text(EISDIR) : "not a regular file"};
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return too_large_result();
  }
  // Regular files never block; clear the flag anyway for odd file systems.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool too_large = false;
  bool ok = read_all(fd, out, static_cast<size_t>(st.st_size) + 1, max_bytes, &too_large);
  int err = errno;
  ::close(fd);
  if (!ok) return {ReadStatus::IoError, os_error_text(err), err};
  if (too_large) return too_large_result();
  return {};
}

ReadResult read_text_file(const fs::path& path, std::string* out, uint64_t max_bytes) {
  ReadResult r = read_file(path, out, max_bytes);
  if (!r.ok()) return r;
  if (!is_valid_utf8(*out)) return {ReadStatus::NotUtf8, "stream did not contain valid UTF-8"};
  return r;
}

ReadResult read_named_file(const fs::path& path, std::string* out, uint64_t max_bytes) {
  int fd = -1;
  struct stat st;
  if (ReadResult r = open_for_reading(path, 0, &fd, &st); !r.ok()) return r;
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {ReadStatus::NotRegular, os_error_text(EISDIR)};
  }
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return too_large_result();
  }
  size_t hint = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 0;
  bool too_large = false;
  bool ok = read_all(fd, out, hint, max_bytes, &too_large);
  int err = errno;
  ::close(fd);
  if (!ok) return {ReadStatus::IoError, os_error_text(err), err};
  if (too_large) return too_large_result();
  return {};
}

ReadResult read_stdin(std::string* out, uint64_t max_bytes) {
  bool too_large = false;
  if (!read_all(STDIN_FILENO, out, 0, max_bytes, &too_large)) {
    const int err = errno;
    return {ReadStatus::IoError, os_error_text(err), err};
  }
  if (too_large) return too_large_result();
  return {};
}

bool write_file(const fs::path& path, std::string_view content, std::string* err) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = os_error_text(errno);
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = os_error_text(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    *err = os_error_text(errno);
    return false;
  }
  return true;
}

bool path_exists(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

int open_error(const fs::path& path) {
  // O_PATH needs no permission on the path itself, only on the way to it.
  int fd = open_any_length(AT_FDCWD, path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  const int stat_error = ::fstat(fd, &st) == 0 ? 0 : errno;
  ::close(fd);
  if (stat_error != 0) return stat_error;
  if (S_ISREG(st.st_mode)) {
    fd = open_any_length(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }
  if (!S_ISDIR(st.st_mode)) return 0;
  fd = open_any_length(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  // readdir tells its end from a failure by errno alone.
  errno = 0;
  const int err = ::readdir(dir) == nullptr ? errno : 0;
  ::closedir(dir);
  return err;
}

bool is_absent_error(int error) { return error == ENOENT || error == ENOTDIR; }

bool is_regular_file(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vrn
