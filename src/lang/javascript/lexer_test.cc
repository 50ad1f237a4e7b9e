/*
 * Tests for the lexer. Each test lexes a short text and checks the tokens' source slices, kinds,
 * flags or cooked values. The tokens() helper only calls next(), so a '/' always stays a
 * punctuator there; the rescans the parser would make are exercised only by driving a Lexer by
 * hand in ContextualRescans.
 */
#include "lang/javascript/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrn::js {
namespace {

// The tokens of a text lexed without context (no regular expressions), as
// their source slices; "!" marks a fatal stop.
std::vector<std::string> tokens(std::string_view text, bool module = true) {
  Diagnostics diags;
  Lexer lx(text, &diags, module);
  std::vector<std::string> out;
  // The loop also ends at the kEof that follows a fatal error, so the "!" pushed below is the only
  // sign that lexing stopped early.
  for (lx.next(); lx.tok.kind != Tok::kEof; lx.next())
    out.emplace_back(text.substr(lx.tok.start, lx.tok.end - lx.tok.start));
  if (diags.fatal) out.emplace_back("!");
  return out;
}

using V = std::vector<std::string>;

TEST(Lexer, Numbers) {
  EXPECT_EQ(tokens("0x1F 0o17 0b101 1_000_000 1e-3 .5 5. 0.5e+2 10n 0xFFn"),
            (V{"0x1F", "0o17", "0b101", "1_000_000", "1e-3", ".5", "5.", "0.5e+2", "10n", "0xFFn"}));
  // The first dot is taken into the number "5.", so the second dot becomes a member access before
  // toString.
  EXPECT_EQ(tokens("5..toString"), (V{"5.", ".", "toString"}));
  // These legacy forms lex as single numbers without a fatal stop; by the header's Token fields,
  // they are left for strict-mode checks.
  EXPECT_EQ(tokens("010 08 09.5"), (V{"010", "08", "09.5"}));
  // Each of these must end in a fatal stop: doubled or trailing separators, a prefix with no
  // digits, a digit outside its base, an exponent with no digits, a name glued to a number, a
  // BigInt with a fraction, and a separator after a leading 0.
  for (const char* bad : {"1__0", "1_", "0x", "0b2", "1e", "3in", "1.5n", "0_1"})
    EXPECT_EQ(tokens(bad).back(), "!") << bad;
}

TEST(Lexer, StringsAndCookedValues) {
  // The arena and diagnostics are shared by all cases; each cooked view points into the arena.
  TextArena arena;
  Diagnostics diags;
  struct Case {
    const char* source;  // a string literal
    const char* cooked;
  } cases[] = {
      {R"('a\nb')", "a\nb"},
      {R"("\x41\u0042\u{43}")", "ABC"},
      {R"('\uD83D\uDE00')", "\xF0\x9F\x98\x80"},
      {"'a\\\nb'", "ab"},
      {R"('\0')", std::string_view("\0", 1).data()},
      {R"('\101')", "A"},
      {R"('\q')", "q"},
  };
  for (const Case& c : cases) {
    std::string_view text = c.source;
    Lexer lx(text, &diags, true);
    lx.next();
    ASSERT_EQ(lx.tok.kind, Tok::kString) << c.source;
    EXPECT_TRUE(lx.tok.escaped);
    // The +1 and -1 drop the quotes, because cook_string takes only the text inside them.
    std::string_view cooked = lx.cook_string(lx.tok.start + 1, lx.tok.end - 1, arena);
    // The "\0" case is compared apart from the others: a const char* expected value would stop at
    // the NUL and compare as empty.
    if (std::string_view(c.source) == R"('\0')") EXPECT_EQ(cooked, std::string_view("\0", 1));
    else EXPECT_EQ(cooked, c.cooked) << c.source;
  }
  for (const char* bad : {"'open", "'a\nb'", R"('\x4')", R"('\u{110000}')", R"('\u12')"})
    EXPECT_EQ(tokens(bad).back(), "!") << bad;
}

TEST(Lexer, IdentifiersAndKeywords) {
  // A Unicode escape stays inside the token's source slice; only the cook_* methods decode it.
  EXPECT_EQ(tokens("café ünïcödé _$ a\\u0062c ℘x"), (V{"café", "ünïcödé", "_$", "a\\u0062c", "℘x"}));
  Diagnostics diags;
  Lexer lx("\\u0069f if", &diags, true);
  lx.next();
  EXPECT_EQ(lx.tok.kind, Tok::kIdentifier);  // an escaped keyword is a name
  lx.next();
  EXPECT_EQ(lx.tok.kind, Tok::kIf);
  // A '#' followed by a space is a lone '#' token, not the start of a private name.
  EXPECT_EQ(tokens("#priv # x"), (V{"#priv", "#", "x"}));
  // An escape that decodes to a character not allowed in names is a fatal error.
  EXPECT_EQ(tokens("a\\u0020").back(), "!");
}

TEST(Lexer, PunctuatorsTakeTheLongestMatch) {
  // "?.5" splits into '?' and ".5", because "?." followed by a digit is not optional chaining.
  EXPECT_EQ(tokens("a>>>=b?.c?\?=d**=e...f=>g?.5"),
            (V{"a", ">>>=", "b", "?.", "c", "?\?=", "d", "**=", "e", "...", "f", "=>", "g", "?", ".5"}));
}

TEST(Lexer, CommentsAndLineBreaks) {
  Diagnostics diags;
  std::string_view text = "a /* x\n */ b // y\u2028c";
  Lexer lx(text, &diags, true);
  lx.next();
  lx.next();
  EXPECT_EQ(text.substr(lx.tok.start, 1), "b");
  EXPECT_TRUE(lx.tok.nl_before);  // the line break inside the block comment counts
  lx.next();
  EXPECT_EQ(text.substr(lx.tok.start, 1), "c");
  EXPECT_TRUE(lx.tok.nl_before);  // U+2028 ends the line comment
  // Both comments are recorded, the block comment first; restore() truncates this list back to a
  // saved count.
  ASSERT_EQ(lx.comments.size(), 2u);
  EXPECT_TRUE(lx.comments[0].block);
  // HTML-like comments exist only in scripts.
  EXPECT_EQ(tokens("a <!-- b\n--> c\nd", false), (V{"a", "d"}));
  // In a module, the same characters lex as ordinary punctuators.
  EXPECT_EQ(tokens("a <!-- b", true), (V{"a", "<", "!", "--", "b"}));
}

TEST(Lexer, ContextualRescans) {
  Diagnostics diags;
  // One text drives each rescan in turn, and next() resumes from wherever the previous rescan
  // ended.
  std::string_view text = "/[/]+/gi }tail` >>=";
  Lexer lx(text, &diags, true);
  lx.next();
  ASSERT_EQ(lx.tok.kind, Tok::kSlash);
  // The regex is re-read from the '/', so the '/' inside the class does not end it, and the gi
  // flags become part of the token.
  lx.rescan_regex();
  EXPECT_EQ(lx.tok.kind, Tok::kRegExp);
  EXPECT_EQ(text.substr(lx.tok.start, lx.tok.end - lx.tok.start), "/[/]+/gi");
  lx.next();
  ASSERT_EQ(lx.tok.kind, Tok::kRBrace);
  // The '}' is re-read as the rest of a template up to the backquote, which makes it a tail.
  lx.rescan_template_continuation();
  EXPECT_EQ(lx.tok.kind, Tok::kTemplateTail);
  lx.next();
  ASSERT_EQ(lx.tok.kind, Tok::kShrEq);
  // Only the first '>' of ">>=" is kept, so the next next() resumes at ">=".
  lx.split_gt();
  EXPECT_EQ(lx.tok.kind, Tok::kGt);
  lx.next();
  EXPECT_EQ(lx.tok.kind, Tok::kGtEq);
}

}  // namespace
}  // namespace vrn::js
