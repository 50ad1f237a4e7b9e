// A discovered file as the run takes it: what its path tells, then what
// reading it tells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "finder/discover.h"
#include "lang/language.h"

namespace vrn {

// A discovered file of a language the run analyses, before it is read.
struct ListedFile {
  std::string format;
  std::string rel_path;   // relative_path of the display path
  std::string real_path;  // where the text is read from
  const Language* language = nullptr;
  FileFlags file_flags;
};

// Nothing when the file is left out of the run: its format belongs to no
// language.
std::optional<ListedFile> list_file(SourceFile file, const std::vector<fs::path>& roots);

// Reads the bytes of the file at `path` into `bytes`; false when it cannot
// be read. Tests stand in for it to make a read fail.
using ReadBytes = bool (*)(const std::string& path, std::string* bytes);

// The run's ReadBytes: a regular file, whatever its size.
bool read_file_bytes(const std::string& path, std::string* bytes);

// What reading a file gives.
struct LoadedText {
  std::string bytes;       // the whole file, text or not
  bool is_text = false;    // the bytes are valid UTF-8
  uint32_t lines = 0;      // 0 without text
  bool is_script = false;  // false without text
};

// Reads the file at `real_path` into `out`, whose buffer may be reused
// from file to file. False when it cannot be read (vanished, unreadable,
// not a regular file): the run leaves it out.
bool load_text(const std::string& real_path, const Language& language, LoadedText* out,
               ReadBytes read = read_file_bytes);

// Newline bytes, plus one when the text does not end with a newline.
uint32_t count_lines(std::string_view text);

}  // namespace vrn
