// The module graph's record of one file, made from a loaded file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lang/records.h"

namespace vrn {

namespace fs = std::filesystem;

// The module graph's record of one file.
struct GraphFile {
  std::string rel_path;  // below its scan root, '/' separators
  // The path it is read from. Text, not fs::path: a run holds one per file,
  // and fs::path keeps every component as a path of its own besides.
  std::string real_path;
  std::string format;
  // "js" or "python": its Language's name, text that lives as long as the
  // run.
  std::string_view language;
  FileFlags file_flags;
  uint32_t id = 0;       // position in the sorted list of loaded files
  uint32_t lines = 0;
  // The script mark while the entry scan runs; the entry decision after
  // ModuleGraph::build.
  bool is_entry = false;
  bool is_test = false;
  bool dynamic = false;
  bool unparsed = false;
};

}  // namespace vrn
