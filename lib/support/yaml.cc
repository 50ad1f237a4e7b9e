#include "support/yaml.h"

#include <algorithm>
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_tag_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-#;/?:@&=+$_.~*'()!%").find(c) != std::string_view::npos;
}

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// yaml_flow_depth's scan: the parser's tokens, reduced to what decides
// whether a bracket opens a flow collection. Where the parser's choice
// hangs on more than the scan keeps (whether a line goes on with a scalar
// begun above it, say), the scan stops and keeps the depth it has seen.
class FlowDepthScan {
 public:
  FlowDepthScan(std::string_view text, size_t limit) : s_(text), limit_(limit) {}

  size_t run() {
    while (i_ < s_.size() && !stopped_ && deepest_ <= limit_) token();
    return deepest_;
  }

 private:
  // The length of the line break at `j`: "\n" or "\r\n" ("\r" alone is
  // text to the parser); 0 when there is none.
  size_t break_at(size_t j) const {
    if (j < s_.size() && s_[j] == '\n') return 1;
    if (j + 1 < s_.size() && s_[j] == '\r' && s_[j + 1] == '\n') return 2;
    return 0;
  }
  bool blank_or_break(size_t j) const { return j >= s_.size() || is_blank(s_[j]) || break_at(j) > 0; }
  bool doc_marker(size_t j) const {
    std::string_view three = s_.substr(j, 3);
    return (three == "---" || three == "...") && blank_or_break(j + 3);
  }
  size_t after_blanks(size_t j) const {
    while (j < s_.size() && is_blank(s_[j])) ++j;
    return j;
  }
  void skip_to_break() {
    while (i_ < s_.size() && !break_at(i_)) ++i_;
  }
  long column() const { return static_cast<long>(i_ - line_start_); }

  // `inside`: the line goes on with a token begun on an earlier one.
  void new_line(size_t start, bool inside) {
    line_start_ = start;
    block_line_ = !inside && depth_ == 0;
    top_ = -1;
    top_known_ = false;
    key_col_ = -1;
  }

  void token() {
    if (size_t br = break_at(i_)) {
      i_ += br;
      new_line(i_, false);
      return;
    }
    const char c = s_[i_];
    if (is_blank(c)) {
      ++i_;
      return;
    }
    const bool column0 = i_ == line_start_;
    if (c == '#' || (column0 && depth_ == 0 && c == '%')) {
      skip_to_break();
      return;
    }
    if (column0 && doc_marker(i_)) {
      i_ += 3;
      json_ = false;
      block_line_ = false;
      return;
    }
    const bool block = depth_ == 0 && block_line_;
    if (c == '[' || c == '{') {
      if (block && key_col_ < 0) key_col_ = column();
      ++i_;
      deepest_ = std::max(deepest_, ++depth_);
      json_ = false;
      return;
    }
    if (c == ']' || c == '}') {
      ++i_;
      if (depth_ > 0) --depth_;
      json_ = true;
      return;
    }
    if (c == ',') {
      ++i_;
      json_ = false;
      return;
    }
    const bool spaced = blank_or_break(i_ + 1);
    // A block entry or key indicator opens a block collection at its
    // column, a value indicator one at its key's (or its own).
    if ((c == '-' || c == '?') && spaced) {
      if (block) set_top(column());
      ++i_;
      json_ = false;
      return;
    }
    // In a flow collection a ":" right after a quoted scalar or a closing
    // bracket is a value indicator too ({"a":"b"}).
    if (c == ':' && (spaced || (depth_ > 0 && (json_ || is_one_of(s_[i_ + 1], ",]}"))))) {
      if (block) set_top(key_col_ >= 0 ? key_col_ : column());
      ++i_;
      json_ = false;
      return;
    }
    if (block && key_col_ < 0) key_col_ = column();
    json_ = c == '\'' || c == '"';
    if (c == '*' || c == '&') {
      ++i_;
      while (!blank_or_break(i_) && !is_one_of(s_[i_], "[]{},")) ++i_;
    } else if (c == '!') {
      ++i_;
      if (i_ < s_.size() && s_[i_] == '<') {
        while (i_ < s_.size() && s_[i_] != '>' && !break_at(i_)) ++i_;
        if (i_ < s_.size() && s_[i_] == '>') ++i_;
      } else {
        while (i_ < s_.size() && is_tag_char(s_[i_])) ++i_;
      }
    } else if (depth_ == 0 && (c == '|' || c == '>')) {
      block_scalar();
    } else if (json_) {
      quoted(c);
    } else if (depth_ > 0) {
      flow_plain();
    } else {
      block_plain();
    }
  }

  void set_top(long column) {
    top_ = column;
    top_known_ = true;
    key_col_ = -1;
  }

