/*
 * Looks up an extension's built-in format name in a hash map filled once from builtin_formats();
 * the map's keys and values view the table's strings.
 */
#include "finder/format_table.h"

#include <string>
#include <unordered_map>

namespace vrn {

std::optional<std::string_view> builtin_format_for_extension(std::string_view extension) {
  // Built once, read by the walker threads afterwards.
  static const std::unordered_map<std::string_view, std::string_view> kByExtension = [] {
    std::unordered_map<std::string_view, std::string_view> map;
    for (const FormatSpec& spec : builtin_formats()) {
      // emplace keeps an existing key, so an extension listed twice maps to the format of its
      // first row.
      for (std::string_view ext : spec.extensions()) map.emplace(ext, spec.name);
    }
    return map;
  }();
  auto it = kByExtension.find(extension);
  if (it == kByExtension.end()) return std::nullopt;
  return it->second;
}

}  // namespace vrn
