// The records of `cargo check --message-format=json` output that the Rust
// step reads, one JSON line at a time.
//
// A record is a JSON object (keys it does not define are ignored) or an
// array of its field values in declaration order. A missing required key,
// a value of the wrong type anywhere in these records, a key given twice in
// one object, text after the value and nesting deeper than
// kCargoMessageMaxDepth reject the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

inline constexpr size_t kCargoMessageMaxDepth = 128;

struct Code {
  std::string code;  // "dead_code", "unused_imports", ...
};

// One source line that a span covers, with the part it marks.
struct SpanLine {
  std::string text;
  uint32_t highlight_start = 0;  // characters from 1
  uint32_t highlight_end = 0;    // characters from 1, just past the mark
};

struct Span {
  std::string file_name;  // as the compiler saw it, often relative
  uint32_t line_start = 0;    // from 1
  uint32_t column_start = 0;  // from 1
  bool is_primary = false;
  bool expansion = false;  // inside a macro expansion (the key present and not null)
  std::vector<SpanLine> text;  // empty when the compiler gave none
};

struct Diagnostic {
  std::string message;
  std::optional<Code> code;  // "code": null is common and means none
  std::vector<Span> spans;
};

struct Target {
  std::vector<std::string> kind;  // "lib", "bin", "test", ...
};

struct CargoMessage {
  std::string reason;  // "compiler-message", "compiler-artifact", ...
  std::optional<std::string> manifest_path;
  std::optional<Target> target;
  std::optional<Diagnostic> message;
};

// One line of the output as a CargoMessage; nothing when the line is
// rejected.
std::optional<CargoMessage> parse_cargo_message(std::string_view line);

}  // namespace vrn
