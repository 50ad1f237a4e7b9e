#include "lang/sfc/split_sfc.h"

#include <algorithm>
#include <cstring>

#include "lang/sfc/markup.h"
#include "lang/sfc/style_bindings.h"
#include "support/utf8.h"

namespace vrn {

namespace {

using markup::is_space;

// Spaces over text[from, to), line breaks kept, so that positions in the
// kept script stay those of the file.
void blank(std::string* text, uint32_t from, uint32_t to) {
  to = std::min<uint32_t>(to, static_cast<uint32_t>(text->size()));
  char* data = text->data();
  // An unconditional store, so that the loop is vectorised.
  for (uint32_t i = from; i < to; ++i) {
    char c = data[i];
    data[i] = c == '\r' || c == '\n' ? c : ' ';
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view slice(std::string_view text, ByteRange r) { return text.substr(r.first, r.second - r.first); }

// The text without every occurrence of `what`.
std::string without(std::string_view text, std::string_view what) {
  std::string out;
  for (size_t at = 0;;) {
    size_t hit = text.find(what, at);
    out.append(text.substr(at, hit == std::string_view::npos ? std::string_view::npos : hit - at));
    if (hit == std::string_view::npos) return out;
    at = hit + what.size();
  }
}

// A script element whose only attribute is src="v" (or src='v').
std::optional<std::string_view> only_src(std::string_view attributes) {
  std::optional<std::string_view> src = attribute_value(attributes, "src");
  if (!src) return std::nullopt;
  std::string rest(trim(attributes));
  for (char q : {'"', '\''}) {
    std::string written = "src=";
    written.append(1, q).append(*src).append(1, q);
    rest = without(rest, written);
  }
  if (!rest.empty()) return std::nullopt;
  return src;
}

// Where, in an open tag's attribute text, the value of the first attribute
// `name` that opens with one of `openers` starts (at that opener); npos when
// there is none. The name stands at the start or after white space, and '='
// follows it, white space allowed around.
size_t value_opening(std::string_view attributes, std::string_view name, std::string_view openers) {
  if (name.empty()) return std::string_view::npos;
  for (size_t at = attributes.find(name); at != std::string_view::npos; at = attributes.find(name, at + 1)) {
    if (at > 0 && !is_space(attributes[at - 1])) continue;
    size_t i = at + name.size();
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i >= attributes.size() || attributes[i] != '=') continue;
    ++i;
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i >= attributes.size() || openers.find(attributes[i]) == std::string_view::npos) continue;
    return i;
  }
  return std::string_view::npos;
}

// Svelte's module script: «context="module"», or a `module` attribute.
bool is_svelte_module_script(std::string_view attributes) {
  if (attribute_value(attributes, "context") == "module") return true;
  for (size_t at = attributes.find("module"); at != std::string_view::npos; at = attributes.find("module", at + 1)) {
    const size_t after = at + 6;
    if ((at == 0 || is_space(attributes[at - 1])) && (after == attributes.size() || is_space(attributes[after])))
      return true;
  }
  return false;
}

// The type parameters of a Svelte instance script («generics="T extends
// U"»), which name the script's types from its open tag.
std::optional<ByteRange> svelte_generics(std::string_view text, ByteRange attributes) {
  std::string_view attrs = slice(text, attributes);
  if (is_svelte_module_script(attrs)) return std::nullopt;
  std::optional<std::string_view> value = attribute_value(attrs, "generics");
  if (!value) return std::nullopt;
  const uint32_t start = static_cast<uint32_t>(value->data() - text.data());
  return ByteRange{start, start + static_cast<uint32_t>(value->size())};
}

// The inside of the braces of Astro's «define:vars={{ a, b }}», which hands
// the front matter's values to a style or script.
std::optional<ByteRange> astro_define_vars(std::string_view text, ByteRange attributes) {
  size_t open = value_opening(slice(text, attributes), "define:vars", "{");
  if (open == std::string_view::npos) return std::nullopt;
  const uint32_t inside = attributes.first + static_cast<uint32_t>(open) + 1;
  std::optional<uint32_t> close = markup::closing_brace(text, inside, attributes.second);
  return ByteRange{inside, close.value_or(attributes.second)};
}

// Whether text[at, ...) starts with `needle` (lower-case ASCII), ignoring
// ASCII case.
bool starts_ignoring_case(std::string_view text, uint32_t at, std::string_view needle) {
  if (needle.size() > text.size() - at) return false;
  for (size_t k = 0; k < needle.size(); ++k)
    if (markup::ascii_lower(text[at + k]) != needle[k]) return false;
  return true;
}

// find_block from the occurrence of "<tag" at `at` (the text's size when
// there is none), `next_open(p)` giving the next occurrence at or after p.
template <typename NextOpen>
std::optional<SfcBlock> find_block_at(std::string_view text, uint32_t at, std::string_view tag, NextOpen next_open) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  const uint32_t after_open = static_cast<uint32_t>(tag.size()) + 1;
  std::string close = "</" + std::string(tag);
  for (;; at = next_open(at + 1)) {
    if (at >= size) return std::nullopt;
    uint32_t after_name = at + after_open;
    if (after_name >= size) return std::nullopt;
    char next = text[after_name];
    if (!is_space(next) && next != '/' && next != '>') continue;

    std::optional<uint32_t> gt = markup::tag_end(text, after_name, size);
    if (!gt) return std::nullopt;
    SfcBlock block;
    block.start = at;
    if (text[*gt - 1] == '/' && *gt - 1 >= after_name) {
      block.attributes = {after_name, *gt - 1};
      block.content = {*gt + 1, *gt + 1};
      block.end = *gt + 1;
      return block;
    }
    block.attributes = {after_name, *gt};
    uint32_t content_start = *gt + 1;
    uint32_t content_end = markup::find_ignoring_case(text, content_start, size, close);
    block.content = {content_start, content_end};
    if (content_end >= size) {
      block.end = size;
    } else {
      std::optional<uint32_t> close_gt =
          markup::tag_end(text, content_end + static_cast<uint32_t>(close.size()), size);
      block.end = close_gt ? *close_gt + 1 : size;
    }
    return block;
  }
}

// Where "<script" and "<style" occur (ASCII case ignored), found in one
// walk over the text's '<'s, so that the block searches step from one to
// the next rather than walk the markup once per tag and block.
struct TagStarts {
  std::vector<uint32_t> script;
  std::vector<uint32_t> style;
};

TagStarts tag_starts(std::string_view text) {
  TagStarts starts;
  const uint32_t size = static_cast<uint32_t>(text.size());
  for (uint32_t at = 0; at < size;) {
    const void* lt = std::memchr(text.data() + at, '<', size - at);
    if (!lt) break;
    const uint32_t i = static_cast<uint32_t>(static_cast<const char*>(lt) - text.data());
    if (starts_ignoring_case(text, i, "<script")) {
      starts.script.push_back(i);
    } else if (starts_ignoring_case(text, i, "<style")) {
      starts.style.push_back(i);
    }
    at = i + 1;
  }
  return starts;
}

// The next block of one tag from a scan position that only moves forward:
// a block found from an earlier position is still the first one as long as
// it starts at or after the current position, so each tag is looked for
// once per block rather than once per block of any tag.
class BlockCursor {
 public:
  BlockCursor(std::string_view text, std::string_view tag, const std::vector<uint32_t>& starts)
      : text_(text), tag_(tag), starts_(starts) {}

