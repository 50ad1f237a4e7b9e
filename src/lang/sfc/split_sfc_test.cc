#include "lang/sfc/split_sfc.h"

#include <gtest/gtest.h>

#include <string>

#include "finder/line_index.h"

namespace vrn {
namespace {

// The slices of `text` that the ranges cover, joined by '|'.
std::string slices(std::string_view text, const std::vector<ByteRange>& ranges) {
  std::string out;
  for (const ByteRange& r : ranges) {
    if (!out.empty()) out += '|';
    out.append(text.substr(r.first, r.second - r.first));
  }
  return out;
}

// The text as split_sfc must keep it when exactly the given pieces of the
// file (found in order) are script.
std::string kept(std::string_view text, std::initializer_list<std::string_view> scripts) {
  std::string out(text.size(), ' ');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') out[i] = text[i];
  size_t from = 0;
  for (std::string_view piece : scripts) {
    size_t at = text.find(piece, from);
    EXPECT_NE(at, std::string_view::npos) << piece;
    if (at == std::string_view::npos) break;
    out.replace(at, piece.size(), piece);
    from = at + piece.size();
  }
  return out;
}

// "specifier@offset" per script src, space-separated.
std::string srcs_of(const SfcSplit& split) {
  std::string out;
  for (const auto& [specifier, offset] : split.script_srcs)
    out += (out.empty() ? "" : " ") + specifier + "@" + std::to_string(offset);
  return out;
}

TEST(SplitSfc, OnlyComponentFormats) {
  EXPECT_FALSE(split_sfc("<script>x</script>", "javascript"));
  EXPECT_FALSE(split_sfc("<script>x</script>", "tsx"));
  std::optional<SfcSplit> empty = split_sfc("", "vue");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text, "");
  EXPECT_TRUE(empty->template_regions.empty());
}

TEST(SplitSfc, VueAndSvelteBlocks) {
  struct Case {
    const char* format;
    const char* text;
    std::initializer_list<std::string_view> scripts;
    const char* lang;  // nullptr: unset
    const char* regions;
    const char* srcs = "";
  } cases[] = {
      // The markup before, between and after the blocks forms the regions.
      {"vue", "<template><p/></template>\n<script setup lang='ts'>let a = 1</script>\n<style scoped>p{}</style>\n",
       {"let a = 1"}, "ts", "<template><p/></template>\n|\n|\n"},
      {"vue", "<script setup>let a</script><style>p{}</style>", {"let a"}, nullptr, ""},
      // Unquoted and bound lang attributes do not count.
      {"vue", "<script lang=ts>let a</script>", {"let a"}, nullptr, ""},
      {"vue", "<script :lang='x'>let a</script>", {"let a"}, nullptr, ""},
      {"vue", "<script lang = \"tsx\" >let a</script>", {"let a"}, "tsx", ""},
      // Two script blocks form one script; the first lang decides.
      {"vue", "<script>export default {}</script>\n<script setup lang=\"ts\">let b</script>",
       {"export default {}", "let b"}, "ts", "\n"},
      {"svelte", "<script context=\"module\" lang=\"ts\">export const m = 1</script>\n<script lang=\"js\">let i</script>\n<p>{i}</p>",
       {"export const m = 1", "let i"}, "ts", "\n|\n<p>{i}</p>"},
      // Tag names ignore case; a longer name is no script.
      {"vue", "<SCRIPT>let a</Script><scripts>x</scripts>", {"let a"}, nullptr, "<scripts>x</scripts>"},
      {"svelte", "<script-x>no</script-x><script>let a", {"let a"}, nullptr, "<script-x>no</script-x>"},
      // '>' inside quotes or braces does not end the open tag.
      {"vue", "<script data-x='a>b'>let a</script>", {"let a"}, nullptr, ""},
      {"svelte", "<script {...{a: b > c}}>let a</script>", {"let a"}, nullptr, ""},
      {"svelte", "<script>let a</script  >tail", {"let a"}, nullptr, "tail"},
      // A Vue script's src is its source, beside any other attribute;
      // Svelte has no such scripts.
      {"vue", "<script src=\"./x.ts\" />", {}, nullptr, "", "./x.ts@0"},
      {"vue", "<template/><script lang=\"ts\" src='./logic.ts'></script>", {}, "ts", "<template/>", "./logic.ts@11"},
      {"vue", "<script :src=\"a\" data-src='b' src=''>let a</script>", {"let a"}, nullptr, ""},
      {"svelte", "<script src=\"./x.js\">let a</script>", {"let a"}, nullptr, ""},
      // A script in an HTML comment, or nested in an element, is markup.
      {"svelte", "<!-- <script>let no</script> -->\n<script>let yes</script>", {"let yes"}, nullptr,
       "<!-- <script>let no</script> -->\n"},
      {"vue", "<!-- <script>let no</script>", {}, nullptr, "<!-- <script>let no</script>"},
      {"svelte", "<script>let yes</script>\n<svelte:head><script type=\"ld+json\">{\"a\": 1}</script></svelte:head>",
       {"let yes"}, nullptr, "\n<svelte:head><script type=\"ld+json\">{\"a\": 1}</script></svelte:head>"},
      {"vue", "<docs>\n```vue\n<script>let no</script>\n```\n</docs>\n<template><template v-if=\"a\"><script>no</script></template></template><script>let yes</script>",
       {"let yes"}, nullptr,
       "<docs>\n```vue\n<script>let no</script>\n```\n</docs>\n<template><template v-if=\"a\"><script>no</script></template></template>"},
      // Nested elements of the same name count: self-closing ones do not
      // open, names match without case, close tags inside quoted values do
      // not close, and a longer name («<divx») is another element.
      {"vue", "<template><template/><TEMPLATE a='</template>'><script>no</script></Template></template><script>let yes</script>",
       {"let yes"}, nullptr, "<template><template/><TEMPLATE a='</template>'><script>no</script></Template></template>"},
      {"svelte", "<div><divx></div><script>let a</script></div><script>let b</script>", {"let a", "let b"}, nullptr,
       "<div><divx></div>|</div>"},
      // A style nested in an element is blanked all the same; the element
      // still hides the scripts around it.
      {"svelte",
       "<svelte:head><style>p { margin: auto }</style><script>let no</script></svelte:head>\n<script>let yes</script>",
       {"let yes"}, nullptr, "<svelte:head>|<script>let no</script></svelte:head>\n"},
      {"vue", "<template><div><style>.a { color: red }</style><style>b{}</style></div></template>\n<script>let yes</script>",
       {"let yes"}, nullptr, "<template><div>|</div></template>\n"},
      {"svelte", "<div><!-- <style> --></div>\n<script>let yes</script>", {"let yes"}, nullptr,
       "<div><!-- <style> --></div>\n"},
      // Elements left open or without content hide nothing.
      {"svelte", "<br><img src=\"a\"><p>open\n<div/><script>let yes</script>", {"let yes"}, nullptr,
       "<br><img src=\"a\"><p>open\n<div/>"},
  };
  for (const Case& c : cases) {
    std::optional<SfcSplit> s = split_sfc(c.text, c.format);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->text, kept(c.text, c.scripts)) << c.text;
    EXPECT_EQ(s->lang.value_or("<unset>"), c.lang ? c.lang : "<unset>") << c.text;
    EXPECT_EQ(slices(c.text, s->template_regions), c.regions) << c.text;
    EXPECT_TRUE(s->extra_scripts.empty()) << c.text;
    EXPECT_EQ(srcs_of(*s), c.srcs) << c.text;
  }
}

