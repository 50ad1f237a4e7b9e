// Alias tables and settings read from bundler and framework configuration
// files. These files are programs; they are never evaluated, only scanned
// as text with their comments blanked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language.h"
#include "lang/path_alias.h"

namespace vrn {

namespace fs = std::filesystem;

// The aliases of a vite, svelte, nuxt or wxt configuration file: every
// `alias: { key: 'value' }` and `alias: [{ find: 'key', replacement:
// 'value' }]` table, whose values are taken relative to `dir`; for
// svelte.config.* also "$lib" (its "lib:" setting, else src/lib); for
// wxt.config.* also "@", "~" (onto "srcDir") and "@@", "~~" (onto `dir`).
std::vector<PathAlias> scan_bundler_aliases(const fs::path& dir, std::string_view file_name, std::string_view text);

// Appends the prefix record "{key}/" and the exact record "key", both onto
// `target`; nothing when the key is empty after its trailing '/' go.
void push_alias_pair(std::vector<PathAlias>* records, const fs::path& dir, std::string_view key,
                     const fs::path& target);

// The contents of the string literals ("...", '...', `...`; backslash
// escapes kept as written), in order; contents holding "${" are left out.
std::vector<std::string_view> string_literals(std::string_view text);

// The text cut at the commas outside brackets and string literals.
std::vector<std::string_view> split_top_level(std::string_view text);

// Where the value of the first `key:` outside string literals begins (the
// key standing as a whole word, the white space after the ':' skipped).
std::optional<size_t> find_config_key(std::string_view text, std::string_view key);

// The value of `key: 'text'` or `key: "text"` with its leading and
// trailing '/' removed; none when empty or when it contains "..".
std::optional<std::string> config_string_value(std::string_view text, std::string_view key);

// The setting `key` of a configuration program (extension ts, js, tsx, mts,
// cts, jsx, mjs or cjs; other files give unset): false when written as the
// bare word false, else its quoted text as config_string_value reads it.
ConfigValue config_program_value(std::string_view file_name, std::string_view text, std::string_view key);

}  // namespace vrn
