#include "reporter/report_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/file.h"

namespace vrn {
namespace {

fs::path scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / ("velko-report-file-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(p);
  return p;
}

TEST(ReportFile, CreatesParentsAndAnnounces) {
  fs::path root = scratch("parents");
  fs::path out = root / "a" / "b" / "";
  std::string err;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(write_report_file(out, "r.txt", "one", true, "Dead code X", &err)) << err;
  ASSERT_TRUE(write_report_file(out, "r.txt", "two", false, "Dead code X", &err)) << err;
  std::string printed = ::testing::internal::GetCapturedStdout();
  std::string path = (root / "a" / "b" / "r.txt").string();
  EXPECT_EQ(printed, "Dead code X report saved to " + path + "\n\x1b[32mDead code X report saved to " + path +
                         "\x1b[39m\n");
  std::string text;
  ASSERT_TRUE(read_file(root / "a/b/r.txt", &text).ok());
  EXPECT_EQ(text, "two");  // replaced, not appended
  fs::remove_all(root);
}

TEST(ReportFile, PlainFileInTheWayFailsSilently) {
  fs::path root = scratch("blocked");
  fs::create_directories(root);
  std::string err;
  ASSERT_TRUE(write_file(root / "report", "not a directory", &err));
  struct Case {
    fs::path dir;
    std::string_view error;
  } cases[] = {
      {root / "report", "File exists (os error 17)"},
      {root / "report" / "deeper", "Not a directory (os error 20)"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(write_report_file(c.dir, "r.txt", "x", true, "Dead code X", &err));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, c.error);
  }
  // A directory standing where the file should go.
  fs::create_directories(root / "out" / "r.txt");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(write_report_file(root / "out", "r.txt", "x", true, "Dead code X", &err));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, "Is a directory (os error 21)");
  fs::remove_all(root);
}

TEST(ReportFile, ExistingAndDotDirectories) {
  fs::path root = scratch("dots");
  std::string err;
  EXPECT_TRUE(create_directories(root / "x" / ".." / "y", &err)) << err;
  EXPECT_TRUE(fs::is_directory(root / "y"));
  EXPECT_TRUE(create_directories(root / "y", &err)) << err;
  EXPECT_TRUE(create_directories(".", &err)) << err;
  fs::remove_all(root);
}

}  // namespace
}  // namespace vrn
