// The graph's sets of names: names read as members, names found in
// strings, and names of top-level declarations made in more than one file.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "graph/name_numbers.h"
#include "support/text_hash.h"

namespace vrn {

struct ModuleGraph;

// A set of names, views of text that the graph keeps, split by hash into
// shards that are filled side by side. Each shard is a flat table: the
// findings look a name up for every declaration.
class ShardedNames {
 public:
  static constexpr size_t kShards = 16;
  static size_t shard_of(std::string_view name) { return short_text_hash(name) % kShards; }

  ShardedNames() = default;
  ShardedNames(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) insert(n);
  }

  NameNumbers& shard(size_t s) { return shards_[s]; }
  void insert(std::string_view name) { shards_[shard_of(name)].add(name); }
  bool contains(std::string_view name) const { return shards_[shard_of(name)].find(name).has_value(); }
  size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
  size_t size() const;
  bool empty() const { return size() == 0; }

  // A name lies in one shard only, so equal shards make equal sets.
  friend bool operator==(const ShardedNames& a, const ShardedNames& b);

 private:
  std::array<NameNumbers, kShards> shards_;
};

// The distinct names one range of the uses reads as members and finds in
// strings, by shard: what a pass over the uses made for its own ends gives
// the name sets, so that they need no pass of their own.
struct UseNames {
  std::array<std::vector<std::string_view>, ShardedNames::kShards> member;
  std::array<std::vector<std::string_view>, ShardedNames::kShards> string;
  void add(const NameNumbers& member_names, const NameNumbers& string_names);
};

// The work of filling `member_names`, `string_names` and `ambiguous_names`
// from the graph's joined symbols and the names of its uses, in two rounds
// of parts: the parts of the first round read ranges of the symbols side
// by side, those of the second merge, shard by shard, what they found and
// what `uses` holds, which must be filled by then. The second round starts
// once the first has run; the sets are filled once both have. The graph
// must outlive the parts, and nothing else may write the three sets
// meanwhile.
struct NameSetParts {
  std::vector<std::function<void()>> first;
  std::vector<std::function<void()>> second;
};
NameSetParts name_set_parts(ModuleGraph* graph, std::shared_ptr<std::vector<UseNames>> uses);

}  // namespace vrn
