// Glob compilation: the pattern is read into tokens; a token list of a
// common shape becomes a direct string test, anything else a Thompson
// automaton whose epsilon closures are computed once, so a match is one pass
// over the candidate keeping a bit set of live states.
#include "finder/glob.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/utf8.h"

namespace vrn {

namespace {

constexpr size_t kMaxPatternBytes = 16 * 1024;
constexpr size_t kMaxGroupDepth = 16;
constexpr uint32_t kNone = UINT32_MAX;

enum class Tok : uint8_t {
  Char,         // one literal character
  Sep,          // a backslash: "/" or "\" of the path
  AnyButSep,    // "?" inside a segment
  AnyChar,      // "?" crossing "/"
  StarButSep,   // "*" inside a segment
  Star,         // "*" crossing "/", or "**" at the end of a segment
  RecDirs,      // "**/": zero or more whole directories
  Class,        // "[...]"
  Open,         // "{"
  Or,           // "," inside braces
  Close,        // "}"
};

struct Token {
  Tok kind;
  char32_t cp = 0;   // Char
  uint32_t cls = 0;  // Class: index into the class table
};

enum class AtomKind : uint8_t { Char, Sep, AnyButSep, AnyChar, Class };

struct Atom {
  AtomKind kind;
  char32_t cp = 0;
  uint32_t cls = 0;
};

struct CharClass {
  uint64_t ascii[2] = {0, 0};
  std::vector<std::pair<char32_t, char32_t>> ranges;  // members above ASCII
  bool negated = false;
  bool exclude_sep = false;

  void add(char32_t lo, char32_t hi) {
    for (char32_t c = lo; c <= hi && c < 128; ++c) ascii[c >> 6] |= uint64_t{1} << (c & 63);
    if (hi >= 128) ranges.emplace_back(lo < 128 ? 128 : lo, hi);
  }
  bool contains(char32_t c) const {
    if (exclude_sep && c == '/') return false;
    bool in = false;
    if (c < 128) {
      in = (ascii[c >> 6] >> (c & 63)) & 1;
    } else {
      for (const auto& [lo, hi] : ranges) {
        if (c >= lo && c <= hi) {
          in = true;
          break;
        }
      }
    }
    return in != negated;
  }
};

enum class Strategy : uint8_t {
  Exact,            // path == a
  ComponentSuffix,  // path == a, or path ends with "/" + a
  Suffix,           // path ends with a
  Prefix,           // path starts with a
  Infix,            // path starts with a, or contains "/" + a
  Contains,         // path contains a
  Everything,
  Automaton,
};

void append_cp(std::string* out, char32_t cp) { append_utf8(out, cp); }

char32_t next_cp(std::string_view s, size_t* i) {
  auto b = static_cast<unsigned char>(s[*i]);
  if (b < 0x80) {
    ++*i;
    return b;
  }
  return decode_utf8(s, i);
}

}  // namespace

struct Glob::Program {
  Strategy strategy = Strategy::Automaton;
  std::string text;        // the literal of the direct tests
  std::string slash_text;  // "/" + text, for ComponentSuffix and Infix

  // For glob sets: the glob as the union of direct tests its alternatives
  // spell out (`expanded`; none when a group keeps no alternative), or else
  // the longest literal every match holds outside groups.
  struct Direct {
    Strategy strategy;
    std::string text;
  };
  bool expanded = false;
  std::vector<Direct> direct;
  std::string required;

  // The automaton: atoms are the states that consume a character.
  std::vector<Atom> atoms;
  std::vector<CharClass> classes;
  std::vector<uint32_t> follow_begin;  // atoms.size() + 1 offsets into follow
  std::vector<uint32_t> follow;        // the atoms live after atom i consumed
  std::vector<uint8_t> follow_match;   // the end is reached after atom i
  std::vector<uint32_t> start;         // the atoms live before any input
  bool start_match = false;

