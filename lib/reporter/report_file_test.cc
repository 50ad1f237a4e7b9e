/*
 * Tests create_directories, write_report_file and replace_report_file against real directories
 * under the system temporary directory. Each test makes its own root with scratch(), sets up
 * files, links, a FIFO, a file-size limit or a throwing writer, then checks the result, the text
 * left in err, what reached standard output and what remains on disk. Standard output is captured
 * around each write_report_file call because a successful call prints its saved-to line there.
 * Each test removes its root at the end.
 */
#include "reporter/report_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

#include "support/file.h"

namespace vrn {
namespace {

// A path unique to this process and test name, emptied of whatever an earlier run left there; the
// directory itself is not made, so the code under test has to create it.
fs::path scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / ("velko-report-file-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(p);
  return p;
}

TEST(ReportFile, CreatesParentsAndAnnounces) {
  fs::path root = scratch("parents");
  // The trailing empty component leaves a final slash, which create_directories strips before
  // walking up to make a and b.
  fs::path out = root / "a" / "b" / "";
  std::string err;
  ::testing::internal::CaptureStdout();
  // The first call turns colours off and the second turns them on, so the expected output is one
  // plain line and then the same line wrapped in Green's sequences from style.cc.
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
  // A regular file stands where the output directory should be: mkdir on it fails with EEXIST, and
  // since it is no directory make_one passes that error on; one level deeper, mkdir fails with
  // ENOTDIR, which is not ENOENT, so create_directories stops without walking further up.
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
    // A failure prints no saved-to line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, c.error);
  }
  // A directory standing where the file should go.
  fs::create_directories(root / "out" / "r.txt");
  ::testing::internal::CaptureStdout();
  // Here create_directories succeeds, and replace_report_file's fstatat finds a directory at the
  // final name, which it reports as EISDIR before any temporary file is made.
  EXPECT_FALSE(write_report_file(root / "out", "r.txt", "x", true, "Dead code X", &err));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, "Is a directory (os error 21)");
  fs::remove_all(root);
}

// A sorted listing, used to show that no temporary file is left beside the report.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A link at the report's name is neither written through nor replaced,
// dangling or not; a FIFO is not opened (it would block the run).
TEST(ReportFile, RefusesLinksAndSpecialFiles) {
  fs::path root = scratch("refuse");
  fs::create_directories(root / "out");
  std::string err;
  ASSERT_TRUE(write_file(root / "victim", "precious", &err));
  // One link points at an existing file and one at a path that does not exist; writing through the
  // dangling one would create root/created.
  fs::create_symlink(root / "victim", root / "out" / "link.json");
  fs::create_symlink(root / "created", root / "out" / "dangling.json");
  ASSERT_EQ(::mkfifo((root / "out" / "fifo.json").c_str(), 0600), 0);
  const std::string out = (root / "out").string();
  struct Case {
    const char* name;
    std::string error;
  } cases[] = {
      {"link.json", "refusing to replace " + out + "/link.json: it is a symbolic link"},
      {"dangling.json", "refusing to replace " + out + "/dangling.json: it is a symbolic link"},
      {"fifo.json", "refusing to replace " + out + "/fifo.json: it is not a regular file"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(write_report_file(root / "out", c.name, "$(rm -rf ~)", true, "Dead code X", &err)) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, c.error);
  }
  std::string text;
  ASSERT_TRUE(read_file(root / "victim", &text).ok());
  EXPECT_EQ(text, "precious");
  // symlink_status does not follow links, so this shows that no entry of any kind appeared at the
  // dangling link's target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "created")));
  // Only the three entries made above remain: every refusal came before a temporary file was
  // created.
  EXPECT_EQ(names_in(root / "out"), (std::vector<std::string>{"dangling.json", "fifo.json", "link.json"}));
  fs::remove_all(root);
}

// A write that fails half-way (here: the file-size limit, as a full disk
// would) leaves the previous report whole and no temporary file behind.
TEST(ReportFile, FailedWriteKeepsThePreviousReport) {
  fs::path root = scratch("full");
  std::string err;
  ::testing::internal::CaptureStdout();
  // The first write makes the directory and the report that the failing write must leave
  // untouched.
  ASSERT_TRUE(write_report_file(root, "r.json", "the good report", true, "Dead code X", &err)) << err;
  ::testing::internal::GetCapturedStdout();

  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // A 4-byte limit makes writing the 25-byte text fail part way; SIGXFSZ is ignored so the process
  // is not killed and write returns EFBIG instead.
  small.rlim_cur = 4;
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ::testing::internal::CaptureStdout();
  bool written = write_report_file(root, "r.json", "a longer report cut short", true, "Dead code X", &err);
  std::string printed = ::testing::internal::GetCapturedStdout();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  // The limit and handler were put back before these checks, so later tests run without them; the
  // temporary file is gone because Temporary's destructor unlinked it.
  EXPECT_FALSE(written);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(err, "File too large (os error 27)");
  std::string text;
  ASSERT_TRUE(read_file(root / "r.json", &text).ok());
  EXPECT_EQ(text, "the good report");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"r.json"});
  fs::remove_all(root);
}

// A writer that throws half-way (memory exhausted while the text is made)
// leaves the previous report whole and no temporary file behind; the
// exception goes on to the caller.
TEST(ReportFile, ThrowingWriterKeepsThePreviousReport) {
  fs::path root = scratch("throw");
  std::string err;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(write_report_file(root, "r.json", "the good report", true, "Dead code X", &err)) << err;
  // Sends one piece into the temporary file, then throws, so the sink's result does not matter.
  auto half_way = [](const TextSink& sink) -> bool {
    sink("a longer report");
    throw std::bad_alloc();
  };
  // The exception leaves replace_report_file through Temporary's destructor, which closes and
  // unlinks the half-written file, and write_report_file never reaches its print.
  EXPECT_THROW(write_report_file(root, "r.json", half_way, true, "Dead code X", &err), std::bad_alloc);
  ::testing::internal::GetCapturedStdout();
  std::string text;
  ASSERT_TRUE(read_file(root / "r.json", &text).ok());
  EXPECT_EQ(text, "the good report");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"r.json"});
  fs::remove_all(root);
}

TEST(ReportFile, ExistingAndDotDirectories) {
  fs::path root = scratch("dots");
  std::string err;
  // Walking up, root/x/../y, root/x/.. and root/x all fail with ENOENT until root itself is made;
  // coming back down, root/x is made, root/x/.. already exists as root so make_one accepts it, and
  // y is made inside root.
  EXPECT_TRUE(create_directories(root / "x" / ".." / "y", &err)) << err;
  EXPECT_TRUE(fs::is_directory(root / "y"));
  // A directory that already exists counts as success.
  EXPECT_TRUE(create_directories(root / "y", &err)) << err;
  // mkdir on "." fails with EEXIST at once, and since it names a directory make_one returns 0.
  EXPECT_TRUE(create_directories(".", &err)) << err;
  fs::remove_all(root);
}

}  // namespace
}  // namespace vrn