  const std::optional<SfcBlock>& next(uint32_t from) {
    if (!searched_ || from > valid_until_) {
      const uint32_t first_open = next_open(from);
      block_ = find_block_at(text_, first_open, tag_, [this](uint32_t p) { return next_open(p); });
      // Without a block, the answer stands for every position up to the
      // first occurrence, where the search gave up.
      valid_until_ = block_ ? block_->start : first_open;
      searched_ = true;
    }
    return block_;
  }

 private:
  // The first occurrence of "<tag" at or after `p`, or the text's size.
  uint32_t next_open(uint32_t p) const {
    auto it = std::lower_bound(starts_.begin(), starts_.end(), p);
    return it == starts_.end() ? static_cast<uint32_t>(text_.size()) : *it;
  }

  std::string_view text_;
  std::string_view tag_;
  const std::vector<uint32_t>& starts_;
  std::optional<SfcBlock> block_;
  uint32_t valid_until_ = 0;
  bool searched_ = false;
};

// Elements that never have content or a close tag.
constexpr std::string_view kVoidElements[] = {"area", "base", "br",    "col",   "embed",  "hr",    "img",
                                              "input", "link", "meta", "param", "source", "track", "wbr"};

bool is_void_element(std::string_view name) {
  if (name.size() > 6) return false;
  char lower[6];
  for (size_t i = 0; i < name.size(); ++i) lower[i] = markup::ascii_lower(name[i]);
  std::string_view l(lower, name.size());
  for (std::string_view v : kVoidElements)
    if (v == l) return true;
  return false;
}

bool is_element_name_byte(char c) {
  return markup::is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// An occurrence of "<name" or "</name" that the name ends (white space, '/'
// or '>' after it).
bool ends_name(std::string_view text, uint32_t after_name) {
  if (after_name >= text.size()) return false;
  char c = text[after_name];
  return is_space(c) || c == '/' || c == '>';
}

// The end (after the close tag's '>') of the element whose open tag ends at
// `gt`, counting nested elements of the same name; nothing without a close.
// One walk over the '<'s: each one that opens or closes an element of that
// name moves the count.
std::optional<uint32_t> element_end(std::string_view text, uint32_t gt, std::string_view name) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  std::string open = "<";
  for (char c : name) open += markup::ascii_lower(c);
  std::string close = "</" + open.substr(1);
  const uint32_t open_size = static_cast<uint32_t>(open.size());
  const uint32_t close_size = static_cast<uint32_t>(close.size());
  uint32_t depth = 1;
  for (uint32_t at = gt + 1; at < size;) {
    const void* lt = std::memchr(text.data() + at, '<', size - at);
    if (!lt) return std::nullopt;
    const uint32_t i = static_cast<uint32_t>(static_cast<const char*>(lt) - text.data());
    if (starts_ignoring_case(text, i, close)) {
      std::optional<uint32_t> close_gt = markup::tag_end(text, i + close_size, size);
      if (!close_gt) return std::nullopt;
      if (ends_name(text, i + close_size) && --depth == 0) return *close_gt + 1;
      at = *close_gt + 1;
    } else if (starts_ignoring_case(text, i, open) && ends_name(text, i + open_size)) {
      std::optional<uint32_t> inner_gt = markup::tag_end(text, i + open_size, size);
      if (!inner_gt) return std::nullopt;
      if (text[*inner_gt - 1] != '/') ++depth;
      at = *inner_gt + 1;
    } else {
      at = i + 1;
    }
  }
  return std::nullopt;
}

// What hides a block from the top level of the markup, and where the top
// level goes on after it.
struct Hidden {
  uint32_t resume;
  bool in_element;  // nested in an element, not in a comment
};

// Whether the markup from `from` (a place at its top level) on hides a
// block that starts at `block`: a script inside an HTML comment is no
// script, and neither, in Vue and Svelte, is one nested in an element
// («<svelte:head><script>», a <script> in a Vue template or custom block),
// which those compilers leave to the markup. Nothing when the block stands
// at the top level.
std::optional<Hidden> hidden_until(std::string_view text, uint32_t from, uint32_t block, bool elements) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  uint32_t at = from;
  while (at < block) {
    const void* lt = std::memchr(text.data() + at, '<', block - at);
    if (!lt) return std::nullopt;
    at = static_cast<uint32_t>(static_cast<const char*>(lt) - text.data());
    if (text.substr(at, 4) == "<!--") {
      size_t close = text.find("-->", at + 4);
      uint32_t end = close == std::string_view::npos ? size : static_cast<uint32_t>(close + 3);
      if (end > block) return Hidden{end, false};
      at = end;
      continue;
    }
    uint32_t name_end = at + 1;
    while (name_end < size && is_element_name_byte(text[name_end])) ++name_end;
    if (!elements || name_end == at + 1 || !markup::is_ascii_letter(text[at + 1])) {
      ++at;
      continue;
    }
    std::optional<uint32_t> gt = markup::tag_end(text, name_end, size);
    if (!gt) return std::nullopt;
    if (*gt >= block) return Hidden{*gt + 1, true};
    std::string_view name = text.substr(at + 1, name_end - at - 1);
    std::optional<uint32_t> end;
    if (text[*gt - 1] != '/' && !is_void_element(name)) end = element_end(text, *gt, name);
    if (end && *end > block) return Hidden{*end, true};
    at = end ? *end : *gt + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SfcBlock> find_block(std::string_view text, uint32_t from, std::string_view tag) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  const std::string open = "<" + std::string(tag);
  auto next_open = [&](uint32_t p) { return markup::find_ignoring_case(text, p, size, open); };
  return find_block_at(text, next_open(from), tag, next_open);
}

std::optional<std::string_view> attribute_value(std::string_view attributes, std::string_view name) {
  const size_t i = value_opening(attributes, name, "\"'");
  if (i == std::string_view::npos) return std::nullopt;
  size_t close = attributes.find(attributes[i], i + 1);
  return attributes.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
}

std::optional<SfcSplit> split_sfc(std::string_view text, std::string_view format) {
  const bool astro = format == "astro";
  if (format != "vue" && format != "svelte" && !astro) return std::nullopt;
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  SfcSplit split;
  split.text.assign(text);
  uint32_t pos = 0;
  auto keep = [&](ByteRange script) {
    if (script.first >= script.second) return;
    if (split.script_extent.second == 0) split.script_extent.first = script.first;
    split.script_extent.second = script.second;
  };

  if (astro && text.starts_with("---")) {
    size_t fence = text.find("\n---", 3);
    if (fence != std::string_view::npos) {
      blank(&split.text, 0, 3);
      blank(&split.text, static_cast<uint32_t>(fence + 1), static_cast<uint32_t>(fence + 4));
      split.lang = "ts";
      keep({3, static_cast<uint32_t>(fence + 1)});
      pos = static_cast<uint32_t>(fence + 4);
    }
  }

  const TagStarts starts = tag_starts(text);
  BlockCursor scripts(text, "script", starts.script);
  BlockCursor styles(text, "style", starts.style);
  uint32_t search = pos;
  // The last place known to lie outside every element and comment: a style
  // taken from inside an element leaves it where it was.
  uint32_t top = pos;
  while (true) {
    const std::optional<SfcBlock>& script = scripts.next(search);
    const std::optional<SfcBlock>& style = styles.next(search);
    if (!script && !style) {
      if (pos < size) split.template_regions.push_back({pos, size});
      break;
    }
    const bool is_script = script && (!style || script->start <= style->start);
    const SfcBlock block = is_script ? *script : *style;
    std::optional<Hidden> hidden = hidden_until(text, top, block.start, !astro);
    // A style nested in an element is still no markup: it is blanked like
    // any other, as long as it ends inside that element.
    if (hidden && (is_script || !hidden->in_element || block.end > hidden->resume)) {
      search = std::max(hidden->resume, block.start + 1);
      top = search;
      continue;
    }
    if (block.start > pos) split.template_regions.push_back({pos, block.start});
    pos = block.end;
    search = pos;
    if (!hidden) top = pos;

    std::string_view attributes = slice(text, block.attributes);
    std::optional<ByteRange> expression;
    if (astro) {
      expression = astro_define_vars(text, block.attributes);
    } else if (is_script && format == "svelte") {
      expression = svelte_generics(text, block.attributes);
    }
    if (expression) split.block_expressions.push_back(*expression);
    if (!is_script) {
      // Only a top-level style is the component's: one nested in an
      // element is blanked all the same, but binds nothing.
      if (format == "vue" && !hidden) append_style_bindings(text, block.content, &split.block_expressions);
      blank(&split.text, block.start, block.end);
    } else if (!astro) {
      blank(&split.text, block.start, block.content.first);
      blank(&split.text, block.content.second, block.end);
      keep(block.content);
      if (!split.lang) {
        if (std::optional<std::string_view> lang = attribute_value(attributes, "lang")) split.lang.emplace(*lang);
      }
      // Vue reads a script block's src as the component's script, whatever
      // other attributes («lang») stand beside it.
      if (format == "vue") {
        std::optional<std::string_view> src = attribute_value(attributes, "src");
        if (src && !src->empty()) split.script_srcs.emplace_back(std::string(*src), block.start);
      }
    } else {
      blank(&split.text, block.start, block.end);
      if (trim(attributes).empty()) {
        split.extra_scripts.push_back(block.content);
      } else if (std::optional<std::string_view> src = only_src(attributes)) {
        split.script_srcs.emplace_back(std::string(*src), block.start);
      }
    }
  }
  for (const ByteRange& r : split.template_regions) blank(&split.text, r.first, r.second);
  return split;
}

std::optional<std::string> blank_outside(std::string_view text, ByteRange range) {
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  uint32_t from = std::min(range.first, size);
  uint32_t to = std::clamp(range.second, from, size);
  std::string out(text);
  blank(&out, 0, from);
  blank(&out, to, size);
  if (!is_valid_utf8(std::string_view(out).substr(from, to - from))) return std::nullopt;
  return out;
}

}  // namespace vrn
