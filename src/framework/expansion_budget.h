// How much one source of framework definitions (a project framework file,
// or the inline definitions of the configuration) may expand to. A short
// text can ask for a great deal: brace alternatives multiply, a variable's
// value is copied wherever it is named, and a YAML alias names a whole
// pattern again at the cost of a few bytes. The budget is spent before each
// text is built, so a source that asks for more is refused before the
// memory is taken.
#pragma once

#include <cstdint>
#include <string>

namespace vrn {

// Far above what real definitions need: the 56 built-in ones together
// build 12,419 bytes in 655 texts; the largest (next) 619 bytes, the one
// with the most texts (nuxt) 44. A definition's paths and globs are built
// again in every directory where its framework is found, so the bounds
// also keep that cost small.
inline constexpr uint64_t kMaxExpansionBytes = uint64_t{1} << 18;
inline constexpr uint64_t kMaxExpansionTexts = uint64_t{1} << 12;

struct ExpansionBudget {
  // Bytes of every text built on the way (each alternative spelled out,
  // each value substituted or escaped), and the texts yielded: config
  // file names, paths and globs.
  uint64_t bytes = kMaxExpansionBytes;
  uint64_t texts = kMaxExpansionTexts;
  enum class Spent : uint8_t { No, Bytes, Texts };
  Spent spent = Spent::No;  // which bound ran out first; it stays out

  // Takes `size` bytes about to be built; false, taking nothing, once they
  // do not fit.
  bool take_bytes(uint64_t size);
  // Takes `count` texts about to be yielded; false likewise.
  bool take_texts(uint64_t count);
  bool exhausted() const { return spent != Spent::No; }
};

// What a source is refused with once its budget ran out: "definitions
// expand to more than 262144 bytes" (or "... 4096 names, paths and
// globs").
std::string expansion_message(const ExpansionBudget& budget);

}  // namespace vrn
