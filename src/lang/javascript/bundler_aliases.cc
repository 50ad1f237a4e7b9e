/*
 * Finds path aliases in bundler configuration text. The comments are stripped first. Each "alias"
 * that is followed by ':' or '=' and then a '{' or '[' block is split at its top-level commas.
 * Each piece is read as an object entry (key: 'value') or an array entry (find/replacement), and
 * its value is cleaned. Every kept pair becomes two PathAlias records whose target is joined below
 * the directory, and svelte and wxt configuration names add fixed aliases. A separate path,
 * config_program_value, reads one key's `false` or quoted string from program-style configuration
 * files.
 */
#include "lang/javascript/bundler_aliases.h"

#include <array>

#include "lang/javascript/strip_js_comments.h"
#include "support/path.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// Bytes that all alias blocks of one file may scan together. Real
// configuration files stay far below; it keeps a crafted file with
// millions of unclosed `alias: {` from costing quadratic time.
constexpr size_t kBlockScanBudget = 64u * 1024 * 1024;

// config_program_value only reads files whose last extension is one of these; any other file gives
// unset.
constexpr std::array<std::string_view, 8> kConfigProgramExtensions = {"ts",  "js",  "tsx", "mts",
                                                                      "cts", "jsx", "mjs", "cjs"};

bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_byte(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '$'; }

bool is_opener(char c) { return c == '(' || c == '[' || c == '{'; }
bool is_closer(char c) { return c == ')' || c == ']' || c == '}'; }

// The index of the quote that closes the literal opening at `pos`, or the
// end of the text when it is never closed.
size_t closing_quote(std::string_view text, size_t pos) {
  // A backslash skips the byte after it, so escaped quotes do not close the literal. For `'a\'b'`
  // at 0: the backslash at 2 jumps to 4, and the quote at 5 is returned.
  const char quote = text[pos];
  size_t i = pos + 1;
  while (i < text.size()) {
    if (text[i] == '\\') {
      i += 2;
      continue;
    }
    if (text[i] == quote) return i;
    ++i;
  }
  return text.size();
}

// The position just past the closing quote, or the text's end for an unclosed literal.
size_t skip_literal(std::string_view text, size_t pos) {
  size_t close = closing_quote(text, pos);
  return close < text.size() ? close + 1 : text.size();
}

size_t skip_white_space(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    size_t next = pos;
    // Whole UTF-8 code points are decoded, so Unicode spaces are skipped as well as ASCII ones.
    if (!is_unicode_space(decode_utf8(text, &next))) break;
    pos = next;
  }
  return pos;
}

size_t skip_ascii_space(std::string_view text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  return pos;
}

// An identifier that may stand unquoted as an alias key: an ASCII letter,
// '_' or '$', then those, digits or '-'.
bool is_alias_identifier(std::string_view text) {
  if (text.empty() || !(is_ascii_alpha(text[0]) || text[0] == '_' || text[0] == '$')) return false;
  for (char c : text) {
    if (!is_word_byte(c) && c != '-') return false;
  }
  return true;
}

// The directory joined with a relative text; a leading '/' left in the text
// does not make it escape the directory.
fs::path join_below(const fs::path& dir, std::string_view relative) {
  while (relative.starts_with('/')) relative.remove_prefix(1);
  // Leading slashes were stripped above, so an absolute-looking alias value still lands under
  // `dir`.
  return normalize_path(dir / relative);
}

