#include "graph/reachability.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "graph/name_numbers.h"
#include "support/fatal.h"
#include "support/memory.h"

namespace vrn {

namespace {

using Pairs = OwnerItemPairs;

// A member the runtime calls itself (constructor, toString, __init__...)
// runs when its class is alive and only then: it starts no walk, no read
// of its name reaches it, and so it never keeps its class alive; its class
// reaches it as one of its children. Decorated, abstract and
// framework-supplied members stay alive by themselves. A class that
// nothing reaches by name or as a member (one declared inside a function,
// a class expression) is never reported itself: there such members still
// keep it alive, so that its other members are still checked.
bool lives_with_class(const ModuleGraph& graph, const Symbol& s) {
  constexpr uint16_t kAliveAlone = SymbolFlags::SEED_MASK & ~SymbolFlags::IMPLICIT_USE;
  if (!s.parent || !s.has(SymbolFlags::IMPLICIT_USE) || s.has(kAliveAlone)) return false;
  const Symbol& cls = graph.symbols[*s.parent];
  return cls.has(SymbolFlags::TOP_LEVEL) || cls.parent;
}

const IdSet& file_set(const ModuleGraph& graph, ReachMode mode) {
  return mode == ReachMode::All ? graph.files_reachable_all : graph.files_reachable_prod;
}

// A first-in first-out walk over node ids; each node enters at most once.
class Walk {
 public:
  explicit Walk(size_t nodes) {
    reserve_populated(&seen_, nodes);
    seen_.assign(nodes, 0);
    reserve_populated(&queue_, nodes);
  }

  void reach(uint32_t node) {
    if (seen_[node]) return;
    seen_[node] = 1;
    queue_.push_back(node);
  }
  void reach_all(std::span<const uint32_t> nodes) {
    for (uint32_t n : nodes) reach(n);
  }
  bool next(uint32_t* node) {
    if (head_ == queue_.size()) return false;
    *node = queue_[head_++];
    return true;
  }
  // The reached nodes below `limit`.
  IdSet result(uint32_t limit) const {
    IdSet out;
    out.reserve(limit);
    for (uint32_t n : queue_) {
      if (n < limit) out.insert(n);
    }
    return out;
  }

 private:
  std::vector<uint8_t> seen_;
  std::vector<uint32_t> queue_;
  size_t head_ = 0;
};

// The names of one file's top-level declarations; a later declaration of
// a name replaces an earlier one. A flat table sized to the file: every
// identifier use of the file looks a name up, and sorting the names of each
// file cost more than hashing them.
class NameTable {
 public:
  void fill(const ModuleGraph& graph, uint32_t file) {
    const auto [begin, end] = graph.file_symbols[file];
    names_.reset(end - begin);
    ids_.clear();
    for (uint32_t id = begin; id < end; ++id) {
      const Symbol& s = graph.symbols[id];
      if (!s.has(SymbolFlags::TOP_LEVEL)) continue;
      // Ids ascend, so the one a name keeps is its later declaration's.
      const auto [n, added] = names_.add(s.name);
      if (added) {
        ids_.push_back(id);
      } else {
        ids_[n] = id;
      }
    }
  }
  std::optional<uint32_t> find(std::string_view name) const {
    const std::optional<uint32_t> n = names_.find(name);
    if (!n) return std::nullopt;
    return ids_[*n];
  }