TEST(SplitSfc, Astro) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> scripts;
    const char* lang;
    const char* regions;
    const char* extras;
    const char* srcs;  // "specifier@offset", space-separated
  } cases[] = {
      {"---\nconst a = 1\n---\n<div/>", {"\nconst a = 1\n"}, "ts", "\n<div/>", "", ""},
      // Without a closing fence there is no front matter.
      {"---\nconst a = 1\n<div/>", {}, nullptr, "---\nconst a = 1\n<div/>", "", ""},
      {"<div/>\n---\nx\n---\n", {}, nullptr, "<div/>\n---\nx\n---\n", "", ""},
      {"---\n---", {"\n"}, "ts", "", "", ""},
      // Scripts: plain ones are extra scripts, src-only ones imports, the
      // rest ignored; all are blanked. Nested ones count too.
      {"<script>let a</script><script src='./x.js'></script><script src='./x.js' type='module'></script>"
       "<head><script is:inline>b</script><script>let c</script></head><script src=\"./y.js\" />",
       {}, nullptr, "<head>|</head>", "let a|let c", "./x.js@22 ./y.js@159"},
      {"---\nimport A from './A.astro'\n---\n<!-- <script>no</script> --><script>let yes</script>",
       {"\nimport A from './A.astro'\n"}, "ts", "\n<!-- <script>no</script> -->", "let yes", ""},
  };
  for (const Case& c : cases) {
    std::optional<SfcSplit> s = split_sfc(c.text, "astro");
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->text, kept(c.text, c.scripts)) << c.text;
    EXPECT_EQ(s->lang.value_or("<unset>"), c.lang ? c.lang : "<unset>") << c.text;
    EXPECT_EQ(slices(c.text, s->template_regions), c.regions) << c.text;
    EXPECT_EQ(slices(c.text, s->extra_scripts), c.extras) << c.text;
    EXPECT_EQ(srcs_of(*s), c.srcs) << c.text;
  }
}

