// Sets and lists keyed by (file id, name), as the module graph indexes
// imported names.
//
// A graph holds a million such keys, most of them repeated. They are kept
// file by file, each file's sorted by name: filled by counting and sorting
// small slices side by side, and looked up by a binary search among one
// file's names, with no hashing and no node, string or list per key. The
// interfaces are the parts of std::unordered_set and std::unordered_map
// that readers use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

// (file id, name): a name imported from a file.
struct FileName {
  uint32_t file = 0;
  std::string name;
  friend bool operator==(const FileName&, const FileName&) = default;
};
// The same key borrowed, for lookups that should not copy the name.
struct FileNameView {
  uint32_t file = 0;
  std::string_view name;
  FileNameView() = default;
  FileNameView(uint32_t f, std::string_view n) : file(f), name(n) {}
  // Implicit, so an owned key can be looked up as it is.
  FileNameView(const FileName& k) : file(k.file), name(k.name) {}
  friend bool operator==(const FileNameView&, const FileNameView&) = default;
};

// Sorted, unique names per file. The names are places in a text: one that
// outlives the set when filled in parts, the set's own copies when assigned
// keys. A place takes eight bytes where a view takes sixteen: a graph holds
// two sets of up to a name per import.
class FileNameSet {
 public:
  struct Place {
    uint32_t offset = 0;
    uint32_t length = 0;
  };

  FileNameSet() = default;
  FileNameSet(std::initializer_list<FileName> keys) { *this = keys; }
  FileNameSet& operator=(std::initializer_list<FileName> keys);
  FileNameSet(const FileNameSet&) = delete;
  FileNameSet& operator=(const FileNameSet&) = delete;
  FileNameSet(FileNameSet&&) = default;
  FileNameSet& operator=(FileNameSet&&) = default;

  bool contains(FileNameView key) const;
  size_t count(FileNameView key) const { return contains(key) ? 1 : 0; }
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }

  // Filling in parts: size_files(), then count() of each file (files side
  // by side), then sum() with the text the names lie in, then the places of
  // each file's names written, sorted by name and unique, into names_of()
  // (files side by side).
  void size_files(size_t files) { start_.assign(files + 1, 0); }
  void count(uint32_t file, uint32_t names) { start_[file + 1] = names; }
  void sum(const char* text);
  std::span<Place> names_of(uint32_t file) { return names_of(file, file + 1); }
  // The names of the files in [begin, end), file after file.
  std::span<Place> names_of(uint32_t begin, uint32_t end) {
    return {names_.data() + start_[begin], names_.data() + start_[end]};
  }

 private:
  std::string_view name(Place p) const { return {text_ + p.offset, p.length}; }

  std::vector<uint32_t> start_;  // per file, into names_; one more at the end
  std::vector<Place> names_;
  const char* text_ = nullptr;  // what the places are in
  std::vector<char> owned_;     // assigned keys' names; a move keeps them in place
};

// Per file, the names imported from it and their importers: sorted by
// name, each name's importers in import order, repeats kept. An entry is
// twelve bytes: there is one per import of a name.
struct ImportersByName {
  struct Entry {
    uint32_t offset = 0;  // of the name in `text`
    uint32_t length = 0;
    uint32_t from = 0;  // the importing file
  };
  std::vector<uint32_t> start;  // per imported file, into `entries`; one more at the end
  std::vector<Entry> entries;
  std::vector<char> text;

  std::string_view name(const Entry& e) const { return {text.data() + e.offset, e.length}; }
  std::span<const Entry> of(uint32_t file) const {
    return {entries.data() + start[file], entries.data() + start[file + 1]};
  }
  // The entries of the key's name among its file's; none for a file out of
  // range.
  std::span<const Entry> find(FileNameView key) const;
  // The number of distinct keys.
  size_t size() const;
  // Sorts the entries of the files in [begin, end) by name, keeping import
  // order within a name: filled in import order, they are then read.
  void sort_files(uint32_t begin, uint32_t end);
};

}  // namespace vrn
