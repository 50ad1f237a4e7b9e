// Test helpers: a scratch directory tree removed at the end of the test,
// an environment in which git's global configuration is the test's own,
// file permissions that bind root too, and the address space in use.
#pragma once

#include <stdlib.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vrn {

namespace fs = std::filesystem;

class TestTree {
 public:
  TestTree() {
    std::string tmpl = (fs::temp_directory_path() / "velko-test-XXXXXX").native();
    root_ = ::mkdtemp(tmpl.data());
    // Canonical, so tests can compare with the canonical paths discovery reports.
    root_ = fs::canonical(root_);
  }
  ~TestTree() {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  const fs::path& root() const { return root_; }
  fs::path path(std::string_view rel) const { return root_ / rel; }

  fs::path write(std::string_view rel, std::string_view content = "") const {
    fs::path p = path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  fs::path dir(std::string_view rel) const {
    fs::path p = path(rel);
    fs::create_directories(p);
    return p;
  }
  fs::path link(std::string_view target, std::string_view rel) const {
    fs::path p = path(rel);
    fs::create_directories(p.parent_path());
    fs::create_symlink(target, p);
    return p;
  }
  fs::path fifo(std::string_view rel) const {
    fs::path p = path(rel);
    fs::create_directories(p.parent_path());
    ::mkfifo(p.c_str(), 0644);
    return p;
  }

 private:
  fs::path root_;
};

// Points HOME and XDG_CONFIG_HOME at `home` and clears GIT_CONFIG_GLOBAL,
// so the user's own git configuration never reaches a test.
class ScopedGitHome {
 public:
  explicit ScopedGitHome(const fs::path& home) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "GIT_CONFIG_GLOBAL"}) {
      const char* v = ::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("GIT_CONFIG_GLOBAL");
  }
  ~ScopedGitHome() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  ScopedGitHome(const ScopedGitHome&) = delete;
  ScopedGitHome& operator=(const ScopedGitHome&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// While it lives, file permissions bind the test even when it runs as
// root: root then acts as the user "nobody" (uid 65534) for every thread,
// and `tree`'s top directory is opened to it. ok() is false when that
// could not be done.
class ScopedUnprivileged {
 public:
  explicit ScopedUnprivileged(const TestTree& tree) {
    if (::geteuid() != 0) return;
    ::chmod(tree.root().c_str(), 0755);
    dropped_ = ::seteuid(kNobody) == 0;
  }
  ~ScopedUnprivileged() {
    if (dropped_ && ::seteuid(0) != 0) std::abort();  // later tests would run as nobody
  }
  ScopedUnprivileged(const ScopedUnprivileged&) = delete;
  ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

  bool ok() const { return dropped_ || ::geteuid() != 0; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool dropped_ = false;
};

// The address space in use now, from /proc/self/status; 0 when unknown.
inline uint64_t address_space_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmSize:") {
      uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

}  // namespace vrn