// Attribute values of script and style tags, and Vue's v-bind() in styles,
// that name the component's values or types.
TEST(SplitSfc, BlockExpressions) {
  struct Case {
    const char* format;
    const char* text;
    const char* expressions;
  } cases[] = {
      {"svelte", "<script lang=\"ts\" generics=\"T extends TimeValue = Time, U\">let a</script>",
       "T extends TimeValue = Time, U"},
      // Only the instance script's generics count.
      {"svelte", "<script context=\"module\" generics=\"M\">x</script><script generics='T'>y</script>", "T"},
      {"svelte", "<script module generics=\"M\">x</script>", ""},
      {"astro", "<p/><style define:vars={{ color, size }}>p{}</style>", "{ color, size }"},
      {"astro", "<script is:inline define:vars = {{ a: '}', b }}>x</script>", "{ a: '}', b }"},
      {"svelte", "<style define:vars={{ a }}>p{}</style>", ""},
      {"vue", "<style>p { color: v-bind(color) }</style><style scoped>a { b: v-bind('theme.size') }</style>",
       "color|theme.size"},
      // Only a top-level style is the component's.
      {"vue", "<template><div><style>p { color: v-bind(no) }</style></div></template>", ""},
      {"svelte", "<style>p { color: v-bind(color) }</style>", ""},
  };
  for (const Case& c : cases) {
    std::optional<SfcSplit> s = split_sfc(c.text, c.format);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(slices(c.text, s->block_expressions), c.expressions) << c.text;
  }
}

TEST(SplitSfc, ScriptExtent) {
  struct Case {
    const char* format;
    const char* text;
    const char* extent;  // the text between the extent's ends
  } cases[] = {
      {"vue", "<template><p/></template>\n<script setup>let a</script>\n<style>p{}</style>", "let a"},
      {"vue", "<script>let a</script>\n<template/>\n<script setup>\nlet b\n</script>", "let a</script>\n<template/>\n<script setup>\nlet b\n"},
      {"svelte", "<p>{x}</p><script src='a.js'></script><script />", ""},
      {"astro", "---\nconst a = 1\n---\n<script>let extra</script>", "\nconst a = 1\n"},
      {"astro", "<div/>", ""},
  };
  for (const Case& c : cases) {
    std::optional<SfcSplit> s = split_sfc(c.text, c.format);
    ASSERT_TRUE(s) << c.text;
    std::string_view text = c.text;
    EXPECT_EQ(text.substr(s->script_extent.first, s->script_extent.second - s->script_extent.first), c.extent)
        << c.text;
  }
}

TEST(SplitSfc, PositionsStayThoseOfTheFile) {
  std::string text = "<template>\r\n";
  for (int i = 0; i < 9; ++i) text += "  <p>line</p>\n";
  text += "</template>\n<script>const x = 1</script>";
  std::optional<SfcSplit> s = split_sfc(text, "vue");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->text.size(), text.size());
  size_t at = s->text.find("const x");
  EXPECT_EQ(at, text.find("const x"));
  EXPECT_EQ(LineIndex(s->text).position(static_cast<uint32_t>(at)).line, 12u);
  EXPECT_EQ(s->text.substr(0, 12), "          \r\n");
}

TEST(SplitSfc, BlockSearchAndAttributes) {
  std::optional<SfcBlock> b = find_block("x<script a='1'>y</script >z", 0, "script");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->start, 1u);
  EXPECT_EQ(b->attributes, ByteRange(8, 14));
  EXPECT_EQ(b->content, ByteRange(15, 16));
  EXPECT_EQ(b->end, 26u);
  EXPECT_FALSE(find_block("<script a='1>", 0, "script"));  // the open tag never ends
  EXPECT_FALSE(find_block("<script", 0, "script"));
  EXPECT_FALSE(find_block("<script>x</script>", 1, "script"));

  struct Case {
    const char* attributes;
    const char* name;
    const char* value;  // nullptr: none
  } cases[] = {
      {" lang=\"ts\"", "lang", "ts"},     {"lang = 'ts'", "lang", "ts"},  {" lang=ts", "lang", nullptr},
      {" :lang='x'", "lang", nullptr},   {" xlang='x' lang='y'", "lang", "y"},
      {" lang='ts", "lang", "ts"},       {" lang", "lang", nullptr},     {" src=\"a'b\"", "src", "a'b"},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> v = attribute_value(c.attributes, c.name);
    EXPECT_EQ(v.value_or("<none>"), c.value ? c.value : "<none>") << c.attributes;
  }
}

TEST(SplitSfc, BlankOutside) {
  EXPECT_EQ(blank_outside("ab\r\ncd\nef", {4, 6}).value_or("<none>"), "  \r\ncd\n  ");
  EXPECT_EQ(blank_outside("abc", {1, 99}).value_or("<none>"), " bc");
  EXPECT_EQ(blank_outside("abc", {5, 9}).value_or("<none>"), "   ");
  EXPECT_EQ(blank_outside("a\xC3\xA9z", {1, 3}).value_or("<none>"), " \xC3\xA9 ");
  EXPECT_FALSE(blank_outside("a\xC3\xA9z", {2, 4}));  // cuts through é
}

}  // namespace
}  // namespace vrn
