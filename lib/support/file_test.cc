#include "support/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vrn {
namespace {

// A device that never ends is read up to the limit and refused, holding at
// most one byte past it; a file within the limit is read whole, whatever
// its bytes.
TEST(ReadNamedFile, StopsPastTheLimit) {
  std::string text;
  ReadResult r = read_named_file("/dev/zero", &text, 1 << 20);
  EXPECT_EQ(r.status, ReadStatus::TooLarge);
  EXPECT_LE(text.size(), (1u << 20) + 1);

  const fs::path file = fs::temp_directory_path() / ("velko-file-" + std::to_string(::getpid()));
  std::string err;
  ASSERT_TRUE(write_file(file, "0123456789", &err)) << err;
  EXPECT_TRUE(read_named_file(file, &text, 10).ok());
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(read_named_file(file, &text, 9).status, ReadStatus::TooLarge);
  ASSERT_TRUE(write_file(file, "caf\xE9\n{}", &err)) << err;
  EXPECT_TRUE(read_named_file(file, &text).ok());
  EXPECT_EQ(text, "caf\xE9\n{}");
  fs::remove(file);
}

// A scratch directory with a chain of directories below it whose path is
// longer than the system takes in one call: made, filled and removed one
// level at a time, each step relative to the level above.
class DeepTree {
 public:
  static constexpr int kLevels = 25;

  DeepTree() {
    std::string pattern = (fs::temp_directory_path() / "velko-deep-XXXXXX").native();
    char* real = ::realpath(::mkdtemp(pattern.data()), nullptr);
    root_ = real;
    std::free(real);
    levels_.push_back(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    made_.emplace_back();
    for (int i = 0; i < kLevels; ++i) {
      dir(i, name_);
      levels_.push_back(::openat(levels_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      made_.emplace_back();
    }
  }
  ~DeepTree() {
    for (int i = kLevels; i >= 0; --i) {
      for (auto it = made_[i].rbegin(); it != made_[i].rend(); ++it) {
        ::unlinkat(levels_[i], it->first.c_str(), it->second ? AT_REMOVEDIR : 0);
      }
      ::close(levels_[i]);
    }
    ::rmdir(root_.c_str());
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  const std::string& root() const { return root_; }
  // `levels` of the chain's names joined, each followed by a '/'.
  std::string chain(int levels) const {
    std::string out;
    for (int i = 0; i < levels; ++i) out += name_ + "/";
    return out;
  }
  // The path of `rel` in the directory `level` names below the root.
  std::string path(int level, const std::string& rel) const { return root_ + "/" + chain(level) + rel; }

  void dir(int level, const std::string& name) {
    ASSERT_EQ(::mkdirat(levels_[level], name.c_str(), 0755), 0) << name;
    made_[level].emplace_back(name, true);
  }
  void file(int level, const std::string& name) {
    const int fd = ::openat(levels_[level], name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
    made_[level].emplace_back(name, false);
  }
  void link(int level, const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlinkat(target.c_str(), levels_[level], name.c_str()), 0) << name;
    made_[level].emplace_back(name, false);
  }

 private:
  std::string root_;
  const std::string name_ = std::string(200, 'd');
  std::vector<int> levels_;  // a descriptor of each level, the root first
  std::vector<std::vector<std::pair<std::string, bool>>> made_;  // per level: name, is a directory
};

// A path through links resolves as realpath(3) resolves it, whether the
// path, a link's text joined to it or the result is longer than the system
// takes: links relative and absolute, to files and directories, ".." after
// a link (the link's real parent), links that lead nowhere or in a loop.
TEST(RealPathAnyLength, ResolvesLinksOnPathsOfAnyLength) {
  DeepTree tree;
  const int deep = DeepTree::kLevels;
  std::string up;
  for (int i = 0; i < deep; ++i) up += "../";
  tree.dir(0, "shared");
  tree.file(0, "shared/t.js");
  tree.link(0, "shared/t.js", "near.js");
  tree.file(deep, "own.js");
  tree.link(deep, up + "shared/t.js", "up.js");
  tree.link(deep, up + "shared", "lib");
  tree.link(deep, tree.root() + "/shared/t.js", "abs.js");
  tree.link(deep, "nowhere.js", "gone.js");
  tree.link(deep, "loop.js", "loop.js");
  // A short path whose real path is long: two links, each text short.
  tree.link(0, tree.chain(15), "far");
  tree.link(15, tree.chain(10) + "own.js", "next");
  const std::string shared = tree.root() + "/shared/t.js";
  const std::string own = tree.path(deep, "own.js");
  ASSERT_GT(own.size(), static_cast<size_t>(PATH_MAX));
  struct Case {
    std::string path;
    std::string real;  // empty: leads nowhere
    int error = 0;
  } cases[] = {
      {tree.path(0, "near.js"), shared},
      {tree.path(deep, "own.js"), own},
      {tree.path(deep, "up.js"), shared},
      {tree.path(deep, "lib/t.js"), shared},
      {tree.path(deep, "lib/../shared/./t.js"), shared},
      {tree.path(deep, "abs.js"), shared},
      {tree.path(0, "far/next"), own},
      {tree.path(deep, "gone.js"), "", ENOENT},
      {tree.path(deep, "loop.js"), "", ELOOP},
  };
  for (const Case& c : cases) {
    const std::string shown = c.path.substr(c.path.find_last_of('d') + 1);
    std::string real = "unchanged";
    errno = 0;
    const bool found = real_path_any_length(c.path.c_str(), &real);
    if (c.real.empty()) {
      EXPECT_FALSE(found) << shown;
      EXPECT_EQ(errno, c.error) << shown;
    } else {
      EXPECT_TRUE(found) << shown;
      EXPECT_EQ(real, c.real) << shown;
    }
  }
  // A relative path starts from the working directory.
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(tree.root().c_str()), 0);
  std::string real;
  EXPECT_TRUE(real_path_any_length((tree.chain(deep) + "lib/t.js").c_str(), &real));
  EXPECT_EQ(real, shared);
  ASSERT_EQ(::chdir(cwd), 0);
  std::free(cwd);
}

}  // namespace
}  // namespace vrn
