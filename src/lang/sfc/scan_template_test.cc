/*
 * Tests the scanner that finds the names a component's markup uses: Vue, Svelte and Astro
 * expressions, tag names and attributes, together with its table lookups, the import specifiers it
 * reports and the store names Svelte's `$` prefix implies. Most cases go through `markup_only`,
 * which hands `scan_template` a split whose whole text is one template region. `uses_of` and
 * `imports_of` then flatten the results into one string per case. That lets each table row state
 * the expected names and offsets in order.
 */
#include "lang/sfc/scan_template.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/analysis_test_util.h"

namespace vrn {
namespace {

using testing::append;

// The whole text as one template region.
SfcSplit markup_only(std::string_view text) {
  SfcSplit split;
  // Same length as the text and all spaces, as SfcSplit's text is outside kept script; nothing is
  // kept, so script_extent stays {0, 0} and the scanner reads names from the original text
  // instead.
  split.text.assign(text.size(), ' ');
  // An empty text gets no region at all, so a split built from "" scans only what is put in its
  // block_expressions.
  if (!text.empty()) split.template_regions.push_back({0, static_cast<uint32_t>(text.size())});
  return split;
}

// "name" per Identifier use and ".name" per Member use, in order.
std::string uses_of(std::string_view text) {
  LineIndex lines(text);
  NameText names;
  std::string out;
  // Member uses get a leading '.', so ":title='label'" reads ".title label". The expected strings
  // show that `append` separates entries with spaces.
  for (const NameUse& u : scan_template(markup_only(text), text, lines, &names))
    append(&out, (u.kind == UseKind::Member ? "." : "") + std::string(u.name));
  return out;
}

std::string imports_of(std::string_view text) {
  std::string out;
  // The offset is that of the word "import", not of its quote: in "<button @click=\"() =>
  // import('./Modal.vue')\">" it is 22.
  for (const auto& [specifier, offset] : scan_template_imports(markup_only(text), text))
    append(&out, specifier + "@" + std::to_string(offset));
  return out;
}

TEST(ScanTemplate, Uses) {
  struct Case {
    const char* text;
    const char* uses;
  } cases[] = {
      // Vue
      {"<MyButton @click='save(item)' :title='label' />", "MyButton save item .title label"},
      {"<my-button></my-button>", "my-button MyButton"},
      {"<x-my--button>", "x-my--button XMyButton"},
      {"<div class='a' id='b'>", "div"},
      {"{{ user.name }}", "user .name"},
      {"{{ 'text' }} {{ 42 }} {{ 0x1F + 1e3 + 10n }}", ""},
      {"<p :class='{ active: isActive, b : c }'>", "p isActive c"},
      {"{{ ok ? a : b }}", "ok a b"},
      {"<li v-for=\"(item, i) in items\" :key=\"item.id\">", "li item i items item .id"},
      {"<input v-model.trim='form.name' v-bind:value.prop='v' v-if='shown' v-on:click='go'>",
       "input form .name .value v shown go"},
      {"<C #default=\"{ row }\" v-slot:header='h' @update:model-value='set'>", "C row h set"},
      {"<Foo.Bar.baz />", "Foo Bar baz"},
      {"{{ ...rest }} {{ a?.b }} {{ a::b }}", "rest a .b a b"},
      {"{{ `x${ y + `${z}` }` }}", "y z"},
      {"<p :x='\"a\" + b'>", "p .x b"},
      // Svelte
      {"{#each items as item}{item}{/each}", "items item item"},
      {"{@html body}", "body"},
      {"<b on:click={handle}>", "b handle"},
      {"<input bind:value={name}>", "input .value name"},
      {"<p use:tooltip transition:fade|local in:fly out:fade animate:flip>", "p tooltip fade fly fade flip"},
      {"<p class:active={on} style:color={c} xlink:href='x' averyveryverylongprefix:x>", "p on c"},
      // A bound attribute without a value reads the variable of its name.
      {"<p class:active style:color on:click xlink:href>", "p active color"},
      {"<input bind:value|x :id v-bind:src.prop :title=\"t\">", "input .value value id .src src .title t"},
      {"<svelte:component this={View} {...props} {shown}>", "svelte .component View props shown"},
      {"<p title=\"a {b} c\" class=\"x {y}\" data-id='x' aria-label='y' tabindex=1 onclick=f>",
       "p .title b y .onclick"},
      {"{#if a < b}<p>{:else if c}</p>{/if}", "a b p c"},
      {"{#snippet row(x)}{@render row(1)}{/snippet}", "row x row"},
      // A block's own word, and the header word of an each or await block,
      // are syntax; the same words anywhere else are names.
      {"{#each items as item, i (key)}{/each}", "items item i key"},
      {"{#each rows.filter((r) => r.as) as [key, each]}", "rows .filter r r .as key each"},
      {"{#await p then value}{:then}{:catch e}{/await}", "p value e"},
      {"{#await load(then) then v}{#await then}{/await}", "load then v then"},
      {"{@html html}{@debug x, debug}{#key key}{/key}", "html x debug key"},
      {"{#snippet render(html)}{@render render(each)}{/snippet}", "render html render each"},
      {"{@attach tooltip}{@const as = then}{:else if each}", "tooltip as then each"},
      {"{items.map(x => x.key)} {html} {{ as }} {p.then(each)}", "items .map x x .key html as p .then each"},
      {"<li v-for=\"item of items\" :key=\"key\" :render='render' v-html='html'>", "li item items key render html"},
      {"<li v-for=\"(of, i) in ofs.filter(x => x in of)\">", "li of i ofs .filter x x of"},
      {"<li v-for='{ key, html } of list' :key {render} bind:this>", "li key html list key render"},
      // Astro
      {"{items.map((item) => <li>{item}</li>)}", "items .map item li item li"},
      // Comments inside expressions name nothing and hide their quotes and
      // braces; "//" after ':' (a URL in JSX text) is no comment.
      {"{a // it's\n}<Foo/>", "a Foo"},
      {"{a /* it's {b} */ + c}", "a c"},
      {"<p on:click={() => { // don't\n go() }}>", "p go"},
      {"<p :title=\"a /* it's */ + c\">", "p .title a c"},
      {"{`${a /* } */ + b}`}", "a b"},
      {"{x && <a>https://e.com {y}</a>}", "x a https e .com y a"},
      // Comments, close tags, doctype and stray '<'
      {"<!-- <Foo /> --><Bar/>", "Bar"},
      {"<Bar/><!-- <Foo />", "Bar"},
      {"<!DOCTYPE html></div><p>", "p"},
      {"a < b {x}", ""},  // a lone '<' runs to the next '>', which does not come
      {"<p title=\"{a}", "p .title a"},
      {"<p :title=\"open", "p .title open"},
      {"<p {x", "p x"},
      {"{a", "a"},
      {"<u-ünï x={é}>", "u-ünï UÜnï .x é"},
      {"<x-éclair-ßa>", "x-éclair-ßa XÉclairSSa"},
      {"<ünï x={é}>", ""},  // a tag name starts with an ASCII letter
  };
  // The case text is streamed on failure, so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(uses_of(c.text), c.uses) << c.text;
}

TEST(ScanTemplate, UseRecords) {
  std::string_view text = "<p>\n  {count}</p>";
  SfcSplit split = markup_only(text);
  // The text is 17 bytes, and {4, 17} starts after the first line's "\n" at 3. The region holds "
  // {count}</p>", so the first line's "<p>" is not scanned and the close tag names nothing.
  split.template_regions = {{4, 17}};  // only the second line
  LineIndex lines(text);
  NameText names;
  std::vector<NameUse> uses = scan_template(split, text, lines, &names);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].name, "count");
  EXPECT_FALSE(uses[0].enclosing);
  EXPECT_EQ(uses[0].kind, UseKind::Identifier);
  EXPECT_EQ(uses[0].position, (Position{2, 3, 7}));