 private:
  NameNumbers names_;
  std::vector<uint32_t> ids_;  // by name number
};

// Calls fn(file, target) for every resolved import of the files in
// [first, last), file after file, each file's in import order: its own
// part of the imports, then the records its Glob imports added, which
// follow every file's imports with their importers in file order.
template <typename Fn>
void each_file_import(const ModuleGraph& graph, uint32_t first, uint32_t last, const Fn& fn) {
  if (first >= last) return;
  const std::vector<uint32_t>& globs = graph.glob_importers;
  const size_t glob_start = graph.imports.size() - globs.size();
  auto g = static_cast<size_t>(std::lower_bound(globs.begin(), globs.end(), first) - globs.begin());
  for (uint32_t f = first; f < last; ++f) {
    for (size_t i = graph.imports.part_start(f); i < graph.imports.part_start(f + 1); ++i) {
      const std::optional<uint32_t>& to = graph.resolutions[i];
      if (to) fn(f, *to);
    }
    for (; g < globs.size() && globs[g] == f; ++g) {
      const std::optional<uint32_t>& to = graph.resolutions[glob_start + g];
      if (to) fn(f, *to);
    }
  }
}

}  // namespace

bool is_root(const GraphFile& file, ReachMode mode) {
  return mode == ReachMode::All ? (file.is_entry || file.is_test) : (file.is_entry && !file.is_test);
}

ReachIndexParts reach_index_parts(const ModuleGraph& graph, ReachIndex* out) {
  const size_t file_count = graph.files.size();
  const size_t symbol_count = graph.symbols.size();
  out->symbol_count = static_cast<uint32_t>(symbol_count);
  ReachIndexParts out_parts;
  std::vector<std::function<void()>>& parts = out_parts.first;

  // A counting sort by imported file that keeps import order, in ranges of
  // imports side by side: in the first round each range adds its imports
  // to the importers' lists and counts, per imported file, its imports and
  // their name bytes; `between` turns the counts into each range's cursors,
  // range after range within a file, and sizes the text; in the second
  // round each range puts its imports, their importers and copies of their
  // names in place, and ranges of importers place the importers' lists.
  // The text is sized before any name is copied, so the views into it stay
  // valid. Name bytes take four bytes a file, as the entries hold their
  // names' places: the whole text is checked to fit before any count is
  // read.
  struct ImportRange {
    std::vector<uint32_t> count;  // per imported file; then the cursor
    std::vector<uint32_t> bytes;  // per imported file; then the text cursor
    size_t total_bytes = 0;       // of the range's names
    Pairs whole;                  // the range's whole_imports
  };
  constexpr size_t kImportRanges = 8;
  auto import_ranges = std::make_shared<std::vector<ImportRange>>(kImportRanges);
  if (graph.imports.size() > UINT32_MAX) fatal("module graph id out of range");
  const size_t import_count = graph.imports.size();
  for (size_t r = 0; r < kImportRanges; ++r) {
    parts.push_back([&graph, file_count, import_count, import_ranges, r] {
      ImportRange& range = (*import_ranges)[r];
      range.count.assign(file_count, 0);
      range.bytes.assign(file_count, 0);
      const size_t begin = import_count * r / kImportRanges, end = import_count * (r + 1) / kImportRanges;
      ImportFiles::Walk files = ImportFiles(graph).walk(begin);
      for (size_t i = begin; i < end; ++i) {
        const std::optional<uint32_t>& to = graph.resolutions[i];
        if (!to) continue;
        const Import& imp = files.import(i);
        const uint32_t file = files.of(i);
        if (imp.kind == ImportKind::Namespace || imp.kind == ImportKind::StarReexport) {
          range.whole.emplace_back(file, *to);
        }
        const auto name = import_name(imp);
        if (!name) continue;
        if (*to >= file_count) fatal("module graph id out of range");
        ++range.count[*to];
        range.bytes[*to] += static_cast<uint32_t>(name->size());
        range.total_bytes += name->size();
      }
    });
  }
  // Each importer's resolved imports, read from the resolutions alone:
  // ranges of importers count theirs in the first round and, from where
  // the ranges before them end, write their lists in the second.
  constexpr uint32_t kImporterRanges = 8;
  auto importer_range = [file_count](uint32_t r) {
    return std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(file_count * r / kImporterRanges),
                                         static_cast<uint32_t>(file_count * (r + 1) / kImporterRanges));
  };
  auto importer_counts = std::make_shared<std::array<size_t, kImporterRanges>>();  // then where each range starts
  for (uint32_t r = 0; r < kImporterRanges; ++r) {
    parts.push_back([&graph, file_count, importer_range, importer_counts, r] {
      size_t count = 0;
      const auto [first, last] = importer_range(r);
      each_file_import(graph, first, last, [&](uint32_t, uint32_t to) {
        if (to >= file_count) fatal("module graph id out of range");
        ++count;
      });
      (*importer_counts)[r] = count;
    });
    out_parts.second.push_back([&graph, out, importer_range, importer_counts, r] {
      Adjacency& lists = out->file_imports;
      const auto [first, last] = importer_range(r);
      auto at = static_cast<uint32_t>((*importer_counts)[r]);
      uint32_t next = first;  // the first file whose start is not written
      each_file_import(graph, first, last, [&](uint32_t f, uint32_t to) {
        // The files before f with no import start where f does.
        while (next <= f) lists.start[next++] = at;
        lists.items[at++] = to;
      });
      while (next < last) lists.start[next++] = at;
    });
  }
  out_parts.between = [out, file_count, import_ranges, importer_counts] {
    size_t placed = 0;
    for (size_t& count : *importer_counts) placed += std::exchange(count, placed);
    if (placed > UINT32_MAX) fatal("module graph id out of range");
    out->file_imports.start[file_count] = static_cast<uint32_t>(placed);
    out->file_imports.items.resize(placed);
    for (ImportRange& range : *import_ranges) {
      out->whole_imports.insert(out->whole_imports.end(), range.whole.begin(), range.whole.end());
    }
    // Entries hold their names' places in four bytes. No count of a range
    // or cursor is larger than the whole.
    size_t total_bytes = 0;
    for (const ImportRange& range : *import_ranges) total_bytes += range.total_bytes;
    if (total_bytes > UINT32_MAX) fatal("imported names too long");
    ImportersByName& a = out->importers;
    reserve_populated(&a.start, file_count + 1);
    a.start.assign(file_count + 1, 0);
    uint32_t count = 0, bytes = 0;
    for (size_t f = 0; f < file_count; ++f) {
      a.start[f] = count;
      for (ImportRange& range : *import_ranges) {
        count += std::exchange(range.count[f], count);
        bytes += std::exchange(range.bytes[f], bytes);
      }
    }
    a.start[file_count] = count;
    resize_populated(&a.text, bytes);
    a.entries.resize(count);
  };
  // Backing the lists with memory is the costly part of sizing them, so
  // they are sized beside the counting for every import, which the imports
  // of a name cannot outnumber, and cut to their size in `between`.
  parts.push_back([out, file_count, import_count] {
    resize_populated(&out->file_imports.start, file_count + 1);
    reserve_populated(&out->file_imports.items, import_count);
    resize_populated(&out->importers.entries, import_count);
  });
  // Each file's named imports in name order, once every range has placed
  // its own.
  constexpr uint32_t kSortParts = 32;
  for (uint32_t p = 0; p < kSortParts; ++p) {
    const auto begin = static_cast<uint32_t>(file_count * p / kSortParts);
    const auto end = static_cast<uint32_t>(file_count * (p + 1) / kSortParts);
    out_parts.third.push_back([out, begin, end] { out->importers.sort_files(begin, end); });
  }
  for (size_t r = 0; r < kImportRanges; ++r) {
    out_parts.second.push_back([&graph, out, import_count, import_ranges, r] {
      ImportRange& range = (*import_ranges)[r];
      const size_t begin = import_count * r / kImportRanges, end = import_count * (r + 1) / kImportRanges;
      ImportFiles::Walk files = ImportFiles(graph).walk(begin);
      for (size_t i = begin; i < end; ++i) {
        const std::optional<uint32_t>& to = graph.resolutions[i];
        if (!to) continue;
        const Import& imp = files.import(i);
        const auto name = import_name(imp);
        if (!name) continue;
        const uint32_t k = range.count[*to]++;
        char* at = out->importers.text.data() + range.bytes[*to];
        std::copy(name->begin(), name->end(), at);
        range.bytes[*to] += static_cast<uint32_t>(name->size());
        out->importers.entries[k] = {static_cast<uint32_t>(at - out->importers.text.data()),
                                     static_cast<uint32_t>(name->size()), files.of(i)};
      }
      range = {};  // its cursors are spent
    });
  }