// Walks the bytes of a text outside its string literals, counting brackets:
// '(', '[' and '{' raise the depth, ')', ']' and '}' lower it.
class BracketWalk {
 public:
  // Literals are skipped whole, so brackets inside strings never change the depth. The depth
  // reported is the one before the byte: an opener reports its outer depth and a closer its inner
  // one. The depth can go below zero when closers outnumber openers.
  BracketWalk(std::string_view text, size_t pos) : text_(text), pos_(pos) {}
  // The next byte outside literals, its position and the depth before it.
  bool next(size_t* pos, char* c, int* depth) {
    while (pos_ < text_.size() && is_quote(text_[pos_])) pos_ = skip_literal(text_, pos_);
    if (pos_ >= text_.size()) return false;
    *pos = pos_;
    *c = text_[pos_++];
    *depth = depth_;
    if (is_opener(*c)) ++depth_;
    if (is_closer(*c)) --depth_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_;
  int depth_ = 0;
};

// The end of the bracketed block that opens at `open`: after the closing
// bracket met at depth 1, else the end of the text.
size_t block_end(std::string_view text, size_t open) {
  // The walk starts on the opener itself, reported at depth 0, so its closer is reported at depth
  // 1. For "{a:[1]}" at 0, '[' is at depth 1, ']' at 2 and '}' at 1, so the result is 7. The
  // closer's type is not checked against the opener's.
  BracketWalk walk(text, open);
  size_t i;
  char c;
  int depth;
  while (walk.next(&i, &c, &depth)) {
    if (is_closer(c) && depth == 1) return i + 1;
  }
  return text.size();
}

// Leading '/' then leading "./" removed; none when that leaves nothing or
// the value climbs out with "..".
std::optional<std::string_view> clean_alias_value(std::string_view value) {
  while (value.starts_with('/')) value.remove_prefix(1);
  while (value.starts_with("./")) value.remove_prefix(2);
  // Slashes are stripped before "./", so "/./src" gives "src". Any ".." anywhere rejects the
  // value.
  if (value.empty() || value.find("..") != std::string_view::npos) return std::nullopt;
  return value;
}

// string_literals leaves out template literals that contain "${", so those never become keys or
// values.
std::optional<std::string_view> first_literal(std::string_view text) {
  std::vector<std::string_view> literals = string_literals(text);
  if (literals.empty()) return std::nullopt;
  return literals.front();
}

std::optional<std::string_view> last_literal(std::string_view text) {
  std::vector<std::string_view> literals = string_literals(text);
  if (literals.empty()) return std::nullopt;
  return literals.back();
}

// The text after the first occurrence of `word`, or none.
std::optional<std::string_view> after_word(std::string_view text, std::string_view word) {
  size_t at = text.find(word);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + word.size());
}

using AliasPair = std::pair<std::string_view, std::string_view>;  // (key, raw value)

// The key is the first literal before the first colon, or else a bare identifier. The value is the
// last literal after that colon. `'@': path.resolve(__dirname, 'src')` gives ("@", "src").
std::optional<AliasPair> object_entry(std::string_view piece) {
  size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view before = piece.substr(0, colon);
  std::optional<std::string_view> key = first_literal(before);
  if (!key) {
    std::string_view bare = trim_unicode(before);
    if (!is_alias_identifier(bare)) return std::nullopt;
    key = bare;
  }
  std::optional<std::string_view> value = last_literal(piece.substr(colon + 1));
  if (!value) return std::nullopt;
  return AliasPair{*key, *value};
}

// This reads pieces such as `{ find: '@', replacement: '/src' }`. The key is the first literal
// after the first "find", and the value is the last literal after the first "replacement".
std::optional<AliasPair> array_entry(std::string_view piece) {
  std::optional<std::string_view> find = after_word(piece, "find");
  std::optional<std::string_view> replacement = after_word(piece, "replacement");
  if (!find || !replacement) return std::nullopt;
  std::optional<std::string_view> key = first_literal(*find);
  std::optional<std::string_view> value = last_literal(*replacement);
  if (!key || !value) return std::nullopt;
  return AliasPair{*key, *value};
}

