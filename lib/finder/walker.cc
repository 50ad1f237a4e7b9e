// The walk: each directory is read once with its entry types from readdir
// (stat only where the type is unknown or a link is followed), its ignore
// files are read by descriptor when readdir listed them, and its matcher
// links to the nearest ancestor's that has rules, shared by refcount.
// Parallel walks share one LIFO stack of directories; a thread keeps the
// last child it found, so it mostly goes depth first without the lock.
//
// Following links, the walk goes in phases: the first walks what is
// reachable without a link; the directories that links lead to wait for
// the phase to end, then each one not walked yet (by device and inode)
// starts the next phase, taken in path order. So every directory is
// walked once however many links lead to it (links fanning out without a
// loop would otherwise cost exponential time), and always under the same
// path whatever the threads' timing.
#include "finder/walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "finder/gitignore.h"
#include "finder/open_at.h"
#include "finder/worker_pool.h"
#include "support/file.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/project_file.h"

namespace vrn {

namespace {

constexpr size_t kMaxWalkThreads = 12;

// The ignore rules of one directory.
struct IgnoreNode {
  std::shared_ptr<const IgnoreNode> parent;  // the nearest ancestor with a node
  IgnoreRules ignore;     // .ignore
  IgnoreRules gitignore;  // .gitignore
  IgnoreRules exclude;    // .git/info/exclude, on a repository's root
  bool has_git = false;   // the directory holds ".git"
  bool in_repo = false;   // it or an ancestor holds ".git"
  // Below the root: entry paths relative to this directory start at this
  // offset. Above the root: `root_rel` is the root's path below it.
  bool above_root = false;
  size_t prefix_len = 0;
  std::string root_rel;
};

// A directory entered while following links, for loop detection.
struct Ancestor {
  dev_t dev;
  ino_t ino;
  std::shared_ptr<const Ancestor> parent;
};

struct DirWork {
  std::string path;
  uint32_t depth = 0;
  std::shared_ptr<const IgnoreNode> ignore;
  std::shared_ptr<const Ancestor> ancestors;
  bool through_link = false;  // a link leads here: the start of a phase
};

// A directory by device and inode.
struct DirId {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirId&) const = default;
};
struct DirIdHash {
  size_t operator()(const DirId& d) const { return std::hash<ino_t>()(d.ino) * 31 + std::hash<dev_t>()(d.dev); }
};
using DirIdSet = std::unordered_set<DirId, DirIdHash>;

// What one directory's read hands back to the scheduler.
struct DirResult {
  std::vector<DirWork> children;  // to enter in this phase
  std::vector<DirWork> links;     // reached through a link: later phases
  std::vector<DirId> walked;      // read in this phase (links followed only)
  void clear() {
    children.clear();
    links.clear();
    walked.clear();
  }
};

size_t prefix_len_for(std::string_view dir) { return dir.size() + (dir.back() == '/' ? 0 : 1); }

// Reads the ignore file `path` (below `dir_fd`) whole into `text`. When it
// is there but cannot be read, `unreadable` hears the errno.
template <typename OnUnreadable>
bool read_ignore_file(int dir_fd, const char* path, std::string* text, OnUnreadable&& unreadable) {
  int error = 0;
  if (read_regular_at(dir_fd, path, text, kNoSizeLimit, &error)) return true;
  if (failed_file_is_there(dir_fd, path, error)) unreadable(error);
  return false;
}

// Shared by the threads of one walk; read-only once the walk runs, but for
// `met_repo`.
struct WalkContext {
  const WalkOptions& options;
  std::string root;        // as given, without trailing separators
  size_t root_prefix_len;  // entry paths below the root start here
  IgnoreRules global;      // git's global excludes
  // git's global files that could not be read, as (path, errno): they
  // matter, and are told, only when the walk meets a repository.
  std::vector<std::pair<std::string, int>> global_unread;
  mutable std::atomic<bool> met_repo{false};

  std::string_view rel_for(const IgnoreNode& n, std::string_view path, std::string* scratch) const {
    if (!n.above_root) return path.substr(n.prefix_len);
    scratch->assign(n.root_rel);
    scratch->push_back('/');
    scratch->append(path.substr(root_prefix_len));
    return *scratch;
  }

