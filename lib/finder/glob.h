// Glob patterns matched against whole '/'-separated paths.
//
// "**" crosses segments when it is a whole segment ("**/a", "a/**/b",
// "a/**"; a "**/" matches zero or more directories); elsewhere it is a plain
// "*". "{a,b}" gives alternatives (which may hold "/" and nest), "[...]" is a
// character class ("[!a]" and "[^a]" negate it, "[]a]" holds "]"), a
// backslash stands for "/" and matches a backslash of the path too (names
// may hold one), and is never an escape; matching is case-sensitive and
// covers the whole candidate. "?" and class members are whole UTF-8
// characters.
//
// A pattern compiles to a small automaton that is simulated over the
// candidate, so matching is linear in the candidate's length whatever the
// number of "*"; common shapes (a literal path, "**/name", "**/*.ext",
// "prefix/**") are answered by a direct string test instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrn {

struct GlobOptions {
  // "*", "?" and classes stay inside one path segment (framework globs).
  // Off: they match any character, "/" included (discovery, entry and test
  // globs).
  bool literal_separator = false;
  // An empty alternative ("{,a}") matches the empty text. Off: empty
  // alternatives are dropped, and a group left with none matches nothing.
  bool empty_alternates = false;
  // A backslash escapes the next character instead of standing for "/"
  // (ignore files only).
  bool backslash_escape = false;
};

class Glob {
 public:
  // A compiled pattern, or nothing with `err` set when it does not compile
  // (an unclosed "[" or "{", a reversed range, a pattern too long or too
  // deeply nested).
  static std::optional<Glob> compile(std::string_view pattern, const GlobOptions& options, std::string* err);

  bool matches(std::string_view path) const;
  const std::string& pattern() const { return pattern_; }

  Glob(const Glob&);
  Glob& operator=(const Glob&);
  Glob(Glob&&) noexcept;
  Glob& operator=(Glob&&) noexcept;
  ~Glob();

  struct Program;  // the compiled form, shared by copies

 private:
  friend class GlobSet;
  Glob() = default;
  std::string pattern_;
  std::shared_ptr<const Program> program_;
};

// Several globs; a path matches the set when it matches any of them. Safe to
// share between threads once built.
//
// A path is tested against all the globs at once: a glob whose
// alternatives ("{a,b}") spell out a few patterns of the direct shapes
// (a literal path, "**/name", "**/*.ext", "prefix/**", "**/dir/**"...) is
// filed as those literals in hash sets, so matching costs a lookup per
// distinct literal length rather than a run per glob. Only the other globs
// run their automata, and only on paths that hold the longest literal
// such a glob requires.
class GlobSet {
 public:
  void add(Glob glob);
  bool matches(std::string_view path) const;
  // The position (in the order added) of the last glob that matches the
  // path, for rules where the last match decides; the same lookups as
  // matches(), plus the automata of later globs only.
  std::optional<size_t> last_match(std::string_view path) const;
  bool empty() const { return globs_.empty(); }
  size_t size() const { return globs_.size(); }

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // Literal text -> the last glob that files it.
  using TextMap = std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>>;
  // Literals looked up by the path's tail or head of each length present.
  struct ByLength {
    TextMap texts;
    std::vector<size_t> lengths;  // ascending, distinct
    void add(std::string text, uint32_t glob);
  };
  struct Infix {
    std::string text;
    uint32_t glob;
  };

  std::vector<Glob> globs_;
  std::optional<uint32_t> everything_;  // the last glob that matches any path
  TextMap exact_;             // the whole path
  ByLength suffixes_;         // the path ends with one
  ByLength prefixes_;         // the path starts with one
  TextMap directories_;       // a component other than the last equals one
  std::vector<Infix> infixes_;        // the path contains one
  std::vector<size_t> automata_;      // positions in globs_ of the others, ascending
};

// Literal text made safe for insertion into a glob: each of "?", "*", "[",
// "]", "{", "}" is enclosed in square brackets.
std::string escape_glob(std::string_view literal);

}  // namespace vrn
