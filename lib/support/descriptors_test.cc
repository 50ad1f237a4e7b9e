#include "support/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/file.h"

// The sanitizers' runtime opens descriptors of its own (undefined-behaviour
// checks on a thread's start fail without one), so the test that starts a
// thread with none free cannot run under them.
#if defined(__SANITIZE_ADDRESS__)
#define VELKO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VELKO_SANITIZED 1
#endif
#endif

namespace vrn {
namespace {

// Takes every descriptor the process may still open, under a soft limit
// lowered for the test; gives them back and restores the limit when it
// goes.
class AllDescriptorsTaken {
 public:
  AllDescriptorsTaken() {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    struct rlimit low = old_;
    if (low.rlim_cur > 64) low.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &low);
    while (true) {
      int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      held_.push_back(fd);
    }
  }
  ~AllDescriptorsTaken() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old_);
  }

  // Closes one of them after `delay`, on a thread of its own.
  std::thread free_one_after(std::chrono::milliseconds delay) {
    int fd = held_.back();
    held_.pop_back();
    return std::thread([fd, delay] {
      std::this_thread::sleep_for(delay);
      ::close(fd);
    });
  }

 private:
  struct rlimit old_;
  std::vector<int> held_;
};

// With no descriptor free, a read or a directory open waits until another
// thread closes one, then succeeds: the file is never taken for missing.
TEST(Descriptors, OpenWaitsForADescriptorToComeFree) {
#ifdef VELKO_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime needs free descriptors";
#endif
  const fs::path dir = fs::temp_directory_path() / ("velko-descriptors-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string err;
  ASSERT_TRUE(write_file(dir / "a.js", "export const a = 1;\n", &err)) << err;
  struct Case {
    const char* name;
    bool (*open)(const fs::path& dir);
  };
  const Case cases[] = {
      {"read_file",
       [](const fs::path& d) {
         std::string text;
         return read_file(d / "a.js", &text).ok() && text == "export const a = 1;\n";
       }},
      {"directory",
       [](const fs::path& d) {
         int fd = open_any_length(AT_FDCWD, d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         if (fd < 0) return false;
         ::close(fd);
         return true;
       }},
  };
  for (const Case& c : cases) {
    AllDescriptorsTaken taken;
    ASSERT_LT(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
    ASSERT_TRUE(lacks_descriptors(errno));
    std::thread freeing = taken.free_one_after(std::chrono::milliseconds(100));
    EXPECT_TRUE(c.open(dir)) << c.name;
    freeing.join();
  }
  fs::remove_all(dir);
}

// When none comes free the wait ends with OutOfDescriptors; any other
// failure is returned at once, with its errno.
TEST(Descriptors, WaitGivesUpOrPassesOtherErrorsOn) {
  AllDescriptorsTaken taken;
  const auto short_wait = std::chrono::milliseconds(200);
  auto open_null = [] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); };
  EXPECT_THROW(wait_for_descriptor(open_null, short_wait), OutOfDescriptors);

  int calls = 0;
  auto missing = [&] {
    ++calls;
    errno = ENOENT;
    return -1;
  };
  EXPECT_EQ(wait_for_descriptor(missing, short_wait), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vrn
