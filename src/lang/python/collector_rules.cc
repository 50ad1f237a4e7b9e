// Decorator names, dynamic calls and noqa comments, for the collector.
#include "lang/python/collector_rules.h"

#include <algorithm>
#include <vector>

#include "support/unicode.h"

namespace vrn {

namespace {

constexpr std::string_view kKnownDecorators[] = {
    "final",        "wraps",         "cache",          "property",       "override",        "overload",
    "dataclass",    "lru_cache",     "classmethod",    "staticmethod",   "abstractmethod",  "total_ordering",
    "contextmanager", "cached_property", "abstractproperty", "asynccontextmanager",
};

constexpr std::string_view kDynamicCalls[] = {
    "eval", "exec", "vars", "locals", "getattr", "setattr", "hasattr", "delattr", "globals", "__import__",
    "import_module",
};

template <size_t N>
bool contains(const std::string_view (&table)[N], std::string_view name) {
  // Matching is exact and case-sensitive, with no prefix or dotted matching.
  return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

bool is_f401(std::string_view code) {
  return code.size() == 4 && (code[0] == 'F' || code[0] == 'f') && code.substr(1) == "401";
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A checker's code: letters, then digits (F401, E501, SIM102).
bool is_code(std::string_view word) {
  size_t i = 0;
  while (i < word.size() && is_ascii_letter(word[i])) ++i;
  // A word with no leading letters or no digits fails here: "E501" and "SIM102" pass, while "501",
  // "E" and "noqa" do not.
  if (i == 0 || i == word.size()) return false;
  while (i < word.size() && is_ascii_digit(word[i])) ++i;
  return i == word.size();
}

bool is_code_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string decorator_name(const py::Tree& tree, py::NodeId expr) {
  using py::NodeKind;
  // Attribute names from the outside in; the innermost part gives the head.
  std::vector<std::string_view> attrs;
  std::string_view head;
  py::NodeId id = expr;
  // Each call or attribute is followed through its child a. For "a.b()" that is call, then
  // attribute b, then name a, so attrs holds b, head is a, and the result is "a.b".
  while (id) {
    const py::Node& n = tree[id];
    if (n.kind == NodeKind::kCall) {
      id = n.a;
    } else if (n.kind == NodeKind::kAttribute) {
      attrs.push_back(tree.name(id));
      id = n.a;
    } else {
      if (n.kind == NodeKind::kName) head = tree.name(id);
      break;
    }
  }
  // The head stays empty when the innermost part is not a name, so the text starts with a dot.
  std::string out(head);
  for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
    out.push_back('.');
    out.append(*it);
  }
  return out;
}

bool is_known_decorator(std::string_view name) {
  // For "functools.lru_cache" the last part is "lru_cache". A trailing dot leaves an empty last
  // part, which is in no table.
  size_t dot = name.rfind('.');
  std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
  return !name.empty() && contains(kKnownDecorators, last);
}

bool is_dynamic_call(std::string_view callee) { return contains(kDynamicCalls, callee); }

bool has_noqa_reexport(std::string_view text, uint32_t offset) {
  // Clamping lets an offset past the end still select the last line.
  size_t at = std::min<size_t>(offset, text.size());
  // Searching back from at - 1 means an offset that sits on a newline belongs to the line that
  // newline ends, not to the next one.
  size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  size_t end = text.find('\n', at);
  // When no newline follows, the length is npos, which takes the rest of the text.
  std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
  size_t hash = line.find('#');
  if (hash == std::string_view::npos) return false;
  std::string_view comment = trim_unicode(line.substr(hash + 1));
  // Only these two exact spellings count; "Noqa" does not.
  if (!comment.starts_with("noqa") && !comment.starts_with("NOQA")) return false;
  // The comment's end is trimmed already.
  std::string_view rest = trim_unicode(comment.substr(4));
  // With no colon after the marker, as in "# noqa" or "# noqa unused", the comment covers every
  // code, F401 included.
  if (rest.empty() || rest.front() != ':') return true;
  rest.remove_prefix(1);
  // Codes are separated by commas or spaces; the list ends at the first word
  // that is no code, where a reason or another comment often follows.
  size_t i = 0;
  while (true) {
    while (i < rest.size() && is_code_separator(rest[i])) ++i;
    // The list ran out without F401, so "# noqa:" with nothing after it also gives false.
    if (i == rest.size()) return false;
    size_t word_end = i;
    while (word_end < rest.size() && !is_code_separator(rest[word_end])) ++word_end;
    std::string_view word = rest.substr(i, word_end - i);
    // For "# noqa: E501 because F401" the scan stops at "because", so the F401 after it is not
    // counted.
    if (!is_code(word)) return false;
    // F401 is taken with either case of its letter ("f401"), so "# noqa: E501, F401" is true at
    // the second word.
    if (is_f401(word)) return true;
    i = word_end;
  }
}

}  // namespace vrn
