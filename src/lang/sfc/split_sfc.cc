#include "lang/sfc/split_sfc.h"

namespace vrn {

std::optional<SfcSplit> split_sfc(std::string_view text, std::string_view format) {
  if (format != "vue" && format != "svelte" && format != "astro") return std::nullopt;
  SfcSplit split;
  split.text.assign(text.size(), ' ');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' || text[i] == '\n') split.text[i] = text[i];
  if (!text.empty()) split.template_regions.push_back({0, static_cast<uint32_t>(text.size())});
  return split;
}

std::optional<std::string> blank_outside(std::string_view, std::pair<uint32_t, uint32_t>) { return std::nullopt; }

}  // namespace vrn
