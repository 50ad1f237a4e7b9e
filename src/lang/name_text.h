// The text that a file's records name when it is not a slice of the file's
// own text: cooked strings and names written with escapes, normalised
// identifiers, names built from parts, specifiers made when an import is
// rewritten. Blocks never move, so the views stay valid for as long as the
// NameText lives; it travels with the records it serves. A copy shares the
// blocks (and copies its own names into blocks of its own), so records
// copied with it keep valid views.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vrn {

class NameText {
 public:
  NameText() = default;
  NameText(NameText&& other) noexcept { *this = std::move(other); }
  NameText& operator=(NameText&& other) noexcept;
  NameText(const NameText& other) { *this = other; }
  NameText& operator=(const NameText& other);

  // A copy of `s` in one of the blocks. Inline: a file's names are copied
  // one by one into room reserved for them all.
  std::string_view copy(std::string_view s) {
    if (s.size() > left_) grow_for(s.size());
    char* p = cur_;
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    cur_ += s.size();
    left_ -= s.size();
    return {p, s.size()};
  }
  // Makes the next `bytes` bytes of copies go into one block of exactly
  // that much room, when the current block has less.
  void reserve(size_t bytes);
  // `p` points into one of the blocks.
  bool holds(const char* p) const;
  // Takes over the blocks of `other`, whose views stay valid.
  void adopt(NameText&& other);
  // Memory held, for the benchmarks' accounts.
  size_t bytes() const;

 private:
  struct Block {
    std::shared_ptr<char[]> data;
    size_t size = 0;
  };
  void open_block(size_t size);
  // Opens a block with room for `bytes` more.
  void grow_for(size_t bytes);

  std::vector<Block> blocks_;
  char* cur_ = nullptr;  // free room of the last block
  size_t left_ = 0;
};

}  // namespace vrn
