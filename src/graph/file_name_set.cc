/*
 * Builds and searches flat per-file name indexes: FileNameSet from owned keys or from counts and
 * places filled in parts, and ImportersByName by sorting each file's entries in place. Both keep a
 * start array where file f's items lie in [start[f], start[f+1]), sorted by name, so a lookup is a
 * binary search within one file's slice.
 */
#include "graph/file_name_set.h"

#include <algorithm>

#include "support/fatal.h"

namespace vrn {

FileNameSet& FileNameSet::operator=(std::initializer_list<FileName> keys) {
  std::vector<FileNameView> sorted(keys.begin(), keys.end());
  // Sorting by file, then name, gives the per-file layout and the name order that contains()
  // searches.
  std::sort(sorted.begin(), sorted.end(), [](const FileNameView& a, const FileNameView& b) {
    return a.file < b.file || (a.file == b.file && a.name < b.name);
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  size_t bytes = 0;
  uint32_t files = 0;
  for (const FileNameView& k : sorted) {
    bytes += k.name.size();
    // Files are counted up to the highest id: keys in files 0, 2 and 4 give 5 files, and files 1
    // and 3 stay empty.
    files = std::max(files, k.file + 1);
  }
  // Offsets and lengths are 32 bits wide.
  if (bytes > UINT32_MAX) fatal("imported names too long");
  owned_.clear();
  size_files(files);
  names_.clear();
  for (const FileNameView& k : sorted) {
    // Each file's names are counted one slot ahead, so the prefix sum below turns counts
    // [0,1,0,2,0,1] into starts [0,1,1,3,3,4].
    ++start_[k.file + 1];
    names_.push_back({static_cast<uint32_t>(owned_.size()), static_cast<uint32_t>(k.name.size())});
    owned_.insert(owned_.end(), k.name.begin(), k.name.end());
  }
  for (uint32_t f = 0; f < files; ++f) start_[f + 1] += start_[f];
  // This is set only after every insert, because owned_ may move while it grows.
  text_ = owned_.data();
  return *this;
}

void FileNameSet::sum(const char* text) {
  text_ = text;
  for (size_t f = 0; f + 1 < start_.size(); ++f) {
    // This stops before a sum would wrap the 32-bit starts.
    if (start_[f + 1] > UINT32_MAX - start_[f]) fatal("too many imported names");
    start_[f + 1] += start_[f];
  }
  names_.resize(start_.empty() ? 0 : start_.back());
}

bool FileNameSet::contains(FileNameView key) const {
  // The id is widened so that a file id of UINT32_MAX cannot wrap to a valid index.
  if (size_t{key.file} + 1 >= start_.size()) return false;
  const auto end = names_.begin() + start_[key.file + 1];
  const auto at = std::partition_point(names_.begin() + start_[key.file], end,
                                       [&](Place p) { return name(p) < key.name; });
  return at != end && name(*at) == key.name;
}

std::span<const ImportersByName::Entry> ImportersByName::find(FileNameView key) const {
  if (size_t{key.file} + 1 >= start.size()) return {};
  const std::span<const Entry> all = of(key.file);
  auto first = std::partition_point(all.begin(), all.end(), [&](const Entry& e) { return name(e) < key.name; });
  // The names equal to the key form a prefix of what is left, because the entries are sorted by
  // name.
  auto last = std::partition_point(first, all.end(), [&](const Entry& e) { return name(e) == key.name; });
  return {first, last};
}

size_t ImportersByName::size() const {
  size_t n = 0;
  for (size_t f = 0; f + 1 < start.size(); ++f) {
    for (uint32_t k = start[f]; k < start[f + 1]; ++k) {
      // Sorting puts repeats side by side, so a name counts once where its run starts; this needs
      // sort_files() to have run first.
      if (k == start[f] || name(entries[k]) != name(entries[k - 1])) ++n;
    }
  }
  return n;
}

void ImportersByName::sort_files(uint32_t begin, uint32_t end) {
  auto less = [&](const Entry& a, const Entry& b) { return name(a) < name(b); };
  for (uint32_t f = begin; f < end; ++f) {
    Entry* first = entries.data() + start[f];
    Entry* last = entries.data() + start[f + 1];
    if (last - first < 2) continue;
    // Most files are imported a few times: those are sorted in place.
    if (last - first <= 16) {
      for (Entry* i = first + 1; i < last; ++i) {
        const Entry e = *i;
        Entry* j = i;
        // Moving only while the entry is strictly less keeps equal names in import order, as
        // std::stable_sort does for files with more than 16 entries.
        for (; j > first && less(e, j[-1]); --j) *j = j[-1];
        *j = e;
      }
    } else {
      std::stable_sort(first, last, less);
    }
  }
}

}  // namespace vrn