  // Member names are numbered by their first member symbol. Uses are linked
  // in ranges of files side by side; a range numbers the member names it
  // reads on its own, and the second round turns those numbers into the
  // names' nodes.
  struct UseRange {
    // Targets: symbol ids, or symbol_count + a number in `member_names`.
    Pairs from_symbol, from_file;
    std::vector<std::string_view> member_names;
    std::array<size_t, 2> first_link{};  // of the symbol and the file edges
  };
  constexpr size_t kUseRanges = 16;
  auto member_node = std::make_shared<NameNumbers>();
  auto ranges = std::make_shared<std::vector<UseRange>>(kUseRanges);
  if (symbol_count + graph.uses.size() > ReachIndex::kNoParent) fatal("too many symbols and name uses");

  // Member symbols and the children of symbols are grouped in parts: ranges
  // of symbols gather their pairs side by side, and ranges of owners place
  // them in the second round. A range numbers the member names it reads on
  // its own, in the order they first come; `between` numbers them all, range
  // after range, so that a name is numbered by its first member symbol.
  constexpr size_t kSymbolRanges = 8;
  struct MemberRange {
    std::vector<std::string_view> names;
    Pairs members;  // (a number in `names`, symbol id)
  };
  auto member_ranges = std::make_shared<std::vector<MemberRange>>(kSymbolRanges);
  auto members = std::make_shared<std::optional<AdjacencyParts>>();
  auto children = std::make_shared<AdjacencyParts>(symbol_count, symbol_count, kSymbolRanges, kSymbolRanges);
  for (size_t r = 0; r < kSymbolRanges; ++r) {
    const auto first = static_cast<uint32_t>(symbol_count * r / kSymbolRanges);
    const auto last = static_cast<uint32_t>(symbol_count * (r + 1) / kSymbolRanges);
    parts.push_back([&graph, member_ranges, children, r, first, last] {
      MemberRange& range = (*member_ranges)[r];
      // Children grow as they come: room for a pair per symbol held memory
      // for every symbol, where only members and nested declarations have a
      // parent.
      NameNumbers number;
      for (uint32_t id = first; id < last; ++id) {
        const Symbol& s = graph.symbols[id];
        const bool member =
            s.kind == SymbolKind::Method || s.kind == SymbolKind::Property || s.kind == SymbolKind::EnumMember;
        if (member && !lives_with_class(graph, s)) {
          range.members.emplace_back(number.add(s.name).first, id);
        }
        if (const auto& parent = s.parent) children->add(r, *parent, id);
      }
      range.names = number.names();
    });
    out_parts.second.push_back([out, children, first, last, r] {
      std::fill(out->parent.begin() + first, out->parent.begin() + last, ReachIndex::kNoParent);
      for (const auto& [parent, id] : children->pairs(r)) out->parent[id] = parent;
    });
  }
  auto number_members = [out, symbol_count, member_node, member_ranges, members, children] {
    std::vector<std::vector<uint32_t>> node(member_ranges->size());
    for (size_t r = 0; r < member_ranges->size(); ++r) {
      for (std::string_view name : (*member_ranges)[r].names) {
        node[r].push_back(member_node->add(name).first);
      }
    }
    members->emplace(member_node->size(), symbol_count, member_ranges->size(), size_t{kSymbolRanges});
    for (size_t r = 0; r < member_ranges->size(); ++r) {
      Pairs& pairs = (*member_ranges)[r].members;
      for (auto& [k, id] : pairs) k = node[r][k];
      (*members)->add_range(r, std::move(pairs));
    }
    member_ranges->clear();
    (*members)->size(&out->members_of_name);
    children->size(&out->children);
  };
  // The children's list is sized once they are counted.
  parts.push_back([out, symbol_count, children] {
    children->reserve(&out->children, 0);
    resize_populated(&out->parent, symbol_count);
  });
  out_parts.between = [sums = std::move(out_parts.between), number_members] {
    sums();
    number_members();
  };
  for (size_t p = 0; p < kSymbolRanges; ++p) {
    out_parts.second.push_back([out, members, p] { (*members)->place(p, &out->members_of_name); });
    out_parts.second.push_back([out, children, p] { children->place(p, &out->children); });
  }

