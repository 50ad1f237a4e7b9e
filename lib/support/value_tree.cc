/*
 * Builds a flat ValueTree from parser events and feeds it JSON. TreeBuilder keeps a stack of open
 * collections, each gathering child ids; scalar, alias and close attach a node to the innermost
 * open one, or to the top list when none is open. Per node it tracks height, expanded value count
 * and expanded text bytes, and checks the bounds as each child is attached. JSON text arrives
 * through SAX callbacks, a parsed Json value through a recursive walk.
 */
#include "support/value_tree.h"

#include <algorithm>

#include "support/value_text.h"

namespace vrn {

TreeBuilder::TreeBuilder(ValueTree* tree, size_t expected_nodes) : tree_(tree) {
  tree_->nodes.clear();
  tree_->children.clear();
  tree_->root = 0;
  // A guess from the text's size may be far off; never reserve much.
  expected_nodes = std::min<size_t>(expected_nodes, 1u << 14);
  tree_->nodes.reserve(expected_nodes);
  tree_->children.reserve(expected_nodes);
  height_.reserve(expected_nodes);
  size_.reserve(expected_nodes);
  bytes_.reserve(expected_nodes);
  closed_.reserve(expected_nodes);
}

bool TreeBuilder::add_child(uint32_t id) {
  // The depth a node reaches is the collections open around it plus its
  // own height; an alias of a deep node counts its whole height again.
  if (open_.size() + height_[id] > kMaxTreeDepth) {
    error_ = "nested more than " + std::to_string(kMaxTreeDepth) + " levels deep";
    return false;
  }
  if (open_.empty()) {
    top_.push_back(id);
  } else {
    open_.back().kids.push_back(id);
    uint64_t& total = size_[open_.back().id];
    // Saturating at the bound plus one keeps a count that has passed the bound comparing above it,
    // without growing further or wrapping.
    total = std::min(total + size_[id], kMaxTreeNodes + 1);
    uint64_t& bytes = bytes_[open_.back().id];
    bytes = std::min(bytes + bytes_[id], kMaxAliasBytes + 1);
  }
  return true;
}

bool TreeBuilder::scalar(TreeNode node, uint32_t* id) {
  uint32_t n = static_cast<uint32_t>(tree_->nodes.size());
  // A scalar counts as one value plus its text's bytes, and it is closed at once, so it can be
  // aliased straight away.
  bytes_.push_back(node.text.size());
  tree_->nodes.push_back(std::move(node));
  height_.push_back(1);
  size_.push_back(1);
  closed_.push_back(true);
  if (id) *id = n;
  return add_child(n);
}

bool TreeBuilder::open(TreeNode::Kind kind, uint32_t line, uint32_t column, uint32_t* id) {
  // Only the frames already open are counted here, since the new collection's height is unknown
  // until close() attaches it and checks the full height.
  if (open_.size() + 1 > kMaxTreeDepth) {
    error_ = "nested more than " + std::to_string(kMaxTreeDepth) + " levels deep";
    return false;
  }
  uint32_t n = static_cast<uint32_t>(tree_->nodes.size());
  TreeNode node;
  node.kind = kind;
  node.line = line;
  node.column = column;
  tree_->nodes.push_back(std::move(node));
  height_.push_back(1);
  size_.push_back(1);
  bytes_.push_back(0);
  closed_.push_back(false);
  if (id) *id = n;
  open_.push_back({n, {}});
  return true;
}

bool TreeBuilder::close() {
  Open done = std::move(open_.back());
  open_.pop_back();
  uint32_t height = 0;
  for (uint32_t kid : done.kids) height = std::max(height, height_[kid]);
  height_[done.id] = height + 1;
  TreeNode& node = tree_->nodes[done.id];
  // Children are copied out only at close, after every nested collection has written its own, so
  // each collection's ids sit together in `children` at [first, first + count); an empty
  // collection gets count 0 and height 1.
  node.first = static_cast<uint32_t>(tree_->children.size());
  node.count = static_cast<uint32_t>(done.kids.size());
  tree_->children.insert(tree_->children.end(), done.kids.begin(), done.kids.end());
  closed_[done.id] = true;
  // Only this collection's own total is checked here; after an alias, alias() checks the parent's
  // total immediately.
  if (size_[done.id] > kMaxTreeNodes) {
    error_ = "more than " + std::to_string(kMaxTreeNodes) + " values once aliases are expanded";
    return false;
  }
  return add_child(done.id);
}

bool TreeBuilder::alias(uint32_t id) {
  // Refused before the reader could copy anything: the aliased node is
  // closed, so its expanded size is known.
  alias_bytes_ = std::min(alias_bytes_ + bytes_[id], kMaxAliasBytes + 1);
  if (alias_bytes_ > kMaxAliasBytes) {
    error_ = "aliases expand to more than " + std::to_string(kMaxAliasBytes) + " bytes";
    return false;
  }
  // The same id is pushed again, so one node appears among several collections' children without
  // being copied.
  if (!add_child(id)) return false;
  if (!open_.empty() && size_[open_.back().id] > kMaxTreeNodes) {
    error_ = "more than " + std::to_string(kMaxTreeNodes) + " values once aliases are expanded";
    return false;
  }
  return true;
}

bool TreeBuilder::finish() {
  if (top_.empty()) return false;
  tree_->root = top_.front();
  return true;
}

std::string describe_node(const TreeNode& node, bool yaml) {
  switch (node.kind) {
    case TreeNode::Kind::Null:
      return yaml ? "unit value" : "null";
    case TreeNode::Kind::Bool:
      return "boolean `" + node.text + "`";
    case TreeNode::Kind::Integer:
      // Integer text is kept as written and so is clipped; a float shows its parsed number, not
      // its text.
      return "integer `" + clip_value(node.text) + "`";
    case TreeNode::Kind::Float:
      return "floating point `" + float_text(node.number) + "`";
    case TreeNode::Kind::String:
      return "string " + debug_quoted(node.text);
    case TreeNode::Kind::Sequence:
      return "sequence";
    case TreeNode::Kind::Map:
      return "map";
  }
  return "unknown value";
}

namespace {

// nlohmann's SAX events into a TreeBuilder. Object keys arrive as scalar
// nodes before their values, so duplicates survive.
class JsonTreeSax : public nlohmann::json_sax<Json> {
 public:
  explicit JsonTreeSax(TreeBuilder* builder) : b_(builder) {}

