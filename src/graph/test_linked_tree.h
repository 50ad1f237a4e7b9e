// Test helper: a scratch tree on disk holding files and symbolic links, and
// a project index of it as discovery would fill one (each file by its real
// path, each link by its directory's real path).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finder/test_tree.h"
#include "graph/project_index.h"

namespace vrn {

struct LinkedTree {
  struct Link {
    const char* target;  // as the link holds it
    const char* path;    // below the root
  };

  // Writes the files (paths below the root; a file's id is its position)
  // and makes the links, recording them in the index. The tree's root is
  // the scan root; finish() is left to the test.
  LinkedTree(std::vector<std::string> file_paths, const std::vector<Link>& links) : files(std::move(file_paths)) {
    index.roots = {tree.root()};
    for (size_t i = 0; i < files.size(); ++i) {
      tree.write(files[i]);
      index.add_file(path(files[i]), static_cast<uint32_t>(i));
    }
    for (const Link& link : links) {
      tree.link(link.target, link.path);
      index.add_link(path(link.path));
    }
  }

  // The absolute path of `rel`.
  std::string path(std::string_view rel) const { return (tree.root() / rel).native(); }
  // A file's path below the root, or "-" for none.
  std::string name(std::optional<uint32_t> id) const { return id ? files.at(*id) : "-"; }

  TestTree tree;
  std::vector<std::string> files;
  ProjectIndex index;
};

}  // namespace vrn