  out_parts.use_names = std::make_shared<std::vector<UseNames>>(kUseRanges);
  for (size_t r = 0; r < kUseRanges; ++r) {
    parts.push_back([&graph, file_count, symbol_count, ranges, use_names = out_parts.use_names, r] {
      // Uses come file by file; each file's top-level names are looked up
      // in a small sorted table of that file alone. A use of another file
      // among a file's uses breaks the graph's invariants.
      const uint32_t first = static_cast<uint32_t>(file_count * r / kUseRanges);
      const uint32_t last = static_cast<uint32_t>(file_count * (r + 1) / kUseRanges);
      if (graph.uses.part_count() != file_count) fatal("module graph name uses are not in file order");
      UseRange& range = (*ranges)[r];
      // Room for a link per use on the side its owner puts it: grown link
      // by link, the lists would be copied to fresh memory again and again,
      // and room for every use on both sides held twice the memory.
      size_t owned = 0, unowned = 0;
      for (uint32_t f = first; f < last; ++f) {
        for (const NameUse& use : graph.uses.part(f)) ++(use.enclosing ? owned : unowned);
      }
      range.from_symbol.reserve(owned);
      range.from_file.reserve(unowned);
      NameNumbers member_number, string_number;
      NameTable top_level;
      for (uint32_t f = first; f < last; ++f) {
        top_level.fill(graph, f);
        for (const NameUse& use : graph.uses.part(f)) {
          uint32_t target;
          if (use.kind == UseKind::Identifier) {
            auto id = top_level.find(use.name);
            if (!id) continue;
            target = *id;
          } else if (use.kind == UseKind::Member) {
            target = symbol_count + member_number.add(use.name).first;
          } else {
            if (use.kind == UseKind::StringLiteral) string_number.add(use.name);
            continue;  // a name in a string never links
          }
          if (use.enclosing) {
            range.from_symbol.emplace_back(*use.enclosing, target);
          } else {
            range.from_file.emplace_back(f, target);
          }
        }
      }
      range.member_names = member_number.names();
      (*use_names)[r].add(member_number, string_number);
    });
  }

