// Resolution of JavaScript-family import specifiers to project files.
//
// Every function here is a lookup in the ProjectIndex: the file system is
// asked only about a path that leads through a symbolic link discovery
// met, once per link on it. A specifier that names no project file (an
// installed package, an asset) resolves to nothing, which is not an error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graph/project_index.h"

namespace vrn {

// The probe extensions, in probing order.
inline constexpr std::array<std::string_view, 12> JS_EXTENSIONS = {
    "ts", "tsx", "mts", "cts", "js", "jsx", "mjs", "cjs", "d.ts", "vue", "svelte", "astro"};

// The file a candidate path names: the path itself, else (when the path or
// its extension-less form is known) the path with each probe extension
// appended, then its index file with each extension, then the TypeScript
// sibling of a .js/.mjs/.cjs/.jsx name. A candidate that leads through a
// link is tried again at its real path.
std::optional<uint32_t> resolve_candidate(const ProjectIndex& index, std::string_view candidate);

// The first scan root, in order, under which `text` resolves.
std::optional<uint32_t> resolve_under_roots(const ProjectIndex& index, std::string_view text);

// The first alias in index order that matches the specifier, has the
// importer in scope and whose candidates resolve.
std::optional<uint32_t> resolve_alias(const ProjectIndex& index, std::string_view specifier,
                                      std::string_view importer);

// Some alias with a non-empty key matches the specifier and has the
// importer in scope.
bool alias_in_scope(const ProjectIndex& index, std::string_view specifier, std::string_view importer);

// The rest of a specifier after a leading "~~/" or "@@/", else after a
// leading "~/" or "@/" (possibly empty); nothing for any other specifier.
std::optional<std::string_view> strip_root_prefix(std::string_view specifier);

}  // namespace vrn
