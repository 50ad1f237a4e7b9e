// Single-file components (vue, svelte, astro): the script text, kept at its
// own byte offsets with everything else blanked, and the places of the
// markup around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrn {

using ByteRange = std::pair<uint32_t, uint32_t>;  // [first, second)

struct SfcSplit {
  // The file's text, same length: every byte outside the kept script is a
  // space, except carriage returns and line feeds.
  std::string text;
  std::vector<ByteRange> template_regions;                    // markup, in order
  std::vector<ByteRange> extra_scripts;                       // astro: plain <script> contents
  // The src of a script element, with the offset of its tag: in Astro of
  // one whose only attribute is src, in Vue of any script block.
  std::vector<std::pair<std::string, uint32_t>> script_srcs;
  // Vue and Svelte: the lang attribute of the first script block that has
  // one; Astro: "ts" when the file has front matter.
  std::optional<std::string> lang;
  // From the first byte of kept script to after its last ({0, 0} when
  // nothing is kept): `text` is blank before and after.
  ByteRange script_extent;
  // Text of the script and style blocks, outside the kept script, that the
  // component reads as expressions, in order: Svelte's generics of the
  // instance script, the inside of Astro's define:vars braces, the
  // arguments of v-bind() in Vue's styles.
  std::vector<ByteRange> block_expressions;
};

// One script or style element of a component.
struct SfcBlock {
  uint32_t start = 0;   // the '<' of the open tag
  ByteRange attributes;  // after the tag name, up to '>' or the '/' of "/>"
  ByteRange content;
  uint32_t end = 0;     // after the close tag's '>', or the end of the text
};

// Nothing for every format but "vue", "svelte" and "astro".
std::optional<SfcSplit> split_sfc(std::string_view text, std::string_view format);

// The first `tag` element (ASCII case ignored) whose open tag starts at or
// after `from`; nothing when there is none or its open tag never ends.
std::optional<SfcBlock> find_block(std::string_view text, uint32_t from, std::string_view tag);

// The quoted value of the attribute `name` in an open tag's attribute text;
// unquoted values do not count.
std::optional<std::string_view> attribute_value(std::string_view attributes, std::string_view name);

// A copy of `text` blanked outside [range.first, range.second); nothing when
// the copy is not valid UTF-8.
std::optional<std::string> blank_outside(std::string_view text, ByteRange range);

}  // namespace vrn