  // The use links become the symbol and file edges in parts, a range of
  // files each: a range's owners (the symbols of its files, or its files)
  // lie in a span of their own, so each range counts and places its pairs
  // in its own part of the lists. In the second round a range turns its
  // member numbers into nodes, drops the links to names no member has and
  // counts the rest per owner; `sized` places the ranges one after another;
  // in the third round each range places its links.
  std::vector<uint32_t> symbol_span(kUseRanges + 1), file_span(kUseRanges + 1);
  for (size_t r = 0; r <= kUseRanges; ++r) {
    const auto first = static_cast<uint32_t>(file_count * r / kUseRanges);
    file_span[r] = first;
    symbol_span[r] = first < file_count ? graph.file_symbols[first].first : static_cast<uint32_t>(symbol_count);
  }
  struct Links {
    Pairs UseRange::*pairs;
    Adjacency ReachIndex::*edges;
    std::vector<uint32_t> span;  // per range, its first owner; then the owner count
  };
  auto links = std::make_shared<const std::array<Links, 2>>(std::array<Links, 2>{
      Links{&UseRange::from_symbol, &ReachIndex::symbol_edges, std::move(symbol_span)},
      Links{&UseRange::from_file, &ReachIndex::file_edges, std::move(file_span)},
  });
  // Backed with memory beside the other work: the starts in the first
  // round, as the ranges count into them in the second; the items in the
  // second, for every link before any is dropped, cut to their size in
  // `sized`.
  for (size_t k = 0; k < links->size(); ++k) {
    parts.push_back([out, links, k] {
      const Links& kind = (*links)[k];
      resize_populated(&(out->*kind.edges).start, kind.span.back() + 1);
    });
    out_parts.second.insert(out_parts.second.begin(), [out, ranges, links, k] {
      const Links& kind = (*links)[k];
      size_t most = 0;
      for (const UseRange& range : *ranges) most += (range.*kind.pairs).size();
      resize_populated(&(out->*kind.edges).items, most);
    });
  }
  for (size_t r = 0; r < kUseRanges; ++r) {
    out_parts.second.push_back([out, symbol_count, member_node, ranges, links, r] {
      UseRange& range = (*ranges)[r];
      std::vector<uint32_t> node(range.member_names.size(), ReachIndex::kNoParent);
      for (size_t k = 0; k < node.size(); ++k) {
        if (auto n = member_node->find(range.member_names[k])) node[k] = static_cast<uint32_t>(symbol_count + *n);
      }
      for (const Links& kind : *links) {
        Pairs& p = range.*kind.pairs;
        size_t kept = 0;
        for (const auto& [owner, target] : p) {
          const uint32_t to = target < symbol_count ? target : node[target - symbol_count];
          if (to != ReachIndex::kNoParent) p[kept++] = {owner, to};
        }
        p.resize(kept);
        // The owners' counts, then where each owner's links start within
        // the range's.
        const uint32_t lo = kind.span[r], hi = kind.span[r + 1];
        uint32_t* count = (out->*kind.edges).start.data();
        std::fill(count + lo, count + hi, 0);
        for (const auto& [owner, to] : p) {
          if (owner < lo || owner >= hi) fatal("module graph id out of range");
          ++count[owner];
        }
        uint32_t at = 0;
        for (uint32_t o = lo; o < hi; ++o) at += std::exchange(count[o], at);
      }
    });
  }
  out_parts.sized = [out, ranges, links] {
    for (size_t k = 0; k < links->size(); ++k) {
      const Links& kind = (*links)[k];
      size_t count = 0;
      for (UseRange& range : *ranges) {
        range.first_link[k] = count;
        count += (range.*kind.pairs).size();
      }
      if (count > UINT32_MAX) fatal("module graph id out of range");
      Adjacency& edges = out->*kind.edges;
      edges.start.back() = static_cast<uint32_t>(count);
      edges.items.resize(count);
    }
  };
  for (size_t r = 0; r < kUseRanges; ++r) {
    for (size_t k = 0; k < links->size(); ++k) {
      out_parts.third.push_back([out, ranges, links, r, k] {
        UseRange& range = (*ranges)[r];
        const Links& kind = (*links)[k];
        Adjacency& edges = out->*kind.edges;
        const uint32_t lo = kind.span[r], hi = kind.span[r + 1];
        const auto base = static_cast<uint32_t>(range.first_link[k]);
        // start[o] serves as owner o's cursor, ending where o + 1 starts;
        // then every entry moves up one place to be a start again.
        for (uint32_t o = lo; o < hi; ++o) edges.start[o] += base;
        for (const auto& [owner, to] : range.*kind.pairs) edges.items[edges.start[owner]++] = to;
        if (lo == hi) return;
        for (uint32_t o = hi - 1; o > lo; --o) edges.start[o] = edges.start[o - 1];
        edges.start[lo] = base;
        Pairs().swap(range.*kind.pairs);
      });
    }
  }

