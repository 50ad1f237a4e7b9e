#include "support/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace vrn {
namespace {

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velko-project-file-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_ / "closed", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

// What is not there, or is no regular file, is passed over silently; a file
// over the limit is a problem unless the limit is a rule; bytes that are not
// UTF-8 are read as the tools read them.
TEST_F(ProjectFileTest, ReadsOrNotesWhatIsThere) {
  ProjectFileProblems problems;
  std::string text;
  write("latin1.json", "{\"name\": \"caf\xe9\"}");
  ASSERT_TRUE(read_project_file(dir_ / "latin1.json", &text, &problems));
  EXPECT_EQ(text, "{\"name\": \"caf\xef\xbf\xbd\"}");
  fs::create_directory(dir_ / "dir.json");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  write("file", "");
  for (const char* absent : {"missing.json", "dir.json", "fifo.json", "file/below.json"}) {
    EXPECT_FALSE(read_project_file(dir_ / absent, &text, &problems)) << absent;
  }
  // UTF-16 with its byte-order mark, as some editors write: decoded, a
  // surrogate pair whole, a lone surrogate as U+FFFD, and an odd last byte
  // dropped as node and the TypeScript compiler drop it.
  write("le.json", std::string("\xFF\xFE{\0\x3D\xD8\x00\xDE\x00\xD8}\0\x01", 13));
  ASSERT_TRUE(read_project_file(dir_ / "le.json", &text, &problems));
  EXPECT_EQ(text, "{\xF0\x9F\x98\x80\xEF\xBF\xBD}");
  write("be.json", std::string("\xFE\xFF\0{\0}\0", 7));
  ASSERT_TRUE(read_project_file(dir_ / "be.json", &text, &problems));
  EXPECT_EQ(text, "{}");
  write("big.sh", std::string(100, 'x'));
  EXPECT_FALSE(read_project_file(dir_ / "big.sh", &text, &problems, 99, OverLimit::Skip));
  EXPECT_TRUE(read_project_file(dir_ / "big.sh", &text, &problems, 100, OverLimit::Skip));
  EXPECT_FALSE(read_project_file(dir_ / "big.sh", &text, &problems, 99));
  std::vector<ProjectFileProblem> noted = problems.take();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].path, (dir_ / "big.sh").native());
  EXPECT_EQ(noted[0].reason, "file too large");
  EXPECT_TRUE(problems.take().empty());
}

// Refused access is a problem when the file is known to be there, and
// nothing when a directory above it cannot be searched.
TEST_F(ProjectFileTest, RefusedAccess) {
  write("locked.json", "{}");
  fs::permissions(dir_ / "locked.json", fs::perms::none);
  fs::create_directory(dir_ / "closed");
  std::ofstream(dir_ / "closed" / "package.json") << "{}";
  fs::permissions(dir_ / "closed", fs::perms::none);
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  if (::geteuid() == 0 && ::seteuid(65534) != 0) GTEST_SKIP() << "cannot run as a user whom permissions bind";
  ProjectFileProblems problems;
  std::string text;
  const bool locked = read_project_file(dir_ / "locked.json", &text, &problems);
  const bool closed = read_project_file(dir_ / "closed" / "package.json", &text, &problems);
  if (::geteuid() != 0 && ::getuid() == 0 && ::seteuid(0) != 0) std::abort();  // later tests would run as nobody
  EXPECT_FALSE(locked);
  EXPECT_FALSE(closed);
  std::vector<ProjectFileProblem> noted = problems.take();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].path, (dir_ / "locked.json").native());
  EXPECT_EQ(noted[0].reason, "Permission denied (os error 13)");
}

// Several readers meet one file, on threads in any order: each path is
// kept once, the same one whatever the order.
TEST(ProjectFileProblems, OnePerPathInPathOrder) {
  for (bool reversed : {false, true}) {
    ProjectFileProblems problems;
    std::vector<std::pair<std::string, bool>> calls = {{"b.json", false}, {"a.json", true}, {"b.json", true}};
    if (reversed) std::reverse(calls.begin(), calls.end());
    for (const auto& [path, refused] : calls) {
      if (refused) {
        problems.cannot_parse(path, "bad");
      } else {
        problems.cannot_read(path, "Input/output error (os error 5)");
      }
    }
    std::vector<ProjectFileProblem> noted = problems.take();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].path, "a.json");
    EXPECT_EQ(noted[1].path, "b.json");
    EXPECT_FALSE(noted[1].refused) << reversed;
  }
}

}  // namespace
}  // namespace vrn
