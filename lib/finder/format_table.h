// The built-in format table and format detection of file discovery.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrn {

// One row of the built-in table: a format name and its extensions, without
// the leading dot. Extensions are compared exactly, letter case included.
struct FormatSpec {
  std::string_view name;
  std::array<std::string_view, 8> exts{};

  std::span<const std::string_view> extensions() const {
    size_t n = 0;
    while (n < exts.size() && !exts[n].empty()) ++n;
    return {exts.data(), n};
  }
};

// The 224 rows, in table order.
std::span<const FormatSpec> builtin_formats();

// The format of an extension of the built-in table, or nothing. Backed by a
// map built once on first use.
std::optional<std::string_view> builtin_format_for_extension(std::string_view extension);

}  // namespace vrn
