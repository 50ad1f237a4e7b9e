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
  uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  h = (h ^ tail ^ s.size()) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

}  // namespace vrn
