#include "pipeline/project_file_names.h"

#include <sys/stat.h>

#include <optional>
#include <set>
#include <utility>

#include "support/file.h"
#include "support/path.h"

namespace vrn {

namespace {

// The same bound as the system's on links followed one after another.
constexpr int kLinkHops = 40;

struct LinkTarget {
  std::string target;  // the real path the link leads to
  std::string link;    // the link itself, as the walk recorded it
};

// The targets of the links that still lead somewhere. Only runs that have
// a project file outside the roots pay for this, once.
std::vector<LinkTarget> link_targets(const std::vector<std::string>& links) {
  std::vector<LinkTarget> out;
  std::string real;
  for (const std::string& link : links) {
    if (real_path_any_length(link.c_str(), &real)) out.push_back({real, link});
  }
  return out;
}

bool below_a_root(const std::string& path, const std::vector<fs::path>& roots) {
  for (const fs::path& root : roots) {
    if (path_starts_with(std::string_view(path), std::string_view(root.native()))) return true;
  }
  return false;
}

// `path` named through the links whose targets hold it, until it lies
// below a root; nothing when no link leads there.
std::optional<std::string> through_links(std::string path, const std::vector<fs::path>& roots,
                                         const std::vector<LinkTarget>& targets) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    const LinkTarget* best = nullptr;
    for (const LinkTarget& t : targets) {
      if (path_starts_with(std::string_view(path), std::string_view(t.target)) &&
          (best == nullptr || t.target.size() > best->target.size())) {
        best = &t;
      }
    }
    if (best == nullptr) return std::nullopt;
    path = best->link + path.substr(best->target.size());
    if (below_a_root(path, roots)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::vector<NamedProjectFile> name_project_files(std::vector<ProjectFileProblem> problems,
                                                 const std::vector<fs::path>& roots,
                                                 const std::vector<std::string>& links) {
  std::vector<NamedProjectFile> out;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::optional<std::vector<LinkTarget>> targets;
  for (ProjectFileProblem& p : problems) {
    // A file that cannot even be looked at is known by its path alone.
    struct stat st;
    if (::stat(p.path.c_str(), &st) == 0 && !seen.emplace(st.st_dev, st.st_ino).second) continue;
    std::string shown_from = p.path;
    if (!links.empty() && !below_a_root(p.path, roots)) {
      if (!targets) targets = link_targets(links);
      if (std::optional<std::string> named = through_links(p.path, roots, *targets)) shown_from = std::move(*named);
    }
    std::string shown = relative_path(fs::path(shown_from), roots);
    out.push_back({std::move(p.path), {std::move(shown), 0, std::move(p.reason), p.refused}});
  }
  return out;
}

}  // namespace vrn
