#include "lang/sfc/split_sfc.h"

#include <algorithm>
#include <cstring>

#include "lang/sfc/markup.h"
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

// The next block of one tag from a scan position that only moves forward:
// a block found from an earlier position is still the first one as long as
// it starts at or after the current position, so each tag is searched once
// per block rather than once per block of any tag.
class BlockCursor {
 public:
  BlockCursor(std::string_view text, std::string_view tag) : text_(text), tag_(tag) {}

  const std::optional<SfcBlock>& next(uint32_t from) {
    if (!searched_ || from > valid_until_) {
      block_ = find_block(text_, from, tag_);
      // Without a block, the answer stands for every position up to where
      // the search gave up.
      valid_until_ = block_ ? block_->start : give_up_point(from);
      searched_ = true;
    }
    return block_;
  }

 private:
  uint32_t give_up_point(uint32_t from) const {
    std::string needle = "<" + std::string(tag_);
    return markup::find_ignoring_case(text_, from, static_cast<uint32_t>(text_.size()), needle);
  }

  std::string_view text_;
  std::string_view tag_;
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
std::optional<uint32_t> element_end(std::string_view text, uint32_t gt, std::string_view name) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  std::string open = "<";
  for (char c : name) open += markup::ascii_lower(c);
  std::string close = "</" + open.substr(1);
  uint32_t depth = 1;
  uint32_t at = gt + 1;
  uint32_t next_open = markup::find_ignoring_case(text, at, size, open);
  while (true) {
    uint32_t next_close = markup::find_ignoring_case(text, at, size, close);
    while (next_open < next_close && !ends_name(text, next_open + static_cast<uint32_t>(open.size())))
      next_open = markup::find_ignoring_case(text, next_open + 1, size, open);
    if (next_close >= size) return std::nullopt;
    if (next_open < next_close) {
      std::optional<uint32_t> inner_gt = markup::tag_end(text, next_open + static_cast<uint32_t>(open.size()), size);
      if (!inner_gt) return std::nullopt;
      if (text[*inner_gt - 1] != '/') ++depth;
      at = *inner_gt + 1;
      next_open = markup::find_ignoring_case(text, at, size, open);
      continue;
    }
    std::optional<uint32_t> close_gt = markup::tag_end(text, next_close + static_cast<uint32_t>(close.size()), size);
    if (!close_gt) return std::nullopt;
    if (ends_name(text, next_close + static_cast<uint32_t>(close.size())) && --depth == 0) return *close_gt + 1;
    at = *close_gt + 1;
    if (next_open < at) next_open = markup::find_ignoring_case(text, at, size, open);
  }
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
  std::string open = "<" + std::string(tag);
  std::string close = "</" + std::string(tag);
  for (uint32_t at = from;; ++at) {
    at = markup::find_ignoring_case(text, at, size, open);
    if (at >= size) return std::nullopt;
    uint32_t after_name = at + static_cast<uint32_t>(open.size());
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

std::optional<std::string_view> attribute_value(std::string_view attributes, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (size_t at = attributes.find(name); at != std::string_view::npos; at = attributes.find(name, at + 1)) {
    if (at > 0 && !is_space(attributes[at - 1])) continue;
    size_t i = at + name.size();
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i >= attributes.size() || attributes[i] != '=') continue;
    ++i;
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) continue;
    size_t close = attributes.find(attributes[i], i + 1);
    return attributes.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
  }
  return std::nullopt;
}

std::optional<SfcSplit> split_sfc(std::string_view text, std::string_view format) {
  const bool astro = format == "astro";
  if (format != "vue" && format != "svelte" && !astro) return std::nullopt;
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  SfcSplit split;
  split.text.assign(text);
  uint32_t pos = 0;

  if (astro && text.starts_with("---")) {
    size_t fence = text.find("\n---", 3);
    if (fence != std::string_view::npos) {
      blank(&split.text, 0, 3);
      blank(&split.text, static_cast<uint32_t>(fence + 1), static_cast<uint32_t>(fence + 4));
      split.lang = "ts";
      pos = static_cast<uint32_t>(fence + 4);
    }
  }

  BlockCursor scripts(text, "script");
  BlockCursor styles(text, "style");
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
    if (!is_script) {
      blank(&split.text, block.start, block.end);
    } else if (!astro) {
      blank(&split.text, block.start, block.content.first);
      blank(&split.text, block.content.second, block.end);
      if (!split.lang) {
        if (std::optional<std::string_view> lang = attribute_value(attributes, "lang")) split.lang.emplace(*lang);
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
