// A YAML or JSON document as flat nodes, for readers that map it onto typed
// records themselves: map entries keep their written order and their
// duplicates, scalars keep the text they were written with, and nodes read
// from a text know their line and column.
//
// Nodes live in one vector and name their children by index, so a tree of
// any shape is freed without recursion. A YAML alias is the aliased node
// named again, never a copy; the builder bounds how large the document
// would be with every alias expanded, in values and in bytes, and how
// deeply it nests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace vrn {

struct TreeNode {
  enum class Kind : uint8_t { Null, Bool, Integer, Float, String, Sequence, Map };
  Kind kind = Kind::Null;
  // A scalar as written: a YAML scalar's text (empty for a value left out;
  // "~" or "null" for a plain null), a JSON string's contents, a number's
  // digits, "true" or "false".
  std::string text;
  double number = 0;     // Float only
  // YAML: nothing was written for this value (a key with nothing after the
  // colon), as opposed to a null spelled out ("~", "null", "!!null").
  bool omitted = false;
  uint32_t line = 0;     // from 1; 0 when unknown
  uint32_t column = 0;   // from 1; 0 when unknown
  uint32_t first = 0;    // Sequence and Map: children in ValueTree::children
  uint32_t count = 0;    // a map's children are key, value, key, value...
};

struct ValueTree {
  std::vector<TreeNode> nodes;
  std::vector<uint32_t> children;
  uint32_t root = 0;

  const TreeNode& node(uint32_t id) const { return nodes[id]; }
  std::span<const uint32_t> kids(const TreeNode& n) const {
    return std::span<const uint32_t>(children).subspan(n.first, n.count);
  }
};

// Bounds on what a document may hold once every alias is expanded.
inline constexpr uint32_t kMaxTreeDepth = 128;
inline constexpr uint64_t kMaxTreeNodes = 1u << 20;
// The bytes of scalar text that aliases add: a reader copies every text it
// takes, so a short document that names one long string many times would
// otherwise cost gigabytes to read.
inline constexpr uint64_t kMaxAliasBytes = 1u << 24;

// Builds a ValueTree from parser events in document order.
class TreeBuilder {
 public:
  // `expected_nodes`: a guess of the node count, reserved up front.
  explicit TreeBuilder(ValueTree* tree, size_t expected_nodes = 0);

  // Each stores the new node's id in `id` and returns false past a bound
  // (`error()` then says which); a collection's children are the nodes
  // added until its close().
  bool scalar(TreeNode node, uint32_t* id = nullptr);
  bool open(TreeNode::Kind kind, uint32_t line, uint32_t column, uint32_t* id = nullptr);
  bool close();
  // Names an already closed node again (a YAML alias).
  bool alias(uint32_t id);
  bool closed(uint32_t id) const { return id < closed_.size() && closed_[id]; }
  // Makes the one top node the root; false when there is none.
  bool finish();

  const std::string& error() const { return error_; }

 private:
  bool add_child(uint32_t id);

  struct Open {
    uint32_t id;
    std::vector<uint32_t> kids;
  };
  ValueTree* tree_;
  std::vector<Open> open_;
  std::vector<uint32_t> top_;
  // Per node: its height, and its size in values and in bytes of scalar
  // text with every alias expanded.
  std::vector<uint32_t> height_;
  std::vector<uint64_t> size_;
  std::vector<uint64_t> bytes_;
  uint64_t alias_bytes_ = 0;  // what the aliases so far add
  std::vector<bool> closed_;
  std::string error_;
};

// What a node is, as conversion messages name it: "null" ("unit value" in
// YAML), "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map".
std::string describe_node(const TreeNode& node, bool yaml);

// Strict JSON text into a tree, duplicates and key order kept. On failure
// returns false with `err` naming the problem and where it is.
bool parse_json_tree(std::string_view text, ValueTree* tree, std::string* err);

// A parsed JSON value into a tree; object members come in the value's own
// (ascending) key order. False past the depth bound.
bool json_to_tree(const Json& value, ValueTree* tree, std::string* err);

}  // namespace vrn
