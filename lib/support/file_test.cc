#include "support/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace vrn
