// An in-memory ConfigFiles for tests: a map from path to text. Every
// ancestor directory of a stored file exists too. It counts the reads of
// each path and keeps the paths refused.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lang/javascript/config_files.h"
#include "support/path.h"

namespace vrn {

class MemoryConfigFiles final : public ConfigFiles {
 public:
  void add(const fs::path& path, std::string text) { files_[normalize_path(path)] = std::move(text); }
  bool read_text(const fs::path& path, std::string* out) const override {
    ++reads_[normalize_path(path)];
    auto it = files_.find(normalize_path(path));
    if (it == files_.end()) return false;
    *out = it->second;
    return true;
  }
  int reads(const fs::path& path) const {
    auto it = reads_.find(normalize_path(path));
    return it == reads_.end() ? 0 : it->second;
  }
  bool exists(const fs::path& path) const override {
    for (const auto& [file, text] : files_) {
      if (path_starts_with(file, path)) return true;
    }
    return false;
  }
  void refused(const fs::path& path, std::string) const override { refused_.push_back(path.native()); }
  const std::vector<std::string>& refused_paths() const { return refused_; }

 private:
  std::map<fs::path, std::string, PathLess> files_;
  mutable std::map<fs::path, int, PathLess> reads_;
  mutable std::vector<std::string> refused_;
};

}  // namespace vrn
