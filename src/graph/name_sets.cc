#include "graph/name_sets.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "graph/module_graph.h"
#include "graph/name_numbers.h"

namespace vrn {

namespace {

// Ranges of the records read side by side. Each range keeps a name once,
// so a merge handles the distinct names of a range, not every use.
constexpr size_t kRanges = 16;
constexpr size_t kShards = ShardedNames::kShards;

using Names = std::unordered_set<std::string_view>;

// The names of one range, by shard.
struct UseNames {
  std::array<Names, kShards> member;
  std::array<Names, kShards> string;
};

// Top-level declarations (imports aside) of one range of symbols, by
// shard: the first file declaring each name, and the names a second file
// declares too.
struct Declared {
  std::array<std::unordered_map<std::string_view, uint32_t>, kShards> first_file;
  std::array<Names, kShards> ambiguous;
};

std::pair<size_t, size_t> range(size_t count, size_t r) { return {count * r / kRanges, count * (r + 1) / kRanges}; }

}  // namespace

size_t ShardedNames::size() const {
  size_t n = 0;
  for (const auto& s : shards_) n += s.size();
  return n;
}

NameSetParts name_set_parts(ModuleGraph* g) {
  auto use_names = std::make_shared<std::vector<UseNames>>(kRanges);
  auto declared = std::make_shared<std::vector<Declared>>(kRanges);
  NameSetParts parts;
  for (size_t r = 0; r < kRanges; ++r) {
    parts.first.push_back([g, use_names, r] {
      UseNames& out = (*use_names)[r];
      const auto [begin, end] = range(g->uses.part_count(), r);
      // The same few names are read over and over: each is looked up in a
      // flat table, and only the distinct ones go to the shards.
      NameNumbers member, string;
      for (size_t p = begin; p < end; ++p) {
        for (const NameUse& use : g->uses.part(p)) {
          if (use.kind == UseKind::Member) {
            member.add(use.name);
          } else if (use.kind == UseKind::StringLiteral) {
            string.add(use.name);
          }
        }
      }
      for (std::string_view name : member.names()) out.member[ShardedNames::shard_of(name)].insert(name);
      for (std::string_view name : string.names()) out.string[ShardedNames::shard_of(name)].insert(name);
    });
    parts.first.push_back([g, declared, r] {
      Declared& out = (*declared)[r];
      const auto [begin, end] = range(g->symbols.size(), r);
      // Per distinct name: the first file declaring it, and whether another does.
      NameNumbers names;
      std::vector<uint32_t> first_file;
      std::vector<uint8_t> in_another;
      for (size_t i = begin; i < end; ++i) {
        const Symbol& s = g->symbols[i];
        if (s.kind == SymbolKind::Import || !s.has(SymbolFlags::TOP_LEVEL)) continue;
        const auto [n, added] = names.add(s.name);
        if (added) {
          first_file.push_back(s.file);
          in_another.push_back(0);
        } else if (first_file[n] != s.file) {
          in_another[n] = 1;
        }
      }
      for (uint32_t n = 0; n < names.size(); ++n) {
        const std::string_view name = names.names()[n];
        const size_t shard = ShardedNames::shard_of(name);
        out.first_file[shard].emplace(name, first_file[n]);
        if (in_another[n]) out.ambiguous[shard].insert(name);
      }
    });
  }

  // Sized once for the most names the ranges can bring, so a shard never
  // rehashes while it fills; each range's names are freed once merged.
  auto merge = [](std::vector<UseNames>& ranges, std::array<Names, kShards> UseNames::*names, size_t shard,
                  Names* out) {
    size_t most = 0;
    for (const UseNames& part : ranges) most += (part.*names)[shard].size();
    out->reserve(out->size() + most);
    for (UseNames& part : ranges) {
      out->insert((part.*names)[shard].begin(), (part.*names)[shard].end());
      Names().swap((part.*names)[shard]);
    }
  };
  for (size_t shard = 0; shard < kShards; ++shard) {
    parts.second.push_back([g, use_names, merge, shard] {
      merge(*use_names, &UseNames::member, shard, &g->member_names.shard(shard));
    });
    parts.second.push_back([g, use_names, merge, shard] {
      merge(*use_names, &UseNames::string, shard, &g->string_names.shard(shard));
    });
    // A name is ambiguous when two files declare it: within one range, or
    // first in one range and first in another.
    parts.second.push_back([g, declared, shard] {
      Names& out = g->ambiguous_names.shard(shard);
      std::unordered_map<std::string_view, uint32_t> first_file;
      for (Declared& part : *declared) {
        out.insert(part.ambiguous[shard].begin(), part.ambiguous[shard].end());
        for (const auto& [name, file] : part.first_file[shard]) {
          auto [it, added] = first_file.try_emplace(name, file);
          if (!added && it->second != file) out.insert(name);
        }
        part.first_file[shard] = {};
        part.ambiguous[shard] = {};
      }
    });
  }
  return parts;
}

}  // namespace vrn
