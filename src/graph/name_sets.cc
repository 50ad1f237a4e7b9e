/*
 * Fills the graph's three sharded name sets: member and string names from per-range use lists, and
 * names of top-level declarations made in more than one file. name_set_parts returns two lists of
 * tasks sharing state through shared pointers: one task per range of symbols records each name's
 * first file and whether another file in the range declares it, then three tasks per shard merge
 * the range lists into that shard. The shard tasks read what the range tasks and the UseNames
 * entries hold, so the whole first list runs before the second.
 */
#include "graph/name_sets.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "graph/module_graph.h"

namespace vrn {

namespace {

// Ranges of the symbols read side by side.
constexpr size_t kRanges = 16;
constexpr size_t kShards = ShardedNames::kShards;

using ShardLists = std::array<std::vector<std::string_view>, kShards>;

// Top-level declarations (imports aside) of one range of symbols, by
// shard: each name with the first file declaring it, and the names a
// second file declares too.
struct Declared {
  struct First {
    std::string_view name;
    uint32_t file = 0;
  };
  std::array<std::vector<First>, kShards> first_file;
  ShardLists ambiguous;
};

// Splits [0, count) into kRanges pieces without gaps; count 305, r 15 gives [285, 305), and below
// 16 symbols some ranges are empty.
std::pair<size_t, size_t> range(size_t count, size_t r) { return {count * r / kRanges, count * (r + 1) / kRanges}; }

void by_shard(const NameNumbers& names, ShardLists* out) {
  for (std::string_view name : names.names()) (*out)[ShardedNames::shard_of(name)].push_back(name);
}

}  // namespace

void UseNames::add(const NameNumbers& member_names, const NameNumbers& string_names) {
  by_shard(member_names, &member);
  by_shard(string_names, &string);
}

size_t ShardedNames::size() const {
  size_t n = 0;
  for (const auto& s : shards_) n += s.size();
  return n;
}

// Each NameNumbers holds distinct names, so equal counts per shard and every name of a found in b
// mean the same set, in any order.
bool operator==(const ShardedNames& a, const ShardedNames& b) {
  for (size_t s = 0; s < ShardedNames::kShards; ++s) {
    if (a.shards_[s].size() != b.shards_[s].size()) return false;
    for (std::string_view name : a.shards_[s].names()) {
      if (!b.shards_[s].find(name)) return false;
    }
  }
  return true;
}

NameSetParts name_set_parts(ModuleGraph* g, std::shared_ptr<std::vector<UseNames>> use_names) {
  auto declared = std::make_shared<std::vector<Declared>>(kRanges);
  NameSetParts parts;
  for (size_t r = 0; r < kRanges; ++r) {
    parts.first.push_back([g, declared, r] {
      Declared& out = (*declared)[r];
      const auto [begin, end] = range(g->symbols.size(), r);
      NameNumbers names;
      std::vector<uint32_t> first_file;
      std::vector<uint8_t> in_another;
      // The file of symbol i: the first whose symbols end after it.
      const auto& file_symbols = g->file_symbols;
      // For file_symbols {0, 3}, {3, 6} and begin 3, the first end above 3 is 6, file 1; an empty
      // file ending at begin is passed over.
      auto file = static_cast<uint32_t>(
          std::ranges::upper_bound(file_symbols, begin, {}, &std::pair<uint32_t, uint32_t>::second) -
          file_symbols.begin());
      for (size_t i = begin; i < end; ++i) {
        while (i >= file_symbols[file].second) ++file;
        const Symbol& s = g->symbols[i];
        if (s.kind == SymbolKind::Import || !s.has(SymbolFlags::TOP_LEVEL)) continue;
        // first_file and in_another are indexed by name number, which add hands out consecutively,
        // so each push keeps them in step.
        const auto [n, added] = names.add(s.name);
        if (added) {
          first_file.push_back(file);
          in_another.push_back(0);
        } else if (first_file[n] != file) {
          in_another[n] = 1;
        }
      }
      for (uint32_t n = 0; n < names.size(); ++n) {
        const std::string_view name = names.names()[n];
        const size_t shard = ShardedNames::shard_of(name);
        out.first_file[shard].push_back({name, first_file[n]});
        if (in_another[n]) out.ambiguous[shard].push_back(name);
      }
    });
  }

  // Each range's names are freed once merged.
  auto merge = [](std::vector<UseNames>& ranges, ShardLists UseNames::*names, size_t shard, NameNumbers* out) {
    // The sum of the range lists, repeats counted, bounds the names, so add never grows the table.
    size_t most = 0;
    for (const UseNames& part : ranges) most += (part.*names)[shard].size();
    out->reserve(most);
    for (UseNames& part : ranges) {
      for (std::string_view name : (part.*names)[shard]) out->add(name);
      // Swapping with an empty vector releases the list's memory, where clear would keep it.
      std::vector<std::string_view>().swap((part.*names)[shard]);
    }
  };
  // Each of a shard's three tasks writes only that shard of one set, so all can run side by side.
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
      NameNumbers& out = g->ambiguous_names.shard(shard);
      NameNumbers seen;
      std::vector<uint32_t> first_file;
      // Ranges are read in order and seen keeps each name's first file from its first range, so a
      // name declared by one file across many ranges keeps matching and stays out.
      for (Declared& part : *declared) {
        for (std::string_view name : part.ambiguous[shard]) out.add(name);
        for (const Declared::First& first : part.first_file[shard]) {
          const auto [n, added] = seen.add(first.name);
          if (added) {
            first_file.push_back(first.file);
          } else if (first_file[n] != first.file) {
            out.add(first.name);
          }
        }
        std::vector<Declared::First>().swap(part.first_file[shard]);
        std::vector<std::string_view>().swap(part.ambiguous[shard]);
      }
    });
  }
  return parts;
}

}  // namespace vrn
