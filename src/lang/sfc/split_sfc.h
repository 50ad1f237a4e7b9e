// Single-file components (vue, svelte, astro): the script text, kept at its
// own byte offsets with everything else blanked, and the places of the
// markup around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrn {

struct SfcSplit {
  // The file's text, same length: every byte outside the kept script is a
  // space, except carriage returns and line feeds.
  std::string text;
  std::vector<std::pair<uint32_t, uint32_t>> template_regions;  // markup, in order
  std::vector<std::pair<uint32_t, uint32_t>> extra_scripts;     // astro: plain <script> contents
  std::vector<std::pair<std::string, uint32_t>> script_srcs;    // astro: <script src>, tag offset
  std::optional<std::string> lang;                              // the script's lang attribute
};

// Nothing for every format but "vue", "svelte" and "astro".
//
// Block splitting is not built yet: a component is treated as markup only,
// so its script is empty and the whole text is one template region.
std::optional<SfcSplit> split_sfc(std::string_view text, std::string_view format);

// A copy of `text` blanked outside [range.first, range.second); nothing when
// the copy is not valid UTF-8. Not built yet: gives nothing.
std::optional<std::string> blank_outside(std::string_view text, std::pair<uint32_t, uint32_t> range);

}  // namespace vrn
