// A hash of short texts (identifiers, mostly) for per-file name tables:
// eight bytes at a time, cheaper than std::hash's for a few bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vrn {

inline uint64_t short_text_hash(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  // The last 0 to 7 bytes as a little-endian number, read in fixed-size
  // loads that may overlap: a copy of a variable length is a call.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
  const size_t rest = s.size() - i;
  uint64_t tail = 0;
  if (rest >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + rest - 4, 4);
    tail = low | (uint64_t{high} >> (8 * (8 - rest)) << 32);
  } else if (rest > 0) {
    tail = p[0] | uint64_t{p[rest / 2]} << (8 * (rest / 2)) | uint64_t{p[rest - 1]} << (8 * (rest - 1));
  }
  h = (h ^ tail ^ s.size()) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

}  // namespace vrn