  // The pairs that the second round placed are spent: freed beside the
  // third, before the walks take their memory.
  out_parts.third.push_back([members, children] {
    (*members)->free_pairs();
    children->free_pairs();
  });

  parts.push_back([&graph, out, file_count] {
    out->test_file.resize(file_count);
    for (size_t f = 0; f < file_count; ++f) out->test_file[f] = graph.files[f].is_test ? 1 : 0;
  });
  return out_parts;
}

ReachIndex build_reach_index(const ModuleGraph& graph) {
  ReachIndex index;
  const ReachIndexParts parts = reach_index_parts(graph, &index);
  for (const auto& part : parts.first) part();
  parts.between();
  for (const auto& part : parts.second) part();
  parts.sized();
  for (const auto& part : parts.third) part();
  return index;
}

IdSet reach_files(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index) {
  const uint32_t file_count = static_cast<uint32_t>(graph.files.size());
  Walk walk(file_count);
  for (uint32_t f = 0; f < file_count; ++f) {
    if (is_root(graph.files[f], mode)) walk.reach(f);
  }
  uint32_t f;
  while (walk.next(&f)) walk.reach_all(index.file_imports.of(f));
  return walk.result(file_count);
}

std::vector<uint8_t> whole_import_targets(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index) {
  const IdSet& in_set = file_set(graph, mode);
  std::vector<uint8_t> whole(graph.files.size(), 0);
  for (const auto& [from, to] : index.whole_imports) {
    if (in_set.contains(from)) whole[to] = 1;
  }
  return whole;
}