  bool null() override { return leaf(TreeNode::Kind::Null, "null"); }
  bool boolean(bool v) override { return leaf(TreeNode::Kind::Bool, v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return leaf(TreeNode::Kind::Integer, std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return leaf(TreeNode::Kind::Integer, std::to_string(v)); }
  // The float's literal text from the parser is kept alongside its value.
  bool number_float(number_float_t v, const string_t& s) override {
    TreeNode n;
    n.kind = TreeNode::Kind::Float;
    n.text = s;
    n.number = v;
    return b_->scalar(std::move(n));
  }
  bool string(string_t& v) override { return leaf(TreeNode::Kind::String, std::move(v)); }
  bool binary(binary_t&) override { return false; }
  // SAX events carry no positions, so JSON nodes keep line and column 0, meaning unknown.
  bool start_object(std::size_t) override { return b_->open(TreeNode::Kind::Map, 0, 0); }
  bool key(string_t& v) override { return leaf(TreeNode::Kind::String, std::move(v)); }
  bool end_object() override { return b_->close(); }
  bool start_array(std::size_t) override { return b_->open(TreeNode::Kind::Sequence, 0, 0); }
  bool end_array() override { return b_->close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    parse_error_ = json_error_text(ex.what());
    return false;
  }

  const std::string& parse_error_text() const { return parse_error_; }

 private:
  bool leaf(TreeNode::Kind kind, std::string text) {
    TreeNode n;
    n.kind = kind;
    n.text = std::move(text);
    return b_->scalar(std::move(n));
  }

  TreeBuilder* b_;
  std::string parse_error_;
};

bool add_json(const Json& value, TreeBuilder* b) {
  TreeNode n;
  switch (value.type()) {
    case Json::value_t::object:
      if (!b->open(TreeNode::Kind::Map, 0, 0)) return false;
      // Each member becomes a String key scalar followed by its value, giving the key, value
      // layout of a map's children.
      for (const auto& [key, member] : value.items()) {
        TreeNode k;
        k.kind = TreeNode::Kind::String;
        k.text = key;
        if (!b->scalar(std::move(k)) || !add_json(member, b)) return false;
      }
      return b->close();
    case Json::value_t::array:
      if (!b->open(TreeNode::Kind::Sequence, 0, 0)) return false;
      for (const Json& item : value) {
        if (!add_json(item, b)) return false;
      }
      return b->close();
    case Json::value_t::null:
      n.kind = TreeNode::Kind::Null;
      n.text = "null";
      break;
    case Json::value_t::boolean:
      n.kind = TreeNode::Kind::Bool;
      n.text = value.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_unsigned:
      n.kind = TreeNode::Kind::Integer;
      n.text = std::to_string(value.get<uint64_t>());
      break;
    case Json::value_t::number_integer:
      n.kind = TreeNode::Kind::Integer;
      n.text = std::to_string(value.get<int64_t>());
      break;
    case Json::value_t::number_float:
      n.kind = TreeNode::Kind::Float;
      n.number = value.get<double>();
      n.text = float_text(n.number);
      break;
    case Json::value_t::string:
      n.kind = TreeNode::Kind::String;
      n.text = value.get<std::string>();
      break;
    default:
      n.kind = TreeNode::Kind::Null;
      break;
  }
  return b->scalar(std::move(n));
}

}  // namespace

bool parse_json_tree(std::string_view text, ValueTree* tree, std::string* err) {
  // With the constructor's cap, a 1,000,000-byte text guesses 62,500 nodes but reserves 16,384.
  TreeBuilder builder(tree, text.size() / 16);
  JsonTreeSax sax(&builder);
  // The final `true` makes the parse strict, so input left over after the one value is an error.
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
  if (!ok || !builder.finish()) {
    *err = !sax.parse_error_text().empty() ? sax.parse_error_text() : builder.error();
    if (err->empty()) *err = "no JSON value";
    return false;
  }
  return true;
}

bool json_to_tree(const Json& value, ValueTree* tree, std::string* err) {
  // The recursion below is bounded: the builder refuses to open a
  // collection past kMaxTreeDepth.
  TreeBuilder builder(tree);
  if (!add_json(value, &builder) || !builder.finish()) {
    *err = builder.error();
    return false;
  }
  return true;
}

}  // namespace vrn
