#include "lang/sfc/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn::markup {
namespace {

std::string at(std::optional<uint32_t> found) { return found ? std::to_string(*found) : "none"; }

TEST(Markup, TagEnd) {
  struct Case {
    const char* text;  // searched from offset 0
    const char* end;
  } cases[] = {
      {"a b>", "3"},
      {"a='>'>", "5"},            {"a=\">\">", "5"},         {"a='>", "none"},
      {"{b > c}>", "7"},          {"{{a}>}>", "6"},          {"}}>", "2"},  // a stray '}' closes nothing
      {"a=`>`>", "3"},            {"{`>`}>", "5"},          // backquotes quote only inside braces
      {"{'}'>}>", "6"},           {"", "none"},              {"{>", "none"},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(at(tag_end(text, 0, static_cast<uint32_t>(text.size()))), c.end) << c.text;
  }
  // Nothing at or past `to` counts.
  EXPECT_EQ(at(tag_end("ab>", 0, 2)), "none");
  EXPECT_EQ(at(tag_end("'>'>", 0, 3)), "none");
}

TEST(Markup, ClosingBrace) {
  struct Case {
    const char* text;  // the inside of a brace, searched from offset 0
    const char* close;
  } cases[] = {
      {"a}", "1"},                {"{a}}", "3"},             {"a", "none"},
      {"'}'}", "3"},              {"\"}\"}", "3"},           {"`}`}", "3"},
      {"'\\'}'}", "5"},           {"`${a}`}", "6"},          // a template literal is one quoted run
      {"'}", "none"},             {"{{}", "none"},           {"'a\\", "none"},
      // Comments hide quotes and braces; "//" after ':' is no comment.
      {"// it's }\n}", "10"},     {"/* '}' */}", "9"},       {"a ://x}", "6"},
      {"// }", "none"},           {"/* }", "none"},          {"/*/ }", "none"},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(at(closing_brace(text, 0, static_cast<uint32_t>(text.size()))), c.close) << c.text;
  }
  EXPECT_EQ(at(closing_brace("ab}", 0, 2)), "none");
}

TEST(Markup, FindIgnoringCase) {
  struct Case {
    const char* text;
    uint32_t from;
    const char* found;
  } cases[] = {
      {"x<SCRIPT", 0, "1"},  {"<Script><script", 1, "8"},  {"<scrip", 0, "6"},  {"<scriptx", 0, "0"},
      {"", 0, "0"},          {"<script", 5, "7"},
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(std::to_string(find_ignoring_case(text, c.from, static_cast<uint32_t>(text.size()), "<script")),
              c.found)
        << c.text;
  }
}

}  // namespace
}  // namespace vrn::markup
