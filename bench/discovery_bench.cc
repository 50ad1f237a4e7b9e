// Times file discovery and file loading over one or more roots, as a run
// does them: the default formats, the walker's default threads, then the
// worker pool loading every file. One measurement per process, so the heap
// starts empty as in a real run; the script takes the best of several.
//
//   velko-discovery-bench [--workers N] [--load | --read] ROOT...
//
// --load: discovery, then every file loaded on the pool (list_file and
//         load_text), kept.
// --read: discovery, then every file's bytes read on the pool and kept,
//         without the checks of loading: the floor for --load.
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "finder/discover.h"
#include "finder/open_at.h"
#include "finder/walker.h"
#include "finder/worker_pool.h"
#include "lang/language.h"
#include "pipeline/load_file.h"
#include "support/file.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { Discover, Load, Read } mode = Mode::Discover;
  std::optional<size_t> workers;
  std::vector<vrn::fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) {
      workers = static_cast<size_t>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--load") == 0) {
      mode = Mode::Load;
    } else if (std::strcmp(argv[i], "--read") == 0) {
      mode = Mode::Read;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: %s [--workers N] [--load | --read] ROOT...\n", argv[0]);
      return 2;
    } else {
      roots.emplace_back(argv[i]);
    }
  }
  if (roots.empty()) roots.emplace_back(".");
  std::vector<vrn::fs::path> canonical;
  for (const vrn::fs::path& root : roots) canonical.push_back(vrn::fs::canonical(root));

  vrn::FindOptions options;
  options.roots = roots;
  for (std::string_view f : vrn::supported_formats()) options.formats.emplace_back(f);

  auto start = Clock::now();
  std::vector<vrn::SourceFile> files = vrn::discover(options);
  double discover_ms = ms_since(start);
  size_t count = files.size();
  if (mode == Mode::Discover) {
    std::printf("discovery\t%zu files\t%.1f ms\t%zu walker threads\n", count, discover_ms,
                vrn::default_walk_threads());
    return 0;
  }
  auto pool = vrn::build_pool(workers);
  size_t bytes = 0;
  auto step = Clock::now();
  if (mode == Mode::Load) {
    std::vector<std::optional<vrn::LoadedText>> loaded = pool->map(std::move(files), [&](vrn::SourceFile&& f) {
      std::optional<vrn::LoadedText> out;
      const vrn::Language* language = vrn::language_for_format(f.format);
      if (!language) return out;
      vrn::GraphFile listed = vrn::list_file(std::move(f), *language, canonical);
      if (!vrn::load_text(listed.real_path, *language, &out.emplace())) out.reset();
      return out;
    });
    double ms = ms_since(step);
    count = 0;
    for (const auto& f : loaded) {
      if (!f) continue;
      ++count;
      if (f->is_text) bytes += f->bytes.size();
    }
    std::printf("loading\t%zu files\t%.1f ms\t%.1f MB\t%zu pool threads\n", count, ms, static_cast<double>(bytes) / 1e6,
                pool->threads());
  } else {
    std::vector<std::string> texts = pool->map(files, [](const vrn::SourceFile& f) {
      std::string text;
      vrn::read_regular_at(AT_FDCWD, f.read_path().c_str(), &text, vrn::kNoSizeLimit);
      return text;
    });
    double ms = ms_since(step);
    for (const std::string& t : texts) bytes += t.size();
    std::printf("reading\t%zu files\t%.1f ms\t%.1f MB\t%zu pool threads\n", count, ms, static_cast<double>(bytes) / 1e6,
                pool->threads());
  }
  return 0;
}
