/*
 * Checks parse_cargo_message on kMessage, a full compiler message full of ignored keys, and on
 * variants that with() makes by swapping one piece of its text. Each case therefore differs from
 * an accepted line in one place. The tests cover fields read back, absent or null keys, records
 * written as arrays, rejected lines and the nesting bound.
 */
#include "rustc/cargo_message.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

// A compiler message in the compiler's shape, with the keys this reader
// ignores ("rendered", "children", "level", span ranges, ...).
constexpr const char* kMessage =
    R"({"reason":"compiler-message","package_id":"path+file:///w/crates/app#0.1.0",)"
    R"("manifest_path":"/w/crates/app/Cargo.toml","target":{"kind":["bin"],"crate_types":["bin"],)"
    R"("name":"app","src_path":"/w/crates/app/src/main.rs","edition":"2021","doc":true,"doctest":false,"test":true},)"
    R"("message":{"rendered":"warning: unused import","$message_type":"diagnostic","children":[{"children":[],)"
    R"("code":null,"level":"note","message":"on by default","rendered":null,"spans":[]}],"level":"warning",)"
    R"("message":"unused import: `std::io`","spans":[{"byte_end":12,"byte_start":4,"column_end":13,)"
    R"("column_start":5,"expansion":null,"file_name":"crates/app/src/main.rs","is_primary":true,"label":null,)"
    R"("line_end":1,"line_start":1,"suggested_replacement":null,"suggestion_applicability":null,)"
    R"("text":[{"highlight_end":13,"highlight_start":5,"text":"use std::io;"}]}],)"
    R"("code":{"code":"unused_imports","explanation":null}}})";

// kMessage with one piece of text replaced.
std::string with(std::string_view from, std::string_view to) {
  // Only the first match is replaced. Pieces such as "level":"note" are chosen so that their first
  // match is the one meant, here the one inside the ignored "children".
  std::string s = kMessage;
  size_t at = s.find(from);
  // A piece that no longer occurs fails the test here. Otherwise the unchanged kMessage would
  // parse, and a rejection case would fail for a misleading reason or an acceptance case would
  // test nothing.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(CargoMessage, ReadsTheCompilersShape) {
  std::optional<CargoMessage> m = parse_cargo_message(kMessage);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->reason, "compiler-message");
  EXPECT_EQ(m->manifest_path, "/w/crates/app/Cargo.toml");
  ASSERT_TRUE(m->target);
  EXPECT_EQ(m->target->kind, std::vector<std::string>{"bin"});
  ASSERT_TRUE(m->message);
  EXPECT_EQ(m->message->message, "unused import: `std::io`");
  ASSERT_TRUE(m->message->code);
  EXPECT_EQ(m->message->code->code, "unused_imports");
  ASSERT_EQ(m->message->spans.size(), 1u);
  const Span& s = m->message->spans[0];
  EXPECT_EQ(s.file_name, "crates/app/src/main.rs");
  EXPECT_EQ(s.line_start, 1u);
  EXPECT_EQ(s.column_start, 5u);
  EXPECT_TRUE(s.is_primary);
  // "expansion": null counts as absent, so the span is not inside a macro expansion.
  EXPECT_FALSE(s.expansion);
  ASSERT_EQ(s.text.size(), 1u);
  EXPECT_EQ(s.text[0].text, "use std::io;");
  EXPECT_EQ(s.text[0].highlight_start, 5u);
  EXPECT_EQ(s.text[0].highlight_end, 13u);
}

