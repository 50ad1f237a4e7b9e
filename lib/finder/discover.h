// File discovery: walks the scan roots and yields every source file of the
// wanted formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/dir_listings.h"

namespace vrn {

namespace fs = std::filesystem;

class WorkerPool;

// Format name -> extensions (or whole file names), searched in key order.
using FormatMap = std::map<std::string, std::vector<std::string>>;

struct FindOptions {
  std::optional<uint64_t> max_size;   // larger files are left out
  std::vector<fs::path> roots;        // walked in order, in the caller's form
  std::vector<std::string> formats;   // wanted formats; empty means all
  std::vector<std::string> ignore;    // globs of paths to leave out
  FormatMap format_extensions;        // consulted before the built-in table
  FormatMap format_filenames;         // whole file names, consulted first
  bool follow_symlinks = false;
  bool no_gitignore = false;
  // Files to name in WalkRecord::also_found whatever their format: regular
  // files (not links) below a root whose path below it this accepts.
  std::function<bool(std::string_view below)> also_find;
};

// Paths are held as text: a std::filesystem::path splits itself into
// components when made, which costs more than the rest of discovery.
struct SourceFile {
  std::string path;       // display path: canonical walk root + path below it
  std::string format;
  // The canonical path when following links resolved it, else empty: most
  // files are read from their display path, which is not copied for them.
  std::string real_path;

  // Where the text is read from.
  const std::string& read_path() const { return real_path.empty() ? path : real_path; }
};

// A directory that the walk could not open or list to its end, or an
// ignore file that it could not read.
struct UnreadableWalkPath {
  std::string path;  // in the form of SourceFile::path (outside the roots: as read)
  int error = 0;     // the errno of the call that failed
};

// What the walk saw besides the source files, for later steps that would
// otherwise walk or open the same directories again. Paths are in the form
// of SourceFile::path: the canonical root joined with the path below it.
struct WalkRecord {
  DirListings listings;                    // every directory walked
  std::vector<std::string> also_found;     // see FindOptions::also_find
  std::vector<std::string> walked_roots;   // the roots walked as directories
  // The directories that could not be read whole, in path order (component
  // by component), each once. One whose every file the ignore globs leave
  // out is not among them: nothing of it was wanted.
  std::vector<UnreadableWalkPath> unreadable;
  // The ignore files that the walk would have honoured but could not read,
  // in path order, each once.
  std::vector<UnreadableWalkPath> unreadable_files;
  // Every symbolic link met below a root, followed or not, as the real
  // path of its directory joined with its name; in path order, each once.
  // An import may name a file through one.
  std::vector<std::string> links;
};

// Every source file under the roots, sorted: files reached without a link
// first, each group by display path (component by component); a file whose
// real path was already reported is left out. With `record`, what the walk
// saw besides is kept there too. With a pool of enough threads, the walk
// and the sorting run on it instead of threads of their own.
std::vector<SourceFile> discover(const FindOptions& options, WalkRecord* record = nullptr, WorkerPool* pool = nullptr);

// The format of a file: file-name map, extension map, built-in table, then
// the "#!" first line for extensions the table does not know.
std::optional<std::string> detect_format(const fs::path& path, const std::vector<std::string>& formats,
                                         const FormatMap& format_extensions, const FormatMap& format_filenames);

std::optional<std::string_view> shebang_format(std::string_view line);

}  // namespace vrn