  bool accepts(const Atom& a, char32_t c) const {
    switch (a.kind) {
      case AtomKind::Char: return a.cp == c;
      case AtomKind::Sep: return c == '/' || c == '\\';
      case AtomKind::AnyButSep: return c != '/';
      case AtomKind::AnyChar: return true;
      case AtomKind::Class: return classes[a.cls].contains(c);
    }
    return false;
  }

  bool run(std::string_view s) const;
  bool matches(std::string_view s) const;
};

namespace {

// Reads a pattern into tokens; false with `err` set when it does not compile.
class Tokenizer {
 public:
  Tokenizer(std::string_view pattern, const GlobOptions& options, std::vector<CharClass>* classes)
      : p_(pattern), o_(options), classes_(classes) {}

  bool run(std::vector<Token>* out, std::string* err) {
    out_ = out;
    while (i_ < p_.size()) {
      char c = p_[i_];
      if (c == '*') {
        read_stars();
      } else if (c == '?') {
        ++i_;
        push({o_.literal_separator ? Tok::AnyButSep : Tok::AnyChar});
      } else if (c == '[') {
        if (!read_class(err)) return false;
      } else if (c == '{') {
        if (groups_.size() >= kMaxGroupDepth) {
          *err = "alternate groups nested too deeply";
          return false;
        }
        ++i_;
        groups_.push_back(at_seg_start_);
        push({Tok::Open});
        at_seg_start_ = groups_.back();
      } else if (c == ',' && !groups_.empty()) {
        ++i_;
        push({Tok::Or});
        at_seg_start_ = groups_.back();
      } else if (c == '}' && !groups_.empty()) {
        ++i_;
        groups_.pop_back();
        push({Tok::Close});
      } else if (c == '\\' && !o_.backslash_escape) {
        // It stands for "/", and matches a backslash too: a name that
        // holds one is printed with it and can be given back as it reads.
        ++i_;
        push({Tok::Sep});
        at_seg_start_ = true;
      } else {
        char32_t cp = 0;
        if (!read_char(&cp, err)) return false;
        push({Tok::Char, cp});
        at_seg_start_ = cp == '/';
      }
    }
    if (!groups_.empty()) {
      *err = "unclosed alternate group; missing '}'";
      return false;
    }
    return true;
  }

 private:
  void push(Token t) {
    // Runs of the same star collapse, as do consecutive "**/".
    if (!out_->empty() && out_->back().kind == t.kind &&
        (t.kind == Tok::Star || t.kind == Tok::StarButSep || t.kind == Tok::RecDirs)) {
      return;
    }
    out_->push_back(t);
    at_seg_start_ = false;
  }

  bool is_sep_at(size_t j) const { return p_[j] == '/' || (p_[j] == '\\' && !o_.backslash_escape); }

  void read_stars() {
    size_t j = i_;
    while (j < p_.size() && p_[j] == '*') ++j;
    Tok one = o_.literal_separator ? Tok::StarButSep : Tok::Star;
    if (j - i_ == 1) {
      i_ = j;
      push({one});
      return;
    }
    bool starts_segment = at_seg_start_;
    bool ends_segment = j == p_.size() || is_sep_at(j) || (!groups_.empty() && (p_[j] == ',' || p_[j] == '}'));
    i_ = j;
    if (!starts_segment || !ends_segment) {
      push({one});
    } else if (i_ < p_.size() && is_sep_at(i_)) {
      ++i_;
      push({Tok::RecDirs});
      at_seg_start_ = true;
    } else {
      push({Tok::Star});
    }
  }

  // One literal character at i_: a backslash is "/" or, with escapes, the
  // character after it.
  bool read_char(char32_t* cp, std::string* err) {
    if (p_[i_] == '\\') {
      if (!o_.backslash_escape) {
        ++i_;
        *cp = '/';
        return true;
      }
      if (i_ + 1 >= p_.size()) {
        *err = "dangling '\\'";
        return false;
      }
      ++i_;
    }
    *cp = next_cp(p_, &i_);
    return true;
  }

