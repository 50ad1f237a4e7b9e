/*
 * Reads a directory's entry names into one string of '\0'-terminated names, keeps such listings by
 * path, and splits a listing into names sorted by bytes. The views `sorted_names` returns point
 * into the listing it was given, which must outlive them.
 */
#include "finder/dir_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "support/file.h"
#include "support/out_of_memory.h"

namespace vrn {

std::optional<std::string_view> DirListings::find(std::string_view dir) const {
  // The transparent hash and equal_to<> let a string_view key look up the map without building a
  // std::string.
  auto it = by_dir_.find(dir);
  if (it == by_dir_.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<std::string> list_directory(const std::string& dir) {
  int fd = open_any_length(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    throw_if_out_of_memory(err);
    return std::nullopt;
  }
  std::string names;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    // Only "." and ".." are skipped; other names starting with '.' are kept.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.append(n);
    names.push_back('\0');
  }
  ::closedir(d);
  return names;
}

std::vector<std::string_view> sorted_names(std::string_view listing) {
  std::vector<std::string_view> names;
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find('\0', at);
    // For "a\0b\0": "a" at 0..1, "b" at 2..3, then at reaches 4 and stops; an empty listing gives
    // no names.
    if (end == std::string_view::npos) end = listing.size();
    names.push_back(listing.substr(at, end - at));
    at = end + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vrn
