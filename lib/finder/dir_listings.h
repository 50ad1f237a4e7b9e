// The names in directories, as a walk read them, so that a later step can
// tell which files a directory holds without opening it again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrn {

// A listing: the names of a directory's entries ("." and ".." left out),
// each followed by '\0'.
class DirListings {
 public:
  // Records the listing of `dir`; a second one for the same path is
  // dropped.
  void add(std::string dir, std::string names) { by_dir_.try_emplace(std::move(dir), std::move(names)); }
  // The listing of `dir`, or nothing when it was not recorded.
  std::optional<std::string_view> find(std::string_view dir) const;
  size_t size() const { return by_dir_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> by_dir_;
};

// The listing of `dir`, read now; nothing when it cannot be read.
std::optional<std::string> list_directory(const std::string& dir);

// The names of a listing, sorted by bytes.
std::vector<std::string_view> sorted_names(std::string_view listing);

}  // namespace vrn