void file_walk_starts(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index,
                      const std::vector<uint8_t>& whole, uint32_t file, std::span<const std::string_view> imported,
                      std::vector<uint32_t>* starts) {
  const std::span<const uint32_t> edges = index.file_edges.of(file);
  starts->insert(starts->end(), edges.begin(), edges.end());
  auto is_imported = [&](std::string_view name) { return std::binary_search(imported.begin(), imported.end(), name); };
  const bool root = is_root(graph.files[file], mode);
  auto id = static_cast<uint32_t>(graph.symbols.part_start(file));
  for (const Symbol& s : graph.symbols.part(file)) {
    bool alive = (s.has(SymbolFlags::SEED_MASK) && !lives_with_class(graph, s)) || is_imported(s.name);
    if (!alive && s.export_name) alive = root || whole[file] || is_imported(*s.export_name);
    if (!alive && s.export_name && !graph.extra_exports.empty()) {
      for (const ExtraExport& e : extra_exports_of(graph, id)) alive = alive || is_imported(e.name);
    }
    if (alive) starts->push_back(id);
    ++id;
  }
}

void symbol_walk_starts(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index,
                        const std::vector<uint8_t>& whole, uint32_t begin, uint32_t end, std::vector<uint32_t>* starts) {
  const IdSet& in_set = file_set(graph, mode);
  std::vector<std::string_view> imported;  // names the mode's files import from the current file
  for (uint32_t f = begin; f < end; ++f) {
    if (!in_set.contains(f)) continue;
    imported.clear();
    for (const ImportersByName::Entry& imp : index.importers.of(f)) {
      if (!in_set.contains(imp.from)) continue;
      if (mode == ReachMode::Production && index.test_file[imp.from]) continue;
      // Entries come in name order, repeats side by side.
      const std::string_view name = index.importers.name(imp);
      if (imported.empty() || imported.back() != name) imported.push_back(name);
    }
    file_walk_starts(graph, mode, index, whole, f, imported, starts);
  }
}

IdSet reach_symbols_from(const ReachIndex& index, std::span<std::vector<uint32_t>> starts) {
  if (std::all_of(starts.begin(), starts.end(), [](const std::vector<uint32_t>& part) { return part.empty(); })) {
    return {};
  }
  const uint32_t symbol_count = index.symbol_count;
  Walk walk(symbol_count + index.members_of_name.start.size() - 1);
  // Queued, the starts are spent.
  for (std::vector<uint32_t>& part : starts) {
    walk.reach_all(part);
    std::vector<uint32_t>().swap(part);
  }
  uint32_t node;
  while (walk.next(&node)) {
    if (node >= symbol_count) {
      walk.reach_all(index.members_of_name.of(node - symbol_count));
      continue;
    }
    if (const uint32_t parent = index.parent[node]; parent != ReachIndex::kNoParent) walk.reach(parent);
    walk.reach_all(index.children.of(node));
    walk.reach_all(index.symbol_edges.of(node));
  }
  return walk.result(symbol_count);
}

IdSet reach_symbols(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index) {
  const size_t file_count = graph.files.size();
  if (file_count == 0 || file_set(graph, mode).empty()) return {};
  std::vector<uint32_t> starts;
  symbol_walk_starts(graph, mode, index, whole_import_targets(graph, mode, index), 0,
                     static_cast<uint32_t>(file_count), &starts);
  return reach_symbols_from(index, std::span<std::vector<uint32_t>>(&starts, 1));
}

IdSet reach_files(const ModuleGraph& graph, ReachMode mode) {
  return reach_files(graph, mode, build_reach_index(graph));
}

IdSet reach_symbols(const ModuleGraph& graph, ReachMode mode) {
  return reach_symbols(graph, mode, build_reach_index(graph));
}

bool is_imported_by(const ModuleGraph& graph, uint32_t file, std::string_view name, ReachMode mode) {
  const IdSet& files = file_set(graph, mode);
  for (const ImportersByName::Entry& e : graph.importers_by_name.find(FileNameView{file, name})) {
    const uint32_t importer = e.from;
    if (!files.count(importer)) continue;
    if (mode == ReachMode::Production && graph.files[importer].is_test) continue;
    return true;
  }
  return false;
}

bool tests_only_file(const ModuleGraph& graph, uint32_t file) {
  return graph.files_reachable_all.count(file) != 0 && graph.files_reachable_prod.count(file) == 0;
}

bool tests_only_symbol(const ModuleGraph& graph, uint32_t symbol) {
  return graph.symbols_reachable_all.count(symbol) != 0 && graph.symbols_reachable_prod.count(symbol) == 0;
}

}  // namespace vrn
