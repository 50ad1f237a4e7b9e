#include "support/yaml.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

namespace vrn {

namespace {

constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";
constexpr std::string_view kNullTag = "tag:yaml.org,2002:null";

bool all_of(std::string_view s, std::string_view chars) {
  return !s.empty() && s.find_first_not_of(chars) == std::string_view::npos;
}

bool is_core_int(std::string_view s) {
  if (s.starts_with("0o")) return all_of(s.substr(2), "01234567");
  if (s.starts_with("0x")) return all_of(s.substr(2), "0123456789abcdefABCDEF");
  if (s.starts_with('-') || s.starts_with('+')) s.remove_prefix(1);
  return all_of(s, "0123456789");
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?, infinities, NaN.
bool is_core_float(std::string_view s) {
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return true;
  if (s.starts_with('-') || s.starts_with('+')) s.remove_prefix(1);
  if (s == ".inf" || s == ".Inf" || s == ".INF") return true;
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == s.size()) return false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  return i == s.size();
}

bool is_null_word(std::string_view s) { return s == "~" || s == "null" || s == "Null" || s == "NULL"; }

double float_value(std::string_view s) {
  std::string t(s);
  bool negative = t.starts_with('-');
  if (t.starts_with('-') || t.starts_with('+')) t.erase(0, 1);
  if (t == ".inf" || t == ".Inf" || t == ".INF") return negative ? -HUGE_VAL : HUGE_VAL;
  if (t.starts_with(".n") || t.starts_with(".N")) return std::nan("");
  double v = std::strtod(t.c_str(), nullptr);
  return negative ? -v : v;
}

// The kind a plain scalar's text gives it.
TreeNode::Kind resolve_plain(std::string_view s) {
  if (s.empty() || is_null_word(s)) return TreeNode::Kind::Null;
  if (s == "true" || s == "True" || s == "TRUE" || s == "false" || s == "False" || s == "FALSE") {
    return TreeNode::Kind::Bool;
  }
  if (is_core_int(s)) return TreeNode::Kind::Integer;
  if (is_core_float(s)) return TreeNode::Kind::Float;
  return TreeNode::Kind::String;
}

struct Abort {};

class Handler : public YAML::EventHandler {
 public:
  Handler(std::string_view source, TreeBuilder* builder) : source_(source), b_(builder) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}

  // yaml-cpp reports a plain null word and a value left out alike, without
  // the text; the source at the mark tells them apart.
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    TreeNode n = at(mark);
    n.kind = TreeNode::Kind::Null;
    n.text = null_text_at(mark.pos);
    n.omitted = n.text.empty();
    add(std::move(n), anchor);
  }

  void OnAlias(const YAML::Mark&, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end() || !b_->closed(it->second)) {
      error_ = "an alias refers to a node that contains it";
      throw Abort{};
    }
    check(b_->alias(it->second));
  }

  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    TreeNode n = at(mark);
    n.text = value;
    if (tag == "!" || tag == kStrTag) {
      n.kind = TreeNode::Kind::String;
    } else if (tag == kNullTag) {
      n.kind = TreeNode::Kind::Null;
    } else if (tag == "?" || tag.starts_with("tag:yaml.org,2002:")) {
      n.kind = resolve_plain(value);
    } else {
      n.kind = TreeNode::Kind::String;  // a local tag: its text
    }
    if (n.kind == TreeNode::Kind::Float) n.number = float_value(value);
    add(std::move(n), anchor);
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    start(TreeNode::Kind::Sequence, mark, anchor);
  }
  void OnSequenceEnd() override { check(b_->close()); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    start(TreeNode::Kind::Map, mark, anchor);
  }
  void OnMapEnd() override { check(b_->close()); }

  const std::string& error() const { return error_; }

 private:
  static TreeNode at(const YAML::Mark& mark) {
    TreeNode n;
    n.line = static_cast<uint32_t>(mark.line + 1);
    n.column = static_cast<uint32_t>(mark.column + 1);
    return n;
  }

  std::string null_text_at(int pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= source_.size()) return {};
    std::string_view rest = source_.substr(static_cast<size_t>(pos));
    for (std::string_view word : {"~", "null", "Null", "NULL"}) {
      if (!rest.starts_with(word)) continue;
      std::string_view after = rest.substr(word.size());
      size_t gap = after.find_first_not_of(" \t");
      // A null word ends at a separator; one followed by ":" is the next
      // key, and the value before it was left out.
      if (gap != std::string_view::npos && after[gap] == ':') return {};
      if (after.empty() || std::string_view(" \t\r\n,]}#").find(after[0]) != std::string_view::npos) {
        return std::string(word);
      }
    }
    return {};
  }

  void add(TreeNode node, YAML::anchor_t anchor) {
    uint32_t id = 0;
    check(b_->scalar(std::move(node), &id));
    if (anchor) anchors_[anchor] = id;
  }

  void start(TreeNode::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
    uint32_t id = 0;
    check(b_->open(kind, static_cast<uint32_t>(mark.line + 1), static_cast<uint32_t>(mark.column + 1), &id));
    if (anchor) anchors_[anchor] = id;
  }

  void check(bool ok) {
    if (!ok) {
      error_ = b_->error();
      throw Abort{};
    }
  }

  std::string_view source_;
  TreeBuilder* b_;
  std::unordered_map<YAML::anchor_t, uint32_t> anchors_;
  std::string error_;
};

}  // namespace

bool parse_yaml_tree(std::string_view text, ValueTree* tree, std::string* err) {
  // About one node per 16 bytes of text in typical documents.
  TreeBuilder builder(tree, text.size() / 16);
  Handler handler(text, &builder);
  std::istringstream in{std::string(text)};
  try {
    YAML::Parser parser(in);
    if (parser.HandleNextDocument(handler) && parser.HandleNextDocument(handler)) {
      *err = "more than one YAML document";
      return false;
    }
  } catch (const Abort&) {
    *err = handler.error();
    return false;
  } catch (const YAML::Exception& e) {
    *err = e.msg + " at line " + std::to_string(e.mark.line + 1) + " column " + std::to_string(e.mark.column + 1);
    return false;
  }
  if (!builder.finish()) {
    // No document at all: one null, as if left out.
    TreeNode n;
    n.kind = TreeNode::Kind::Null;
    n.omitted = true;
    if (!builder.scalar(std::move(n)) || !builder.finish()) return false;
  }
  return true;
}

}  // namespace vrn