  bool ignored(const IgnoreNode* node, std::string_view path, bool is_dir, std::string* scratch) const {
    IgnoreMatch git = IgnoreMatch::None;
    IgnoreMatch exclude = IgnoreMatch::None;
    const IgnoreNode* repo = nullptr;
    for (const IgnoreNode* n = node; n != nullptr; n = n->parent.get()) {
      if (!n->ignore.empty()) {
        IgnoreMatch m = n->ignore.match(rel_for(*n, path, scratch), is_dir);
        if (m != IgnoreMatch::None) return m == IgnoreMatch::Ignore;
      }
      if (repo == nullptr && n->in_repo) {
        if (git == IgnoreMatch::None && !n->gitignore.empty()) {
          git = n->gitignore.match(rel_for(*n, path, scratch), is_dir);
        }
        if (exclude == IgnoreMatch::None && !n->exclude.empty()) {
          exclude = n->exclude.match(rel_for(*n, path, scratch), is_dir);
        }
      }
      if (repo == nullptr && n->has_git) repo = n;
    }
    if (git != IgnoreMatch::None) return git == IgnoreMatch::Ignore;
    if (exclude != IgnoreMatch::None) return exclude == IgnoreMatch::Ignore;
    if (repo != nullptr && !global.empty()) {
      return global.match(rel_for(*repo, path, scratch), is_dir) == IgnoreMatch::Ignore;
    }
    return false;
  }

  // Reads the ignore file at the full `path`; one that is there but cannot
  // be read is told to on_unreadable_file.
  bool read_ignore_file(size_t thread, const std::string& path, std::string* text) const {
    return vrn::read_ignore_file(AT_FDCWD, path.c_str(), text,
                                 [&](int error) { unreadable_file(thread, path, error); });
  }

  void unreadable_file(size_t thread, std::string_view path, int error) const {
    if (options.on_unreadable_file) options.on_unreadable_file(thread, path, error);
  }

  // git's global excludes, read before the walk.
  void read_global() {
    auto hold = [&](std::string_view path, int error) { global_unread.emplace_back(path, error); };
    std::optional<fs::path> path = git_global_excludes_path([&](const fs::path& p, int error) { hold(p.native(), error); });
    if (!path) return;
    std::string text;
    if (vrn::read_ignore_file(AT_FDCWD, path->c_str(), &text, [&](int error) { hold(path->native(), error); })) {
      global.add_text(text);
    }
  }

  void read_exclude(size_t thread, const std::string& dir, IgnoreNode* node) const {
    if (!options.git_exclude) return;
    std::optional<fs::path> path = git_exclude_path(dir, [&](const fs::path& p, int error) {
      unreadable_file(thread, p.native(), error);
    });
    std::string text;
    if (path && read_ignore_file(thread, path->native(), &text)) {
      node->exclude.add_text(text);
    }
  }

  // The nodes of the root's parent directories, outermost first; the last
  // one is returned.
  std::shared_ptr<const IgnoreNode> parent_levels() const {
    char* resolved = ::realpath(root.c_str(), nullptr);
    if (resolved == nullptr) return nullptr;
    std::string abs(resolved);
    std::free(resolved);
    std::shared_ptr<const IgnoreNode> node;
    std::string text;
    // Every proper ancestor, outermost first: "/", "/a", "/a/b" for "/a/b/c".
    std::vector<std::string> dirs;
    if (abs.size() > 1) dirs.emplace_back("/");
    for (size_t p = abs.find('/', 1); p != std::string::npos; p = abs.find('/', p + 1)) dirs.push_back(abs.substr(0, p));
    for (const std::string& dir : dirs) {
      std::string base = dir == "/" ? dir : dir + "/";
      struct stat st;
      bool has_git = ::lstat((base + ".git").c_str(), &st) == 0;
      bool in_repo = has_git || (node && node->in_repo);
      if (has_git) met_repo.store(true, std::memory_order_relaxed);
      auto n = std::make_shared<IgnoreNode>();
      n->parent = node;
      n->has_git = has_git;
      n->in_repo = in_repo;
      n->above_root = true;
      n->root_rel = abs.substr(base.size());
      if (options.parents) {
        const std::string ignore = base + ".ignore";
        if (options.ignore_files && read_ignore_file(0, ignore, &text)) {
          n->ignore.add_text(text);
        }
        const std::string gitignore = base + ".gitignore";
        if (options.git_ignore && in_repo && read_ignore_file(0, gitignore, &text)) {
          n->gitignore.add_text(text);
        }
      }
      if (has_git) read_exclude(0, dir, n.get());
      if (has_git || !n->ignore.empty() || !n->gitignore.empty()) node = std::move(n);
    }
    return node;
  }
};

// Hands out directories to the threads of a walk, phase by phase.
class Scheduler {
 public:
  explicit Scheduler(DirWork root) { stack_.push_back(std::move(root)); }

