#include "graph/name_sets.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "graph/module_graph.h"

namespace vrn {

namespace {

// Ranges of the records read side by side. Each range keeps a name once,
// so the merge handles the distinct names of a range, not every use.
constexpr size_t kRanges = 16;

struct UseNames {
  std::unordered_set<std::string_view> member;
  std::unordered_set<std::string_view> string;
};

// Top-level declarations (imports aside) of one range of symbols: the first
// file declaring each name, and the names a second file declares too.
struct Declared {
  std::unordered_map<std::string_view, uint32_t> first_file;
  std::unordered_set<std::string_view> ambiguous;
};

std::pair<size_t, size_t> range(size_t count, size_t r) { return {count * r / kRanges, count * (r + 1) / kRanges}; }

}  // namespace

NameSetParts name_set_parts(ModuleGraph* g) {
  auto use_names = std::make_shared<std::vector<UseNames>>(kRanges);
  auto declared = std::make_shared<std::vector<Declared>>(kRanges);
  NameSetParts parts;
  for (size_t r = 0; r < kRanges; ++r) {
    parts.first.push_back([g, use_names, r] {
      UseNames& out = (*use_names)[r];
      const auto [begin, end] = range(g->uses.part_count(), r);
      for (size_t p = begin; p < end; ++p) {
        for (const NameUse& use : g->uses.part(p)) {
          if (use.kind == UseKind::Member) {
            out.member.insert(use.name);
          } else if (use.kind == UseKind::StringLiteral) {
            out.string.insert(use.name);
          }
        }
      }
    });
    parts.first.push_back([g, declared, r] {
      Declared& out = (*declared)[r];
      const auto [begin, end] = range(g->symbols.size(), r);
      for (size_t i = begin; i < end; ++i) {
        const Symbol& s = g->symbols[i];
        if (s.kind == SymbolKind::Import || !s.has(SymbolFlags::TOP_LEVEL)) continue;
        auto [it, added] = out.first_file.try_emplace(s.name, s.file);
        if (!added && it->second != s.file) out.ambiguous.insert(s.name);
      }
    });
  }

  // Sized once for the most names the ranges can bring, so the sets never
  // rehash while they fill; each range's names are freed once merged.
  auto merge = [](std::vector<UseNames>& ranges, std::unordered_set<std::string_view> UseNames::*names,
                  std::unordered_set<std::string_view>* out) {
    size_t most = 0;
    for (const UseNames& part : ranges) most += (part.*names).size();
    out->reserve(out->size() + most);
    for (UseNames& part : ranges) {
      for (std::string_view name : part.*names) out->emplace(name);
      std::unordered_set<std::string_view>().swap(part.*names);
    }
  };
  parts.second.push_back([g, use_names, merge] { merge(*use_names, &UseNames::member, &g->member_names); });
  parts.second.push_back([g, use_names, merge] { merge(*use_names, &UseNames::string, &g->string_names); });
  // A name is ambiguous when two files declare it: within one range, or
  // first in one range and first in another.
  parts.second.push_back([g, declared] {
    std::unordered_map<std::string_view, uint32_t> first_file;
    for (Declared& part : *declared) {
      for (std::string_view name : part.ambiguous) g->ambiguous_names.emplace(name);
      for (const auto& [name, file] : part.first_file) {
        auto [it, added] = first_file.try_emplace(name, file);
        if (!added && it->second != file) g->ambiguous_names.emplace(name);
      }
      part = Declared();
    }
  });
  return parts;
}

}  // namespace vrn
