#include "lang/sfc/style_bindings.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

// The bound expressions of a whole style text, joined by '|'.
std::string bindings_of(std::string_view css) {
  std::vector<ByteRange> ranges;
  append_style_bindings(css, {0, static_cast<uint32_t>(css.size())}, &ranges);
  std::string out;
  for (const ByteRange& r : ranges) {
    if (!out.empty()) out += '|';
    out.append(css.substr(r.first, r.second - r.first));
  }
  return out;
}

TEST(StyleBindings, Expressions) {
  struct Case {
    const char* css;
    const char* expressions;
  } cases[] = {
      {"p { color: v-bind(color); }", "color"},
      {"p { width: v-bind ( 'box.width' ); height: v-bind(\"box.height\") }", "box.width|box.height"},
      {"p { margin: v-bind( gap ) v-bind(`${a}px`) }", "gap|`${a}px`"},
      // Only quotes that open and close the whole argument are stripped.
      {"p { a: v-bind('x' + y); b: v-bind(\"s\" + 'q') }", "'x' + y|\"s\" + 'q'"},
      // Parentheses nest, and quoted ones do not count.
      {"p { a: v-bind(f(x, (y))); b: v-bind(g(')')) }", "f(x, (y))|g(')')"},
      // Comments, strings and url()s hold none; a URL's "//" is no comment.
      {"/* v-bind(a) */ p { b: v-bind(b) } // v-bind(c)\np { d: v-bind(d) }", "b|d"},
      {"p { content: 'v-bind(a) /*'; b: v-bind(b) }", "b"},
      {"p { background: url(//cdn.example/x.png) v-bind(c); d: URL(\"//x\") v-bind(d) }", "c|d"},
      {"p { a: v-bind(); b: v-bind; c: v-binding(x); d: v-bind(open", ""},
      {"p { a: v-bind(unclosed; b: v-bind(b) }", "b"},
      {"p { color: red }", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bindings_of(c.css), c.expressions) << c.css;
}

}  // namespace
}  // namespace vrn