  // Queues what the directory just finished found (if any) and takes the
  // next directory; false when the walk is over.
  bool next(DirResult* found, bool finished_one, DirWork* out) {
    std::unique_lock<std::mutex> lock(mu_);
    if (finished_one) --busy_;
    if (!quit_) {
      for (DirWork& c : found->children) stack_.push_back(std::move(c));
      for (DirWork& l : found->links) links_.push_back(std::move(l));
      phase_walked_.insert(phase_walked_.end(), found->walked.begin(), found->walked.end());
    }
    found->clear();
    if (waiting_ > 0 && stack_.size() > 1) cv_.notify_all();
    while (true) {
      if (quit_) break;
      if (!stack_.empty()) {
        *out = std::move(stack_.back());
        stack_.pop_back();
        ++busy_;
        return true;
      }
      if (busy_ == 0) {
        if (!start_phase()) break;
        cv_.notify_all();
        continue;
      }
      ++waiting_;
      cv_.wait(lock);
      --waiting_;
    }
    cv_.notify_all();
    return false;
  }

  // Directories walked in the phases before this one and the starts of this
  // one. Changed only between phases, while no directory is being read.
  const DirIdSet& walked() const { return walked_; }

  void quit() {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    cv_.notify_all();
  }

 private:
  // The next phase: the links found, in path order, each to a directory
  // not walked yet. False when there is none.
  bool start_phase() {
    walked_.insert(phase_walked_.begin(), phase_walked_.end());
    phase_walked_.clear();
    std::sort(links_.begin(), links_.end(),
              [](const DirWork& a, const DirWork& b) {
                return path_compare(std::string_view(a.path), std::string_view(b.path)) < 0;
              });
    std::vector<DirWork> starts;
    for (DirWork& link : links_) {
      int fd = open_any_length(AT_FDCWD, link.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st;
      bool ok = ::fstat(fd, &st) == 0;
      ::close(fd);
      if (!ok || !walked_.insert(DirId{st.st_dev, st.st_ino}).second) continue;
      link.through_link = true;
      starts.push_back(std::move(link));
    }
    links_.clear();
    // The stack is LIFO: the first in path order goes on top.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) stack_.push_back(std::move(*it));
    return !stack_.empty();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<DirWork> stack_;
  std::vector<DirWork> links_;
  std::vector<DirId> phase_walked_;
  DirIdSet walked_;
  size_t busy_ = 0;
  size_t waiting_ = 0;
  bool quit_ = false;
};

// A FIFO, socket, device...: never a file or a directory.
constexpr unsigned char kOtherType = 255;

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

struct Entry {
  uint32_t offset;  // into the names buffer; names end with '\0'
  uint32_t size;
  unsigned char type;
};

unsigned char type_of(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  return kOtherType;
}

// One walking thread's state and scratch space.
class Worker {
 public:
  Worker(const WalkContext& ctx, WalkVisitor visit, size_t number)
      : ctx_(ctx), visit_(std::move(visit)), number_(number) {}

  // Reads one directory; what it finds to enter goes to `found`. `walked`
  // is the scheduler's set of directories walked before this phase. False
  // when the visitor asked to quit.
  bool read_dir(const DirWork& dir, const DirIdSet& walked, DirResult* found) {
    const WalkOptions& o = ctx_.options;
    // A path too long for one call (PATH_MAX) is opened in steps.
    int fd = open_any_length(AT_FDCWD, dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      unreadable(dir.path, errno);
      return true;
    }
    // The stream owns the descriptor and is closed however the listing
    // ends: the visitor, an ignore file's read or an allocation may throw.
    std::unique_ptr<DIR, DirCloser> d(::fdopendir(fd));
    if (!d) {
      const int err = errno;
      ::close(fd);
      unreadable(dir.path, err);
      return true;
    }
    std::shared_ptr<const Ancestor> ancestors = dir.ancestors;
    if (o.follow_symlinks) {
      struct stat st;
      if (::fstat(fd, &st) != 0) return true;
      // Walked in an earlier phase (or starting one of its own): not again.
      DirId id{st.st_dev, st.st_ino};
      if (!dir.through_link && walked.contains(id)) return true;
      for (const Ancestor* a = ancestors.get(); a != nullptr; a = a->parent.get()) {
        if (a->dev == st.st_dev && a->ino == st.st_ino) return true;  // a mount inside itself: entering it would loop
      }
      found->walked.push_back(id);
      ancestors = std::make_shared<Ancestor>(Ancestor{st.st_dev, st.st_ino, ancestors});
    }
    names_.clear();
    entries_.clear();
    bool has_git = false;
    bool has_gitignore = false;
    bool has_ignore = false;
    // readdir tells its end from a failure by errno alone.
    int listing_error = 0;
    while (true) {
      errno = 0;
      const dirent* e = ::readdir(d.get());
      if (e == nullptr) {
        listing_error = errno;
        break;
      }
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      std::string_view name(n);
      if (name == ".git") has_git = true;
      if (name == ".gitignore") has_gitignore = true;
      if (name == ".ignore") has_ignore = true;
      entries_.push_back({static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()), e->d_type});
      names_.append(name);
      names_.push_back('\0');
    }
    // What was listed before a failure is still walked.
    if (listing_error != 0) unreadable(dir.path, listing_error);
    if (o.on_listing) o.on_listing(number_, dir.path, names_);

    std::shared_ptr<const IgnoreNode> node = dir.ignore;
    bool in_repo = has_git || (node && node->in_repo);
    if (has_git) ctx_.met_repo.store(true, std::memory_order_relaxed);
    bool want_ignore = has_ignore && o.ignore_files;
    bool want_gitignore = has_gitignore && o.git_ignore && in_repo;
    if (want_ignore || want_gitignore || has_git) {
      auto n = std::make_shared<IgnoreNode>();
      n->parent = node;
      n->has_git = has_git;
      n->in_repo = in_repo;
      n->prefix_len = prefix_len_for(dir.path);
      // Ignore files are read whatever their size: skipping one would scan
      // everything it ignores.
      if (want_ignore && read_ignore_file(fd, dir.path, ".ignore")) n->ignore.add_text(text_);
      if (want_gitignore && read_ignore_file(fd, dir.path, ".gitignore")) n->gitignore.add_text(text_);
      if (has_git) ctx_.read_exclude(number_, dir.path, n.get());
      if (has_git || !n->ignore.empty() || !n->gitignore.empty()) node = std::move(n);
    }

    const size_t base = prefix_len_for(dir.path);
    path_.assign(dir.path);
    if (path_.size() < base) path_.push_back('/');
    const uint32_t depth = dir.depth + 1;
    bool keep_going = true;
    for (const Entry& ent : entries_) {
      const char* cname = names_.data() + ent.offset;
      std::string_view name(cname, ent.size);
      if (!o.hidden && name[0] == '.') continue;
      unsigned char type = ent.type;
      struct stat st;
      if (type == DT_UNKNOWN) {
        if (::fstatat(fd, cname, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = type_of(st.st_mode);
      }
      WalkItem item;
      item.name = name;
      item.depth = depth;
      item.dir_fd = fd;
      if (type == DT_LNK) {
        item.is_symlink = true;
        if (o.follow_symlinks && ::fstatat(fd, cname, &st, 0) == 0) {
          item.is_dir = S_ISDIR(st.st_mode);
          item.is_file = S_ISREG(st.st_mode);
        }
      } else {
        item.is_dir = type == DT_DIR;
        item.is_file = type == DT_REG;
      }
      path_.resize(base);
      path_.append(name);
      item.path = path_;
      if (node && ctx_.ignored(node.get(), path_, item.is_dir, &scratch_)) continue;
      if (o.filter) {
        WalkEntry we{fs::path(path_), depth, item.is_dir, item.is_symlink, item.is_file};
        if (!o.filter(we)) continue;
      }
      WalkAction action = visit_(item);
      if (action == WalkAction::Quit) {
        keep_going = false;
        break;
      }
      if (action == WalkAction::Continue && item.is_dir) {
        (item.is_symlink ? found->links : found->children).push_back({path_, depth, node, ancestors});
      }
    }
    return keep_going;
  }

  WalkAction visit(const WalkItem& item) { return visit_(item); }

 private:
  // A directory that could not be read whole. One that vanished since its
  // parent was listed goes unsaid, like a file deleted before it is read;
  // a lack of memory is no property of the directory.
  void unreadable(std::string_view path, int err) {
    throw_if_out_of_memory(err);
    if (is_absent_error(err)) return;
    if (ctx_.options.on_unreadable) ctx_.options.on_unreadable(number_, path, err);
  }

  // Reads the ignore file `name` of the open directory at `dir` into text_.
  // The path is made only for a file that cannot be read.
  bool read_ignore_file(int fd, std::string_view dir, const char* name) {
    return vrn::read_ignore_file(fd, name, &text_, [&](int error) {
      scratch_.assign(dir);
      if (scratch_.back() != '/') scratch_.push_back('/');
      scratch_.append(name);
      ctx_.unreadable_file(number_, scratch_, error);
    });
  }

  const WalkContext& ctx_;
  WalkVisitor visit_;
  size_t number_;
  std::string names_;
  std::vector<Entry> entries_;
  std::string path_;
  std::string scratch_;
  std::string text_;
};

// One thread's share of a walk: directories from the scheduler until the
// walk is over.
void walk_loop(Scheduler* scheduler, Worker* worker) {
  DirResult found;
  DirWork dir;
  bool finished = false;
  while (scheduler->next(&found, finished, &dir)) {
    finished = true;
    if (!worker->read_dir(dir, scheduler->walked(), &found)) {
      found.clear();
      scheduler->quit();
    }
  }
}

void run_sequential(Worker* worker, DirWork root) {
  Scheduler scheduler(std::move(root));
  walk_loop(&scheduler, worker);
}

void run_parallel(std::vector<std::unique_ptr<Worker>>& workers, DirWork root, WorkerPool* pool) {
  Scheduler scheduler(std::move(root));
  // A loop that finds the walk over returns at once, so the loops may run
  // one after the other on a thread. A loop that throws ends the walk, so
  // that no other waits for the directories it held; the exception reaches
  // the caller.
  run_side_by_side(pool, workers.size(), [&](size_t i) {
    try {
      walk_loop(&scheduler, workers[i].get());
    } catch (...) {
      scheduler.quit();
      throw;
    }
  });
}

}  // namespace

size_t default_walk_threads() {
  size_t n = 0;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) n = static_cast<size_t>(CPU_COUNT(&set));
  if (n == 0) n = std::thread::hardware_concurrency();
  if (n == 0) return 1;
  return std::min(n, kMaxWalkThreads);
}

void walk_parallel(const fs::path& root, const WalkOptions& options, size_t threads,
                   const std::function<WalkVisitor()>& make_visitor, WorkerPool* pool) {
  std::string text = root.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return;
  if (threads == 0) threads = default_walk_threads();

  WalkContext ctx{options, text, prefix_len_for(text), {}};
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t i = 0; i < threads; ++i) workers.push_back(std::make_unique<Worker>(ctx, make_visitor(), i));

