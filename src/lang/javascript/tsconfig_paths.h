// The "paths" mapping of tsconfig.json and jsconfig.json files, followed
// through their "extends" chain.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "lang/javascript/config_files.h"
#include "lang/path_alias.h"
#include "support/json.h"

namespace vrn {

namespace fs = std::filesystem;

// At most this many files of one chain, the first included, are searched.
inline constexpr int kMaxExtendsChain = 8;

// The aliases of the tsconfig or jsconfig file `file_name` in `dir` whose
// text is given. The first file of the chain that holds a "paths" object
// supplies them, resolved against that file's "baseUrl"; every record is
// scoped at `dir`. Only relative "extends" ("./base", "../tsconfig.json")
// are followed; a missing file, a cycle or a chain longer than
// kMaxExtendsChain ends with no records, and so does a file of the chain
// that cannot be read or parsed, which is noted in `files`.
std::vector<PathAlias> read_tsconfig_paths(const fs::path& dir, std::string_view file_name, std::string_view text,
                                           const ConfigFiles& files);

// One entry of "paths": `key` mapped to `value`, the target patterns,
// which are joined onto `base`. A key ending in '*' gives a prefix record
// whose targets are the patterns' text before their first '*'.
std::optional<PathAlias> path_mapping(std::string_view key, const Json& value, const fs::path& base,
                                      const fs::path& scope);

}  // namespace vrn