TEST(CargoMessage, OptionalAndDefaultedFields) {
  // Only "reason" is required at the top. The unknown "success" key is ignored, and the three
  // optional members stay empty.
  std::optional<CargoMessage> bare = parse_cargo_message(R"({"reason":"build-finished","success":true})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->manifest_path || bare->target || bare->message);

  // A null code leaves the diagnostic itself present, with no code.
  std::optional<CargoMessage> null_code = parse_cargo_message(with(R"("code":{"code":"unused_imports","explanation":null})", R"("code":null)"));
  ASSERT_TRUE(null_code && null_code->message);
  EXPECT_FALSE(null_code->message->code);

  // "kind", "code" and "spans" are not required. An empty target object gives an empty kind list,
  // and a diagnostic with only its message has no spans.
  std::optional<CargoMessage> no_spans = parse_cargo_message(R"({"reason":"r","target":{},"message":{"message":"m"}})");
  ASSERT_TRUE(no_spans && no_spans->target && no_spans->message);
  EXPECT_TRUE(no_spans->target->kind.empty());
  EXPECT_TRUE(no_spans->message->spans.empty());

  // An expansion of any shape but null marks the span.
  for (const char* expansion : {R"({"span":{},"macro_decl_name":"m!"})", "0", "[]", R"("x")"}) {
    // Only null counts as no expansion, so an object, a number, an empty array and a string all
    // set the flag.
    std::optional<CargoMessage> m = parse_cargo_message(with(R"("expansion":null)", std::string(R"("expansion":)") + expansion));
    ASSERT_TRUE(m) << expansion;
    EXPECT_TRUE(m->message->spans[0].expansion) << expansion;
  }
}

TEST(CargoMessage, RecordsAsArraysOfTheirFields) {
  // Array positions follow declaration order. The message is reason, manifest_path, target,
  // message. The target is [kind], the diagnostic is [message, code, spans] and the code is
  // [code]. The span is [file_name, line_start, column_start, is_primary, expansion]; its text is
  // left out, which leaves text empty.
  std::optional<CargoMessage> m = parse_cargo_message(
      R"(["compiler-message", "a/Cargo.toml", [["test"]], ["dead", ["dead_code"], [["src/a.rs", 3, 1, true, null]]]])");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->manifest_path, "a/Cargo.toml");
  EXPECT_EQ(m->target->kind, std::vector<std::string>{"test"});
  EXPECT_EQ(m->message->code->code, "dead_code");
  ASSERT_EQ(m->message->spans.size(), 1u);
  EXPECT_EQ(m->message->spans[0].line_start, 3u);
  EXPECT_FALSE(m->message->spans[0].expansion);
  EXPECT_TRUE(m->message->spans[0].text.empty());
  // Objects and arrays mix: this message is an array inside an object, and each span line is
  // [text, highlight_start, highlight_end]. The j delimiter is needed because the text contains
  // )".
  m = parse_cargo_message(R"j({"reason":"x","message":["m",null,[["f",1,1,true,null,[["fn f()",4,5]]]]]})j");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->message->spans[0].text.size(), 1u);
  EXPECT_EQ(m->message->spans[0].text[0].highlight_end, 5u);

  // Trailing optional fields may be left out; required ones may not.
  EXPECT_TRUE(parse_cargo_message(R"(["compiler-message"])"));
  // Four values leave out the optional expansion and text. Three leave out the required
  // is_primary, and an empty array lacks the required reason.
  EXPECT_TRUE(parse_cargo_message(R"({"reason":"x","message":["m",null,[["f",1,1,false]]]})"));
  EXPECT_FALSE(parse_cargo_message(R"({"reason":"x","message":["m",null,[["f",1,1]]]})"));
  EXPECT_FALSE(parse_cargo_message("[]"));
  // More values than fields.
  EXPECT_FALSE(parse_cargo_message(R"(["r", null, null, null, 5])"));
}

// The duplicate "level" sits in the ignored children, so repeated keys are rejected even where no
// value is read.
TEST(CargoMessage, RejectsTheLine) {
  const std::string cases[] = {
      // Required keys missing.
      R"({"manifest_path":"Cargo.toml"})",
      with(R"("reason":"compiler-message",)", ""),
      with(R"("level":"warning","message":"unused import: `std::io`",)", R"("level":"warning",)"),
      with(R"({"code":"unused_imports","explanation":null})", R"({"explanation":null})"),
      with(R"("file_name":"crates/app/src/main.rs",)", ""),
      with(R"("line_start":1,)", ""),
      with(R"("column_start":5,)", ""),
      with(R"("is_primary":true,)", ""),
      // Wrong types.
      with(R"("reason":"compiler-message")", R"("reason":7)"),
      with(R"("reason":"compiler-message")", R"("reason":null)"),
      with(R"("manifest_path":"/w/crates/app/Cargo.toml")", R"("manifest_path":["x"])"),
      with(R"("kind":["bin"])", R"("kind":"bin")"),
      with(R"("kind":["bin"])", R"("kind":null)"),
      with(R"("kind":["bin"])", R"("kind":["bin",1])"),
      with(R"("line_start":1)", R"("line_start":"1")"),
      with(R"("line_start":1)", R"("line_start":-1)"),
      with(R"("line_start":1)", R"("line_start":1.0)"),
      with(R"("line_start":1)", R"("line_start":4294967296)"),
      with(R"("is_primary":true)", R"("is_primary":1)"),
      with(R"("spans":[{)", R"("spans":[7,{)"),
      with(R"("code":{"code":"unused_imports","explanation":null})", R"("code":"unused_imports")"),
      with(R"("text":[{)", R"("text":[7,{)"),
      with(R"("highlight_end":13,)", ""),
      with(R"("highlight_start":5)", R"("highlight_start":"5")"),
      // A key twice, in the message or deep in an ignored part.
      with(R"("reason":"compiler-message",)", R"("reason":"compiler-message","reason":"compiler-message",)"),
      with(R"("level":"note")", R"("level":"note","level":"note")"),
      // Text after the object; not an object.
      std::string(kMessage) + " x",
      std::string(kMessage) + "{}",
      R"("compiler-message")",
      "{not json}",
  };
  for (const std::string& line : cases) EXPECT_FALSE(parse_cargo_message(line)) << line;
  // 4294967295 is the largest uint32_t, just below the rejected 4294967296 case above.
  EXPECT_TRUE(parse_cargo_message(with(R"("line_start":1)", R"("line_start":4294967295)")));
}

// deep(n) builds n levels: the outer object plus n - 1 nested arrays in the ignored "x". For
// example, deep(3) is {"reason":"r","x":[[]]}. A depth of 128 equals kCargoMessageMaxDepth and is
// accepted; one more level rejects the line.
TEST(CargoMessage, BoundsTheNesting) {
  auto deep = [](size_t levels) {
    // The message object is one level; the ignored value adds the rest.
    return R"({"reason":"r","x":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(parse_cargo_message(deep(128)));
  EXPECT_FALSE(parse_cargo_message(deep(129)));
}

}  // namespace
}  // namespace vrn