  void quoted(char quote) {
    ++i_;
    while (i_ < s_.size()) {
      if (size_t br = break_at(i_)) {
        i_ += br;
        new_line(i_, true);
      } else if (s_[i_] == quote) {
        ++i_;
        if (quote == '"' || i_ >= s_.size() || s_[i_] != '\'') return;  // '' is a quote inside
        ++i_;
      } else if (quote == '"' && s_[i_] == '\\') {
        ++i_;
        if (i_ < s_.size() && !break_at(i_)) ++i_;
      } else {
        ++i_;
      }
    }
  }

  // Ends before a flow indicator, a value indicator or a comment; goes on
  // over line breaks.
  void flow_plain() {
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (is_one_of(c, ",[]{}?") || (c == ':' && (blank_or_break(i_ + 1) || is_one_of(s_[i_ + 1], ",]}")))) return;
      if (size_t br = break_at(i_)) {
        i_ += br;
        new_line(i_, true);
        if (doc_marker(i_)) return;
        i_ = after_blanks(i_);
        if (i_ < s_.size() && s_[i_] == '#') return;
      } else if (is_blank(c)) {
        i_ = after_blanks(i_);
        if (i_ < s_.size() && s_[i_] == '#') return;
      } else {
        ++i_;
      }
    }
  }

  // Ends at a value indicator or a comment; goes on over the next lines
  // that are indented past the enclosing block collection.
  void block_plain() {
    const long top = top_;
    const bool known = top_known_ && block_line_;
    ++i_;
    while (true) {
      while (i_ < s_.size() && !break_at(i_)) {
        if (s_[i_] == ':' && blank_or_break(i_ + 1)) return;
        if (is_blank(s_[i_]) && i_ + 1 < s_.size() && s_[i_ + 1] == '#') return;
        ++i_;
      }
      if (i_ >= s_.size()) return;
      // The next line that is not blank: a comment or a document marker
      // ends the scalar, so does a line indented no further than the
      // collection; one indented further goes on with it, when the
      // collection's column is known and tabs leave no doubt.
      size_t start = i_ + break_at(i_);
      size_t text = after_blanks(start);
      while (text < s_.size() && break_at(text)) {
        start = text + break_at(text);
        text = after_blanks(start);
      }
      const long indent = static_cast<long>(text - start);
      if (text >= s_.size() || s_[text] == '#' || (text == start && doc_marker(start)) || indent <= top) {
        i_ = start;
        new_line(start, false);
        return;
      }
      if (!known || s_.substr(start, text - start).find('\t') != std::string_view::npos) {
        stopped_ = true;
        return;
      }
      i_ = text;
      new_line(start, true);
    }
  }

  // The lines after the indicator that are blank or indented at least as
  // far as the first of them that is not.
  void block_scalar() {
    const long top = top_;
    const bool known = top_known_ && block_line_;
    ++i_;
    while (i_ < s_.size() && is_one_of(s_[i_], "+-")) ++i_;
    if (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      stopped_ = true;  // an explicit indentation: not followed here
      return;
    }
    skip_to_break();
    long indent = -1;  // the text's, from its first line that is not blank
    long leading = 0;  // the most spaces on the blank lines before that one
    while (i_ < s_.size()) {
      const size_t start = i_ + break_at(i_);
      size_t text = start;
      while (text < s_.size() && s_[text] == ' ') ++text;
      const size_t rest = after_blanks(text);
      const long spaces = static_cast<long>(text - start);
      if (rest >= s_.size() || break_at(rest)) {
        // A blank line; a tab where the indentation is leaves it unsure
        // whether the text ends there.
        if (rest != text && (indent < 0 || spaces < indent)) {
          stopped_ = true;
          return;
        }
        if (indent < 0) leading = std::max(leading, spaces);
        i_ = rest;
        continue;
      }
      if (spaces <= top || (indent >= 0 && spaces < indent)) {
        i_ = start;
        new_line(start, false);
        return;
      }
      if (indent < 0) {
        if (!known || spaces < leading || rest != text) {
          stopped_ = true;
          return;
        }
        indent = spaces;
      }
      i_ = text;
      skip_to_break();
    }
  }

  std::string_view s_;
  size_t limit_;
  size_t i_ = 0;
  size_t depth_ = 0;
  size_t deepest_ = 0;
  bool stopped_ = false;
  bool json_ = false;  // the last token was a quoted scalar or a closing bracket
  size_t line_start_ = 0;
  bool block_line_ = true;  // the line began outside every flow collection and scalar
  // The column of the innermost block collection, as the line's tokens
  // tell it (-1 before they do), and the column of the key being read.
  long top_ = -1;
  bool top_known_ = false;
  long key_col_ = -1;
};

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

size_t yaml_flow_depth(std::string_view text, size_t limit) { return FlowDepthScan(text, limit).run(); }

bool parse_yaml_tree(std::string_view text, ValueTree* tree, std::string* err) {
  if (yaml_flow_depth(text, kMaxTreeDepth) > kMaxTreeDepth) {
    *err = "nested more than " + std::to_string(kMaxTreeDepth) + " levels deep";
    return false;
  }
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
