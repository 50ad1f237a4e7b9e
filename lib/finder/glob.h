// Glob patterns matched against whole '/'-separated paths.
//
// "**" crosses segments (a "**/" matches zero or more directories), "{a,b}"
// gives alternatives (which may hold "/"), "[...]" is a character class, a
// backslash stands for "/" and is never an escape, and matching is
// case-sensitive and covers the whole candidate.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

struct GlobOptions {
  // "*" and "?" stay inside one path segment (framework globs). Off: they
  // match any character, "/" included (discovery, entry and test globs).
  bool literal_separator = false;
  // An empty alternative ("{,a}") matches the empty text.
  bool empty_alternates = false;
};

class Glob {
 public:
  // A compiled pattern, or nothing with `err` set when it does not compile.
  static std::optional<Glob> compile(std::string_view pattern, const GlobOptions& options, std::string* err);

  bool matches(std::string_view path) const;
  const std::string& pattern() const { return pattern_; }

  Glob(const Glob&);
  Glob& operator=(const Glob&);
  Glob(Glob&&) noexcept;
  Glob& operator=(Glob&&) noexcept;
  ~Glob();

  struct Program;  // the compiled form

 private:
  Glob() = default;
  std::string pattern_;
  std::shared_ptr<const Program> program_;
};

// Several globs; a path matches the set when it matches any of them.
class GlobSet {
 public:
  void add(Glob glob) { globs_.push_back(std::move(glob)); }
  bool matches(std::string_view path) const;
  bool empty() const { return globs_.empty(); }
  size_t size() const { return globs_.size(); }

 private:
  std::vector<Glob> globs_;
};

// Literal text made safe for insertion into a glob: each of "?", "*", "[",
// "]", "{", "}" is enclosed in square brackets.
std::string escape_glob(std::string_view literal);

}  // namespace vrn
