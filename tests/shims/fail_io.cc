// Preloaded into velko by end-to-end cases, makes the calls on one path
// fail as a disk or a file system can, which no test can cause otherwise:
//   FAIL_IO_CALL   read, readdir or fdopendir
//   FAIL_IO_PATH   the path's end ("/src/lib" fails every path ending so)
//   FAIL_IO_ERRNO  the error, as a number
// read fails at once. readdir lists the directory and fails where it would
// have ended, so the entries before the failure come through. fdopendir
// fails without taking the descriptor, as the real one does.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The error to fail `call` on descriptor `fd` with, or 0.
int failure(const char* call, int fd) {
  const char* wanted = std::getenv("FAIL_IO_CALL");
  const char* end = std::getenv("FAIL_IO_PATH");
  const char* error = std::getenv("FAIL_IO_ERRNO");
  if (wanted == nullptr || end == nullptr || error == nullptr || std::strcmp(wanted, call) != 0) return 0;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const int saved = errno;
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  errno = saved;
  if (n < 0) return 0;
  path[n] = '\0';
  const size_t length = static_cast<size_t>(n);
  const size_t end_length = std::strlen(end);
  if (end_length > length || std::strcmp(path + length - end_length, end) != 0) return 0;
  return std::atoi(error);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

template <typename Dirent>
Dirent* listed(Dirent* (*real)(DIR*), DIR* dir) {
  const int error = failure("readdir", ::dirfd(dir));
  Dirent* entry = real(dir);
  if (entry == nullptr && error != 0) errno = error;
  return entry;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buf, size_t count) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  if (const int error = failure("read", fd)) {
    errno = error;
    return -1;
  }
  return real(fd, buf, count);
}

dirent* readdir(DIR* dir) {
  static const auto real = next<dirent* (*)(DIR*)>("readdir");
  return listed(real, dir);
}

dirent64* readdir64(DIR* dir) {
  static const auto real = next<dirent64* (*)(DIR*)>("readdir64");
  return listed(real, dir);
}

DIR* fdopendir(int fd) {
  static const auto real = next<DIR* (*)(int)>("fdopendir");
  if (const int error = failure("fdopendir", fd)) {
    errno = error;
    return nullptr;
  }
  return real(fd);
}

}  // extern "C"