  bool read_class(std::string* err) {
    CharClass cls;
    cls.exclude_sep = o_.literal_separator;
    ++i_;
    if (i_ < p_.size() && (p_[i_] == '!' || p_[i_] == '^')) {
      cls.negated = true;
      ++i_;
    }
    bool first = true;
    while (true) {
      if (i_ >= p_.size()) {
        *err = "unclosed character class; missing ']'";
        return false;
      }
      if (p_[i_] == ']' && !first) {
        ++i_;
        break;
      }
      first = false;
      char32_t lo = 0;
      if (!read_char(&lo, err)) return false;
      char32_t hi = lo;
      // A backslash member matches a backslash of the path as well.
      if (lo == '/' && p_[i_ - 1] == '\\' && !o_.backslash_escape) cls.add('\\', '\\');
      if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
        ++i_;
        if (!read_char(&hi, err)) return false;
        if (hi < lo) {
          *err = "invalid range in character class";
          return false;
        }
      }
      cls.add(lo, hi);
    }
    classes_->push_back(std::move(cls));
    push({Tok::Class, 0, static_cast<uint32_t>(classes_->size() - 1)});
    return true;
  }

  std::string_view p_;
  const GlobOptions& o_;
  std::vector<CharClass>* classes_;
  std::vector<Token>* out_ = nullptr;
  std::vector<bool> groups_;  // per open group: did it start a segment
  size_t i_ = 0;
  bool at_seg_start_ = true;
};

// Picks a direct string test for token lists of a common shape.
bool choose_strategy(const std::vector<Token>& toks, Glob::Program* prog) {
  // Shape: literal runs collapse into one 'L' each.
  std::string shape;
  std::string lits[2];
  int nlit = 0;
  for (size_t i = 0; i < toks.size(); ++i) {
    switch (toks[i].kind) {
      case Tok::Char:
        if (shape.empty() || shape.back() != 'L') {
          if (nlit == 2) return false;
          shape += 'L';
          ++nlit;
        }
        append_cp(&lits[nlit - 1], toks[i].cp);
        break;
      case Tok::Star: shape += '*'; break;
      case Tok::StarButSep: shape += 's'; break;
      case Tok::RecDirs: shape += 'R'; break;
      default: return false;
    }
  }
  const std::string& l = lits[0];
  bool l_has_sep = l.find('/') != std::string::npos;
  auto set = [&](Strategy s) {
    prog->strategy = s;
    prog->text = l;
    prog->slash_text = "/" + l;
    return true;
  };
  if (shape.empty() || shape == "L") return set(Strategy::Exact);
  if (shape == "*" || shape == "R*" || shape == "Rs") return set(Strategy::Everything);
  if (shape == "RL") return set(Strategy::ComponentSuffix);
  if (shape == "*L" || shape == "R*L" || (shape == "RsL" && !l_has_sep)) return set(Strategy::Suffix);
  if (shape == "L*") return set(Strategy::Prefix);
  if (shape == "RL*") return set(Strategy::Infix);
  if (shape == "*L*") return set(Strategy::Contains);
  return false;
}

// Thompson construction over the tokens, then the epsilon closures.
void build_automaton(const std::vector<Token>& toks, const GlobOptions& options, Glob::Program* prog) {
  struct State {
    enum Kind : uint8_t { Eps, AtomState, Match } kind = Eps;
    Atom atom{AtomKind::Char};
    uint32_t out = kNone;
    std::vector<uint32_t> eps;
  };
  std::vector<State> st;
  auto new_state = [&](State::Kind kind) {
    st.emplace_back();
    st.back().kind = kind;
    return static_cast<uint32_t>(st.size() - 1);
  };
  auto link = [&](uint32_t from, uint32_t to) { st[from].eps.push_back(to); };
  uint32_t tail = new_state(State::Eps);
  const uint32_t start = tail;
  auto add_atom = [&](Atom a) {
    uint32_t s = new_state(State::AtomState);
    st[s].atom = a;
    link(tail, s);
    uint32_t t = new_state(State::Eps);
    st[s].out = t;
    return t;
  };
  auto add_loop = [&](Atom a) {
    uint32_t loop = new_state(State::Eps);
    link(tail, loop);
    uint32_t s = new_state(State::AtomState);
    st[s].atom = a;
    st[s].out = loop;
    link(loop, s);
    return loop;
  };

  struct Group {
    uint32_t branch;
    std::vector<uint32_t> ends;
    bool alt_empty = true;
  };
  std::vector<Group> groups;
  auto finish_alt = [&] {
    Group& g = groups.back();
    if (g.alt_empty && !options.empty_alternates) {
      st[g.branch].eps.pop_back();  // the edge into this alternative
    } else {
      g.ends.push_back(tail);
    }
  };
  auto start_alt = [&] {
    Group& g = groups.back();
    uint32_t a = new_state(State::Eps);
    link(g.branch, a);
    g.alt_empty = true;
    tail = a;
  };

  for (const Token& t : toks) {
    if (!groups.empty() && t.kind != Tok::Or && t.kind != Tok::Close) groups.back().alt_empty = false;
    switch (t.kind) {
      case Tok::Char: tail = add_atom({AtomKind::Char, t.cp}); break;
      case Tok::Sep: tail = add_atom({AtomKind::Sep}); break;
      case Tok::AnyButSep: tail = add_atom({AtomKind::AnyButSep}); break;
      case Tok::AnyChar: tail = add_atom({AtomKind::AnyChar}); break;
      case Tok::Class: tail = add_atom({AtomKind::Class, 0, t.cls}); break;
      case Tok::StarButSep: tail = add_loop({AtomKind::AnyButSep}); break;
      case Tok::Star: tail = add_loop({AtomKind::AnyChar}); break;
      case Tok::RecDirs: {
        // (.*/)? : skip, or any run that ends with "/".
        uint32_t skip = new_state(State::Eps);
        link(tail, skip);
        tail = skip;
        tail = add_loop({AtomKind::AnyChar});
        tail = add_atom({AtomKind::Char, '/'});
        link(skip, tail);
        break;
      }
      case Tok::Open: {
        uint32_t branch = new_state(State::Eps);
        link(tail, branch);
        groups.push_back({branch, {}});
        start_alt();
        break;
      }
      case Tok::Or:
        finish_alt();
        start_alt();
        break;
      case Tok::Close: {
        finish_alt();
        uint32_t join = new_state(State::Eps);
        for (uint32_t e : groups.back().ends) link(e, join);
        groups.pop_back();
        tail = join;
        break;
      }
    }
  }
  uint32_t match = new_state(State::Match);
  link(tail, match);

  // Number the atoms, then compute the closure of every atom's successor.
  std::vector<uint32_t> atom_of(st.size(), kNone);
  std::vector<uint32_t> atom_state;
  for (uint32_t s = 0; s < st.size(); ++s) {
    if (st[s].kind == State::AtomState) {
      atom_of[s] = static_cast<uint32_t>(atom_state.size());
      atom_state.push_back(s);
      prog->atoms.push_back(st[s].atom);
    }
  }
  std::vector<uint32_t> seen(st.size(), kNone);
  std::vector<uint32_t> stack;
  uint32_t stamp = 0;
  auto closure = [&](uint32_t from, std::vector<uint32_t>* out, bool* reaches_match) {
    ++stamp;
    stack.assign(1, from);
    while (!stack.empty()) {
      uint32_t s = stack.back();
      stack.pop_back();
      if (seen[s] == stamp) continue;
      seen[s] = stamp;
      if (st[s].kind == State::AtomState) {
        out->push_back(atom_of[s]);
      } else if (st[s].kind == State::Match) {
        *reaches_match = true;
      } else {
        for (auto it = st[s].eps.rbegin(); it != st[s].eps.rend(); ++it) stack.push_back(*it);
      }
    }
  };
  closure(start, &prog->start, &prog->start_match);
  prog->follow_begin.push_back(0);
  for (uint32_t a = 0; a < atom_state.size(); ++a) {
    bool m = false;
    closure(st[atom_state[a]].out, &prog->follow, &m);
    prog->follow_begin.push_back(static_cast<uint32_t>(prog->follow.size()));
    prog->follow_match.push_back(m ? 1 : 0);
  }
}

// Alternatives spelling out more patterns than this are left to the
// automaton.
constexpr size_t kMaxExpansions = 64;

using TokenSeq = std::vector<Token>;

// Appends a token, collapsing runs of one star kind as the tokenizer does.
void push_collapsed(TokenSeq* seq, const Token& t) {
  if (!seq->empty() && seq->back().kind == t.kind &&
      (t.kind == Tok::Star || t.kind == Tok::StarButSep || t.kind == Tok::RecDirs)) {
    return;
  }
  seq->push_back(t);
}

// The group-free token lists that the tokens from *i up to the end of the
// current alternative spell out; false past kMaxExpansions. Nesting is
// bounded by the tokenizer's group depth.
bool expand_alternative(const std::vector<Token>& toks, size_t* i, const GlobOptions& options,
                        std::vector<TokenSeq>* out) {
  std::vector<TokenSeq> acc(1);
  while (*i < toks.size()) {
    const Token& t = toks[*i];
    if (t.kind == Tok::Or || t.kind == Tok::Close) break;
    ++*i;
    if (t.kind != Tok::Open) {
      for (TokenSeq& seq : acc) push_collapsed(&seq, t);
      continue;
    }
    // A group: the union of its alternatives, an empty one dropped unless
    // empty alternatives are on (as the automaton builds it).
    std::vector<TokenSeq> alternatives;
    while (true) {
      const size_t start = *i;
      std::vector<TokenSeq> one;
      if (!expand_alternative(toks, i, options, &one)) return false;
      if (*i != start || options.empty_alternates) {
        for (TokenSeq& seq : one) alternatives.push_back(std::move(seq));
      }
      if (alternatives.size() > kMaxExpansions) return false;
      const Tok end = toks[(*i)++].kind;  // Or or Close
      if (end == Tok::Close) break;
    }
    if (acc.size() * alternatives.size() > kMaxExpansions) return false;
    std::vector<TokenSeq> product;
    product.reserve(acc.size() * alternatives.size());
    for (const TokenSeq& head : acc) {
      for (const TokenSeq& tail : alternatives) {
        TokenSeq seq = head;
        for (const Token& tt : tail) push_collapsed(&seq, tt);
        product.push_back(std::move(seq));
      }
    }
    acc = std::move(product);
  }
  *out = std::move(acc);
  return true;
}

// Fills `direct` when every pattern the alternatives spell out has a
// direct test; otherwise `required`.
void plan_for_sets(const std::vector<Token>& toks, const GlobOptions& options, Glob::Program* prog) {
  size_t i = 0;
  std::vector<TokenSeq> expansions;
  if (expand_alternative(toks, &i, options, &expansions)) {
    std::vector<Glob::Program::Direct> direct;
    bool all = true;
    for (const TokenSeq& seq : expansions) {
      Glob::Program one;
      if (!choose_strategy(seq, &one)) {
        all = false;
        break;
      }
      direct.push_back({one.strategy, std::move(one.text)});
    }
    if (all) {
      prog->expanded = true;
      prog->direct = std::move(direct);
      return;
    }
  }
  // Characters outside groups follow each other in every match.
  size_t depth = 0;
  std::string run;
  auto flush = [&] {
    if (run.size() > prog->required.size()) prog->required = run;
    run.clear();
  };
  for (const Token& t : toks) {
    if (t.kind == Tok::Char && depth == 0) {
      append_cp(&run, t.cp);
      continue;
    }
    flush();
    if (t.kind == Tok::Open) ++depth;
    if (t.kind == Tok::Close) --depth;
  }
  flush();
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool Glob::Program::run(std::string_view s) const {
  const size_t words = (atoms.size() + 63) / 64;
  constexpr size_t kInline = 16;
  uint64_t inline_buf[2 * kInline];
  std::vector<uint64_t> heap;
  uint64_t* cur = inline_buf;
  if (words > kInline) {
    heap.assign(2 * words, 0);
    cur = heap.data();
  }
  uint64_t* next = cur + words;
  for (size_t w = 0; w < words; ++w) cur[w] = 0;
  for (uint32_t a : start) cur[a >> 6] |= uint64_t{1} << (a & 63);
  bool matched = start_match;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = next_cp(s, &i);
    bool live = false;
    bool next_matched = false;
    for (size_t w = 0; w < words; ++w) next[w] = 0;
    for (size_t w = 0; w < words; ++w) {
      uint64_t bits = cur[w];
      while (bits != 0) {
        uint32_t a = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
        bits &= bits - 1;
        if (!accepts(atoms[a], c)) continue;
        for (uint32_t k = follow_begin[a]; k < follow_begin[a + 1]; ++k) {
          uint32_t f = follow[k];
          next[f >> 6] |= uint64_t{1} << (f & 63);
          live = true;
        }
        if (follow_match[a]) next_matched = true;
      }
    }
    if (!live) return next_matched && i == s.size();
    std::swap(cur, next);
    matched = next_matched;
  }
  return matched;
}

bool Glob::Program::matches(std::string_view s) const {
  switch (strategy) {
    case Strategy::Exact: return s == text;
    case Strategy::ComponentSuffix: return s == text || ends_with(s, slash_text);
    case Strategy::Suffix: return ends_with(s, text);
    case Strategy::Prefix: return s.substr(0, text.size()) == text;
    case Strategy::Infix: return s.substr(0, text.size()) == text || s.find(slash_text) != std::string_view::npos;
    case Strategy::Contains: return s.find(text) != std::string_view::npos;
    case Strategy::Everything: return true;
    case Strategy::Automaton: return run(s);
  }
  return false;
}

Glob::Glob(const Glob&) = default;
Glob& Glob::operator=(const Glob&) = default;
Glob::Glob(Glob&&) noexcept = default;
Glob& Glob::operator=(Glob&&) noexcept = default;
Glob::~Glob() = default;

std::optional<Glob> Glob::compile(std::string_view pattern, const GlobOptions& options, std::string* err) {
  std::string local_err;
  if (err == nullptr) err = &local_err;
  if (pattern.size() > kMaxPatternBytes) {
    *err = "pattern too long";
    return std::nullopt;
  }
  auto prog = std::make_shared<Program>();
  std::vector<Token> toks;
  Tokenizer tokenizer(pattern, options, &prog->classes);
  if (!tokenizer.run(&toks, err)) return std::nullopt;
  if (!choose_strategy(toks, prog.get())) build_automaton(toks, options, prog.get());
  plan_for_sets(toks, options, prog.get());
  Glob g;
  g.pattern_ = std::string(pattern);
  g.program_ = std::move(prog);
  return g;
}

bool Glob::matches(std::string_view path) const { return program_->matches(path); }

void GlobSet::ByLength::add(std::string text, uint32_t glob) {
  auto at = std::lower_bound(lengths.begin(), lengths.end(), text.size());
  if (at == lengths.end() || *at != text.size()) lengths.insert(at, text.size());
  texts[std::move(text)] = glob;  // globs come in order: the latest wins
}

void GlobSet::add(Glob glob) {
  const Glob::Program& prog = *glob.program_;
  const auto index = static_cast<uint32_t>(globs_.size());
  if (!prog.expanded) automata_.push_back(index);
  for (const Glob::Program::Direct& d : prog.direct) {
    switch (d.strategy) {
      case Strategy::Exact: exact_[d.text] = index; break;
      case Strategy::ComponentSuffix:
        exact_[d.text] = index;
        suffixes_.add("/" + d.text, index);
        break;
      case Strategy::Suffix: suffixes_.add(d.text, index); break;
      case Strategy::Prefix: prefixes_.add(d.text, index); break;
      case Strategy::Infix:
        // "dir/": starts with it or holds "/dir/", so some directory of the
        // path is named dir.
        if (d.text.size() > 1 && d.text.back() == '/' && d.text.find('/') == d.text.size() - 1) {
          directories_[d.text.substr(0, d.text.size() - 1)] = index;
        } else {
          prefixes_.add(d.text, index);
          infixes_.push_back({"/" + d.text, index});
        }
        break;
      case Strategy::Contains: infixes_.push_back({d.text, index}); break;
      case Strategy::Everything: everything_ = index; break;
      case Strategy::Automaton: break;  // never a direct test
    }
  }
  globs_.push_back(std::move(glob));
}

std::optional<size_t> GlobSet::last_match(std::string_view path) const {
  std::optional<size_t> best;
  auto consider = [&best](size_t glob) {
    if (!best || glob > *best) best = glob;
  };
  if (everything_) consider(*everything_);
  if (auto it = exact_.find(path); it != exact_.end()) consider(it->second);
  const size_t n = path.size();
  for (size_t len : suffixes_.lengths) {
    if (len > n) break;
    if (auto it = suffixes_.texts.find(path.substr(n - len)); it != suffixes_.texts.end()) consider(it->second);
  }
  for (size_t len : prefixes_.lengths) {
    if (len > n) break;
    if (auto it = prefixes_.texts.find(path.substr(0, len)); it != prefixes_.texts.end()) consider(it->second);
  }
  if (!directories_.empty()) {
    for (size_t start = 0, slash; (slash = path.find('/', start)) != std::string_view::npos; start = slash + 1) {
      if (auto it = directories_.find(path.substr(start, slash - start)); it != directories_.end()) {
        consider(it->second);
      }
    }
  }
  for (const Infix& infix : infixes_) {
    if ((!best || infix.glob > *best) && path.find(infix.text) != std::string_view::npos) consider(infix.glob);
  }
  // Latest first: the first automaton that matches ends the search.
  for (auto it = automata_.rbegin(); it != automata_.rend(); ++it) {
    if (best && *it < *best) break;
    const Glob::Program& prog = *globs_[*it].program_;
    if (!prog.required.empty() && path.find(prog.required) == std::string_view::npos) continue;
    if (prog.matches(path)) {
      consider(*it);
      break;
    }
  }
  return best;
}

bool GlobSet::matches(std::string_view path) const {
  if (everything_) return true;
  if (!exact_.empty() && exact_.contains(path)) return true;
  const size_t n = path.size();
  for (size_t len : suffixes_.lengths) {
    if (len > n) break;
    if (suffixes_.texts.contains(path.substr(n - len))) return true;
  }
  for (size_t len : prefixes_.lengths) {
    if (len > n) break;
    if (prefixes_.texts.contains(path.substr(0, len))) return true;
  }
  if (!directories_.empty()) {
    for (size_t start = 0, slash; (slash = path.find('/', start)) != std::string_view::npos; start = slash + 1) {
      if (directories_.contains(path.substr(start, slash - start))) return true;
    }
  }
  for (const Infix& infix : infixes_) {
    if (path.find(infix.text) != std::string_view::npos) return true;
  }
  for (size_t i : automata_) {
    const Glob::Program& prog = *globs_[i].program_;
    if (!prog.required.empty() && path.find(prog.required) == std::string_view::npos) continue;
    if (prog.matches(path)) return true;
  }
  return false;
}

std::string escape_glob(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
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
