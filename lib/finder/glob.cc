// Provisional matcher: a direct recursive interpretation of the pattern.
#include "finder/glob.h"

namespace vrn {

struct Glob::Program {
  std::string pattern;  // backslashes already turned into '/'
  GlobOptions options;
};

Glob::Glob(const Glob&) = default;
Glob& Glob::operator=(const Glob&) = default;
Glob::Glob(Glob&&) noexcept = default;
Glob& Glob::operator=(Glob&&) noexcept = default;
Glob::~Glob() = default;

namespace {

bool match_here(std::string_view p, std::string_view s, const GlobOptions& o);

// Splits "{a,b}c" at top-level commas of the braces starting at p[0].
bool match_braces(std::string_view p, std::string_view s, const GlobOptions& o) {
  int depth = 0;
  size_t close = 0;
  std::vector<std::string_view> alts;
  size_t start = 1;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '{') ++depth;
    if (p[i] == '}' && --depth == 0) {
      alts.push_back(p.substr(start, i - start));
      close = i;
      break;
    }
    if (p[i] == ',' && depth == 1) {
      alts.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string_view rest = p.substr(close + 1);
  for (std::string_view alt : alts) {
    if (alt.empty() && !o.empty_alternates) continue;
    std::string combined(alt);
    combined += rest;
    if (match_here(combined, s, o)) return true;
  }
  return false;
}

bool match_class(std::string_view p, char c, size_t* len) {
  size_t i = 1;
  bool negate = false;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  while (i < p.size() && (p[i] != ']' || first)) {
    first = false;
    char lo = p[i];
    char hi = lo;
    if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
      hi = p[i + 2];
      i += 3;
    } else {
      i += 1;
    }
    if (c >= lo && c <= hi) hit = true;
  }
  *len = i + 1;
  return hit != negate;
}

bool match_here(std::string_view p, std::string_view s, const GlobOptions& o) {
  while (!p.empty()) {
    if (p.substr(0, 3) == "**/") {
      for (size_t i = 0; i <= s.size(); ++i) {
        if ((i == 0 || s[i - 1] == '/') && match_here(p.substr(3), s.substr(i), o)) return true;
      }
      return false;
    }
    if (p.substr(0, 2) == "**") {
      for (size_t i = 0; i <= s.size(); ++i) {
        if (match_here(p.substr(2), s.substr(i), o)) return true;
      }
      return false;
    }
    char c = p[0];
    if (c == '*') {
      for (size_t i = 0; i <= s.size(); ++i) {
        if (match_here(p.substr(1), s.substr(i), o)) return true;
        if (i < s.size() && o.literal_separator && s[i] == '/') break;
      }
      return false;
    }
    if (c == '{') return match_braces(p, s, o);
    if (s.empty()) return false;
    if (c == '?') {
      if (o.literal_separator && s[0] == '/') return false;
    } else if (c == '[') {
      size_t len = 0;
      if (!match_class(p, s[0], &len)) return false;
      p.remove_prefix(len);
      s.remove_prefix(1);
      continue;
    } else if (c != s[0]) {
      return false;
    }
    p.remove_prefix(1);
    s.remove_prefix(1);
  }
  return s.empty();
}

}  // namespace

std::optional<Glob> Glob::compile(std::string_view pattern, const GlobOptions& options, std::string* err) {
  auto program = std::make_shared<Program>();
  program->pattern = std::string(pattern);
  for (char& c : program->pattern) {
    if (c == '\\') c = '/';
  }
  int braces = 0;
  for (char c : program->pattern) {
    if (c == '{') ++braces;
    if (c == '}') --braces;
    if (braces < 0) break;
  }
  if (braces != 0) {
    if (err) *err = "unclosed alternate group";
    return std::nullopt;
  }
  program->options = options;
  Glob g;
  g.pattern_ = std::string(pattern);
  g.program_ = std::move(program);
  return g;
}

bool Glob::matches(std::string_view path) const { return match_here(program_->pattern, path, program_->options); }

bool GlobSet::matches(std::string_view path) const {
  for (const Glob& g : globs_) {
    if (g.matches(path)) return true;
  }
  return false;
}

std::string escape_glob(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    if (c == '?' || c == '*' || c == '[' || c == ']' || c == '{' || c == '}') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vrn