// The (key, cleaned value) pairs of every alias table in the text.
std::vector<AliasPair> alias_pairs(std::string_view t) {
  std::vector<AliasPair> pairs;
  size_t budget = kBlockScanBudget;
  size_t search = 0;
  while (true) {
    // The search resumes just past each "alias". Words such as "aliases" are passed over because
    // ':' or '=' does not follow them. An alias block nested inside another is found and scanned
    // again.
    size_t at = t.find("alias", search);
    if (at == std::string_view::npos) break;
    search = at + 5;
    size_t pos = skip_white_space(t, search);
    if (pos >= t.size() || (t[pos] != ':' && t[pos] != '=')) continue;
    pos = skip_white_space(t, pos + 1);
    if (pos >= t.size() || (t[pos] != '{' && t[pos] != '[')) continue;
    const char open = t[pos];
    const char close = open == '{' ? '}' : ']';
    size_t end = block_end(t, pos);
    // Each block's length is charged to one budget for the whole text. The first block that would
    // overrun the budget ends all scanning, and pairs found before it are kept.
    if (end - pos > budget) break;
    budget -= end - pos;
    // An unclosed block runs to the text's end, so the closer may be absent. Every leading opener
    // and trailing closer of the block's kind is peeled off.
    std::string_view block = t.substr(pos, end - pos);
    while (!block.empty() && block.front() == open) block.remove_prefix(1);
    while (!block.empty() && block.back() == close) block.remove_suffix(1);
    for (std::string_view piece : split_top_level(block)) {
      std::optional<AliasPair> pair = open == '{' ? object_entry(piece) : array_entry(piece);
      if (!pair) continue;
      if (std::optional<std::string_view> value = clean_alias_value(pair->second)) {
        pairs.emplace_back(pair->first, *value);
      }
    }
  }
  return pairs;
}

// The quoted value after the first "lib:" of a svelte configuration, or
// src/lib. The key is a whole word: "mylib:" is another setting.
std::string_view svelte_lib_dir(std::string_view t) {
  constexpr std::string_view kDefault = "src/lib";
  size_t at = t.find("lib:");
  while (at != std::string_view::npos && at > 0 && is_word_byte(t[at - 1])) at = t.find("lib:", at + 4);
  if (at == std::string_view::npos) return kDefault;
  size_t pos = skip_white_space(t, at + 4);
  if (pos >= t.size() || (t[pos] != '\'' && t[pos] != '"')) return kDefault;
  // Only ' or " is accepted, and the value runs to the next equal quote with no escape handling.
  // `lib: 'app/lib'` gives "app/lib".
  size_t close = t.find(t[pos], pos + 1);
  if (close == std::string_view::npos) close = t.size();
  std::string_view value = t.substr(pos + 1, close - pos - 1);
  if (value.empty() || value.find("..") != std::string_view::npos) return kDefault;
  return value;
}

}  // namespace

// Content between matching quotes is kept. An unclosed literal runs to the end of the text.
std::vector<std::string_view> string_literals(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    if (!is_quote(text[i])) {
      ++i;
      continue;
    }
    size_t close = closing_quote(text, i);
    std::string_view content = text.substr(i + 1, close - (i + 1));
    if (content.find("${") == std::string_view::npos) out.push_back(content);
    i = close < text.size() ? close + 1 : text.size();
  }
  return out;
}

