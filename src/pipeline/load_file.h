// A discovered file as the run takes it: what its path tells, then what
// reading it tells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "finder/discover.h"
#include "lang/language.h"
#include "pipeline/graph_file.h"

namespace vrn {

// The graph's record of a discovered file of `language`, from its path
// alone: it takes the file's strings, and only its relative path is made.
// Its id, lines and script mark come later.
GraphFile list_file(SourceFile file, const Language& language, const std::vector<fs::path>& roots);

// Reads the bytes of the file at `path` into `bytes`; false when it cannot
// be read, with `error` set to the errno of the call that failed, or to 0
// when it is no regular file. Tests stand in for it to make a read fail.
using ReadBytes = bool (*)(const std::string& path, std::string* bytes, int* error);

// The run's ReadBytes: a regular file, whatever its size.
bool read_file_bytes(const std::string& path, std::string* bytes, int* error);

// What reading a file gives.
struct LoadedText {
  std::string bytes;       // the whole file, text or not
  bool is_text = false;    // the bytes are valid UTF-8
  uint32_t lines = 0;      // 0 without text
  bool is_script = false;  // false without text
  int read_error = 0;      // the errno of a file that is there but cannot be read
};

// Reads the file at `real_path` into `out`, whose buffer may be reused
// from file to file. False when the file is gone (vanished, or no regular
// file any more): the run leaves it out. A file that is there but cannot
// be read (no permission, an I/O error) stays without text, its errno in
// `read_error`. A read that fails for want of memory throws
// std::bad_alloc.
bool load_text(const std::string& real_path, const Language& language, LoadedText* out,
               ReadBytes read = read_file_bytes);

// Newline bytes, plus one when the text does not end with a newline.
uint32_t count_lines(std::string_view text);

}  // namespace vrn
