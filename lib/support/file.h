// Whole-file reading and writing. Only regular files are opened for reading,
// so a FIFO, socket or device named like a source file never blocks a run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace vrn {

namespace fs = std::filesystem;

inline constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();
// Project configuration and manifest files above this size count as
// unreadable, so a huge or endless file cannot exhaust memory.
inline constexpr uint64_t kConfigFileLimit = 16ull * 1024 * 1024;

enum class ReadStatus : uint8_t {
  Ok,
  NotRegular,  // missing, a directory, a FIFO...
  TooLarge,    // larger than the caller's limit
  IoError,
  NotUtf8,     // read_text_file only
};

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  std::string error;  // the operating system's text, empty on success
  // The errno of the call that failed (EFBIG for TooLarge); 0 on success,
  // for NotUtf8 and for a path that is no regular file.
  int code = 0;
  bool ok() const { return status == ReadStatus::Ok; }
};

// The operating system's text for an errno value, as every I/O failure is
// shown: "No such file or directory (os error 2)".
std::string os_error_text(int err);

// openat(2) for a path of any length. One that the system refuses as too
// long (PATH_MAX, 4096 bytes with its NUL) is opened a few directories at a
// time, each step relative to the directory the step before opened. -1
// with errno set on failure. While the process is short of descriptors it
// waits for some to come free (wait_for_descriptor), and throws
// OutOfDescriptors when none do: every read below goes through it, so a
// file is never taken for missing only because no descriptor was free.
int open_any_length(int dir_fd, const char* path, int flags, mode_t mode = 0);

// realpath(3) for a path of any length: the path with every link resolved
// and no "." or ".." name, into `out`. When the path, a link's text joined
// to it or the result is too long for the system (PATH_MAX), the path is
// resolved one name at a time, each relative to the directory before it.
// False with errno set when it leads nowhere.
bool real_path_any_length(const char* path, std::string* out);

// Reads a regular file whole (links followed). Larger than `max_bytes`
// fails with TooLarge without reading.
ReadResult read_file(const fs::path& path, std::string* out, uint64_t max_bytes = kNoSizeLimit);

// read_file, then a UTF-8 check: invalid bytes fail with NotUtf8 and leave
// the bytes in `out`.
ReadResult read_text_file(const fs::path& path, std::string* out, uint64_t max_bytes = kNoSizeLimit);

// Reads a file the user named on the command line whole, whatever its kind:
// a pipe (the shell's <(...)) or a device is read to its end, waiting for
// its writer as any reader would. A directory fails with the system's "Is a
// directory" error; more than `max_bytes` (a device that never ends) fails
// with TooLarge, holding at most one byte more than that. The bytes are not
// checked: a reader of lines judges each line on its own.
ReadResult read_named_file(const fs::path& path, std::string* out, uint64_t max_bytes = kNoSizeLimit);

// Reads all of standard input, bytes unchecked; more than `max_bytes` fails
// with TooLarge.
ReadResult read_stdin(std::string* out, uint64_t max_bytes = kNoSizeLimit);

// Writes `content` in one piece, creating or replacing the file.
bool write_file(const fs::path& path, std::string_view content, std::string* err);

// True when the path names a regular file (links followed).
bool is_regular_file(const fs::path& path);

// True when the path's metadata can be read (links followed).
bool path_exists(const fs::path& path);

// Whether a failed call's errno says that nothing is at the path (ENOENT,
// ENOTDIR): a file that vanished or never was, which is no fault.
bool is_absent_error(int error);

// Opens a path the user named as a walk or a read of it would (links
// followed): a directory is opened and its listing begun, a regular file
// is opened for reading; any other kind is only looked up, as opening a
// FIFO or a device may wait or act. 0 when that works, else the errno:
// ENOENT alone means that the path does not exist.
int open_error(const fs::path& path);

}  // namespace vrn
