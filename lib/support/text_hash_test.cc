#include "support/text_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

// The hash as first written: the tail copied byte by byte into a zeroed
// word. Tables whose order reaches the output hash with it, so the
// fixed-size loads must give the same value for every length and offset.
uint64_t bytewise_hash(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w = 0;
    for (size_t k = 0; k < 8; ++k) w |= uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < s.size(); ++k) tail |= uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
  h = (h ^ tail ^ s.size()) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

TEST(ShortTextHash, SameAsBytewiseForEveryLengthAndOffset) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += static_cast<char>(0x41 + i * 37);
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t n = 0; offset + n <= text.size(); ++n) {
      std::string_view s(text.data() + offset, n);
      EXPECT_EQ(short_text_hash(s), bytewise_hash(s)) << "offset " << offset << " length " << n;
    }
  }
}

}  // namespace
}  // namespace vrn