  // Attribute expressions are scanned after the regions, at their places.
  std::string_view tagged = "<script generics=\"T extends\n  Shape\">";
  // No template region, so block_expressions alone are scanned.
  SfcSplit generics = markup_only("");
  generics.block_expressions = {{18, 35}};
  std::vector<NameUse> types = scan_template(generics, tagged, LineIndex(tagged), &names);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[1].name, "Shape");
  EXPECT_EQ(types[1].position, (Position{2, 2, 30}));

  // Regions that are empty, out of the text or cut through a character are
  // skipped.
  split.template_regions = {{3, 3}, {50, 60}};
  // {3, 3} is empty and {50, 60} lies beyond the 17-byte text, so neither yields a use.
  EXPECT_TRUE(scan_template(split, text, lines, &names).empty());
  std::string_view accented = "\xC3\xA9{a}";
  // The accented text is 5 bytes. {1, 6} starts after its first byte and ends past the text, and
  // {7, 9} lies wholly outside it.
  split.template_regions = {{1, 6}, {7, 9}};
  EXPECT_TRUE(scan_template(split, accented, LineIndex(accented), &names).empty());
}

TEST(ScanTemplate, AttributeAndNameRules) {
  struct Case {
    const char* attribute;
    const char* use;  // "name" Identifier, ".name" Member, "" none
  } cases[] = {
      {"@click", ""},          {"#default", ""},        {"v-if", ""},           {"v-bind", ""},
      {"v-bind:title", ".title"}, {"v-on:click", ""},   {":title", ".title"},   {"bind:value", ".value"},
      {"use:tooltip", "tooltip"}, {"on:click", ""},     {"class:active", ""},  {"CLASS", ""},
      {"viewBox", ""},         {"data-x", ""},          {"aria-hidden", ""},    {"data", ".data"},
      {"title", ".title"},     {"my-prop", ".my-prop"}, {":key", ""},          {"in:this", ""},
      {"v-bind:1x", ""},       {":a.b", ".a"},          {"on:submit|preventDefault", ""},
      {":$store", ".$store"},  {":_x", "._x"},          {":a+b", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    // attribute_use gives the name with its kind, or nothing when the attribute reads no variable.
    if (auto u = attribute_use(c.attribute)) got = (u->second == UseKind::Member ? "." : "") + std::string(u->first);
    EXPECT_EQ(got, c.use) << c.attribute;
  }
}

// Every word of the tables is found, in any case where case is ignored,
// and a longer or shorter word is not.
TEST(ScanTemplate, WordTables) {
  // A block word alone in braces is no block, so it comes back as an ordinary name use of itself.
  for (std::string_view word : TEMPLATE_BLOCK_WORDS) EXPECT_EQ(uses_of("{" + std::string(word) + "}"), word);
  for (std::string_view keyword : TEMPLATE_KEYWORDS) {
    // The keyword table matches whole words only: the word itself is rejected, while one letter
    // more, or for words over two letters one fewer, is a name.
    EXPECT_FALSE(name_use(keyword)) << keyword;
    EXPECT_TRUE(name_use(std::string(keyword) + "s")) << keyword;
    if (keyword.size() > 2) {
      EXPECT_TRUE(name_use(keyword.substr(0, keyword.size() - 1))) << keyword;
    }
  }
  for (std::string_view attribute : PLAIN_HTML_ATTRIBUTES) {
    std::string upper(attribute);
    // ASCII-only upper-casing, so the check below shows the plain-attribute table ignores case.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    EXPECT_FALSE(attribute_use(attribute)) << attribute;
    EXPECT_FALSE(attribute_use(upper)) << attribute;
    // A suffixed attribute is no longer plain and must yield a use.
    EXPECT_TRUE(attribute_use(std::string(attribute) + "x")) << attribute;
  }
  for (std::string_view rune : SVELTE_RUNES) {
    NameUse use;
    use.name = rune;
    // A rune is no store, but the rune plus "s" is, as "$stateful" shows in SvelteStores.
    EXPECT_FALSE(svelte_store_use(use)) << rune;
    const std::string longer = std::string(rune) + "s";
    use.name = longer;
    EXPECT_TRUE(svelte_store_use(use)) << rune;
  }
}

TEST(ScanTemplate, ImportSpecifiers) {
  // Both quote styles, and spaces inside the parentheses, are accepted.
  EXPECT_EQ(imports_of("<button @click=\"() => import('./Modal.vue')\">"), "./Modal.vue@22");
  EXPECT_EQ(imports_of("{#await import( \"../Chart.svelte\" ) then C}"), "../Chart.svelte@8");
  // Each of the four yields nothing: a bare package name, a non-string argument, a longer callee
  // name and an import inside an HTML comment.
  EXPECT_EQ(imports_of("{import('pkg')} {import(x)} {imports('./a')} <!-- {import('./b')} -->"), "");
  // An unterminated specifier is still reported, running to the end of the text.
  EXPECT_EQ(imports_of("{import('./open"), "./open@1");
  // The import call produces no name uses of its own.
  EXPECT_EQ(uses_of("{import('./x.vue')}"), "");
}

TEST(ScanTemplate, SvelteStores) {
  struct Case {
    const char* name;
    UseKind kind;
    // A null store means svelte_store_use must return nothing.
    const char* store;  // nullptr: none
  } cases[] = {
      {"$count", UseKind::Identifier, "count"}, {"$state", UseKind::Identifier, nullptr},
      {"$derived", UseKind::Identifier, nullptr}, {"$$props", UseKind::Identifier, nullptr},
      {"$", UseKind::Identifier, nullptr},       {"count", UseKind::Identifier, nullptr},
      {"$count", UseKind::Member, nullptr},      {"$stateful", UseKind::Identifier, "stateful"},
  };
  for (const Case& c : cases) {
    NameUse use;
    use.name = c.name;
    use.kind = c.kind;
    // Distinct values for enclosing and position, so the checks below can see that the store use
    // carries them over.
    use.enclosing = 2;
    use.position = Position{1, 5, 5};
    std::optional<NameUse> store = svelte_store_use(use);
    EXPECT_EQ(store ? store->name : "<none>", c.store ? c.store : "<none>") << c.name;
    if (store) {
      EXPECT_EQ(store->enclosing, 2u);
      EXPECT_EQ(store->position, use.position);
      // Whatever the input kind, a store use is an Identifier; a Member named "$count" gives no
      // store at all.
      EXPECT_EQ(store->kind, UseKind::Identifier);
    }
  }
}

}  // namespace
}  // namespace vrn
