// Reading one discovered file into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "finder/discover.h"
#include "lang/language.h"

namespace vrn {

struct LoadedFile {
  std::string format;
  std::string rel_path;           // relative_path of the display path
  std::string real_path;          // where the text was read from
  std::optional<std::string> text;  // absent when not valid UTF-8
  const Language* language = nullptr;
  FileFlags file_flags;
  uint32_t lines = 0;             // 0 without text
  bool is_script = false;         // false without text
};

// Nothing when the file is left out of the run: its format belongs to no
// language, or it cannot be read.
std::optional<LoadedFile> load_file(SourceFile file, const std::vector<fs::path>& roots);

// Newline bytes, plus one when the text does not end with a newline.
uint32_t count_lines(std::string_view text);

}  // namespace vrn