  // The root: links are followed, and it is never ignored or filtered.
  struct stat st;
  if (::lstat(text.c_str(), &st) != 0) return;
  WalkItem item;
  item.path = text;
  item.name = text.size() > 1 ? std::string_view(text).substr(text.rfind('/') + 1) : std::string_view(text);
  item.is_symlink = S_ISLNK(st.st_mode);
  if (!item.is_symlink || ::stat(text.c_str(), &st) == 0) {
    item.is_dir = S_ISDIR(st.st_mode);
    item.is_file = S_ISREG(st.st_mode);
  }
  if (workers[0]->visit(item) != WalkAction::Continue || !item.is_dir) return;

  if (options.git_global) ctx.read_global();
  DirWork top{text, 0, ctx.parent_levels(), nullptr};
  if (workers.size() == 1) {
    run_sequential(workers[0].get(), std::move(top));
  } else {
    run_parallel(workers, std::move(top), pool);
  }
  if (ctx.met_repo.load()) {
    for (const auto& [path, error] : ctx.global_unread) ctx.unreadable_file(0, path, error);
  }
}

void walk(const fs::path& root, const WalkOptions& options, const std::function<void(const WalkEntry&)>& visit) {
  walk_parallel(root, options, 1, [&visit] {
    return WalkVisitor([&visit](const WalkItem& item) {
      visit(WalkEntry{fs::path(item.path), item.depth, item.is_dir, item.is_symlink, item.is_file});
      return WalkAction::Continue;
    });
  });
}

}  // namespace vrn