// Commas split the text only at depth 0 outside literals. The last piece is always pushed, so an
// empty text gives one empty piece. A trailing comma gives an empty final piece, which
// object_entry rejects for lacking a colon.
std::vector<std::string_view> split_top_level(std::string_view text) {
  std::vector<std::string_view> out;
  BracketWalk walk(text, 0);
  size_t start = 0;
  size_t i;
  char c;
  int depth;
  while (walk.next(&i, &c, &depth)) {
    if (c == ',' && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// Literals are skipped, so a quoted key such as "srcDir" is never matched. The key must stand as a
// whole word and be followed by ':'. The result is the position after the colon and its spaces,
// which may equal text.size().
std::optional<size_t> find_config_key(std::string_view text, std::string_view key) {
  if (text.empty() || key.empty()) return std::nullopt;
  size_t i = 0;
  while (i < text.size()) {
    if (is_quote(text[i])) {
      i = skip_literal(text, i);
      continue;
    }
    if (text.substr(i).starts_with(key) && (i == 0 || !is_word_byte(text[i - 1])) &&
        (i + key.size() >= text.size() || !is_word_byte(text[i + key.size()]))) {
      size_t pos = skip_ascii_space(text, i + key.size());
      if (pos < text.size() && text[pos] == ':') return skip_ascii_space(text, pos + 1);
    }
    ++i;
  }
  return std::nullopt;
}

// The value must open with ' or ". It runs to the next equal quote without escapes, and slashes
// are trimmed from both ends. "/src/" gives "src", while an empty value or one holding ".." gives
// none.
std::optional<std::string> config_string_value(std::string_view text, std::string_view key) {
  std::optional<size_t> pos = find_config_key(text, key);
  if (!pos || *pos >= text.size()) return std::nullopt;
  const char quote = text[*pos];
  if (quote != '\'' && quote != '"') return std::nullopt;
  size_t close = text.find(quote, *pos + 1);
  if (close == std::string_view::npos) close = text.size();
  std::string_view value = text.substr(*pos + 1, close - *pos - 1);
  while (value.starts_with('/')) value.remove_prefix(1);
  while (value.ends_with('/')) value.remove_suffix(1);
  if (value.empty() || value.find("..") != std::string_view::npos) return std::nullopt;
  return std::string(value);
}

// Trailing slashes are dropped, so "@/" and "@" both give the key "@". Two records follow: "@/"
// marked true, then "@" marked false. A key made only of slashes adds nothing.
void push_alias_pair(std::vector<PathAlias>* records, const fs::path& dir, std::string_view key,
                     const fs::path& target) {
  while (key.ends_with('/')) key.remove_suffix(1);
  if (key.empty()) return;
  std::string prefix_key(key);
  prefix_key += '/';
  records->push_back(PathAlias{dir, std::move(prefix_key), {target}, true});
  records->push_back(PathAlias{dir, std::string(key), {target}, false});
}

std::vector<PathAlias> scan_bundler_aliases(const fs::path& dir, std::string_view file_name, std::string_view text) {
  const std::string t = strip_js_comments(text);
  std::vector<PathAlias> records;
  // Records from alias tables come first, then the svelte "$lib" record, then the wxt records.
  for (const auto& [key, value] : alias_pairs(t)) push_alias_pair(&records, dir, key, join_below(dir, value));
  if (file_name.size() > 12 && file_name.starts_with("svelte.config")) {
    push_alias_pair(&records, dir, "$lib", join_below(dir, svelte_lib_dir(t)));
  }
  if (file_name.starts_with("wxt.config")) {
    std::optional<std::string> src_dir = config_string_value(t, "srcDir");
    fs::path src = src_dir ? join_below(dir, *src_dir) : dir;
    // "@" and "~" point at srcDir when it is set (else at `dir`), while "@@" and "~~" always point
    // at `dir`.
    push_alias_pair(&records, dir, "@", src);
    push_alias_pair(&records, dir, "~", src);
    push_alias_pair(&records, dir, "@@", dir);
    push_alias_pair(&records, dir, "~~", dir);
  }
  return records;
}

ConfigValue config_program_value(std::string_view file_name, std::string_view text, std::string_view key) {
  size_t dot = file_name.rfind('.');
  // With no dot, the whole file name is compared against the extensions.
  std::string_view extension = dot == std::string_view::npos ? file_name : file_name.substr(dot + 1);
  bool program = false;
  for (std::string_view ext : kConfigProgramExtensions) program = program || extension == ext;
  if (!program) return ConfigValue::unset();
  const std::string t = strip_js_comments(text);
  if (std::optional<size_t> pos = find_config_key(t, key)) {
    std::string_view rest = std::string_view(t).substr(*pos);
    // A bare `false` as a whole word (`srcDir: false,`) wins over any string lookup. `falsey`
    // fails the word check and falls through to config_string_value.
    if (rest.starts_with("false") && (rest.size() == 5 || !is_word_byte(rest[5]))) return ConfigValue::literal_false();
  }
  if (std::optional<std::string> value = config_string_value(t, key)) return ConfigValue::of(std::move(*value));
  return ConfigValue::unset();
}

}  // namespace vrn
