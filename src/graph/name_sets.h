// The graph's sets of names: names read as members, names found in
// strings, and names of top-level declarations made in more than one file.
#pragma once

#include <functional>
#include <vector>

namespace vrn {

struct ModuleGraph;

// The work of filling `member_names`, `string_names` and `ambiguous_names`
// from the graph's joined uses and symbols, in two rounds of parts: the
// parts of the first round read ranges of the records side by side, those
// of the second merge what they found, each into a set of its own. The
// second round starts once the first has run; the sets are filled once
// both have. The graph must outlive the parts, and nothing else may write
// the three sets meanwhile.
struct NameSetParts {
  std::vector<std::function<void()>> first;
  std::vector<std::function<void()>> second;
};
NameSetParts name_set_parts(ModuleGraph* graph);

}  // namespace vrn
