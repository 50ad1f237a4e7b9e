// Opening and reading files by name below an open directory, as the walker
// and its visitors do. Only regular files are opened: a FIFO, socket or
// device never blocks or is read.
#pragma once

#include <cstdint>
#include <string>

namespace vrn {

// A read-only descriptor of `name` below `dir_fd` (AT_FDCWD: the current
// directory; links followed) when it is a regular file, else -1. `size`,
// when given, receives the file's size.
int open_regular_at(int dir_fd, const char* name, uint64_t* size = nullptr);

// Reads `name` below `dir_fd` whole into `out` with one read call for a
// file that keeps its size: open, fstat, read, close. False when it is not
// a regular file, is larger than `max_bytes` or cannot be read. `error`,
// when given, receives the errno of the call that failed: 0 when the file
// was read, is not a regular file or is too large.
bool read_regular_at(int dir_fd, const char* name, std::string* out, uint64_t max_bytes, int* error = nullptr);

}  // namespace vrn
