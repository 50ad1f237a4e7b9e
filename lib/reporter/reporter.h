// The report writers: one interface, a registry by name, and what the run
// hands to every writer.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reporter/finding.h"
#include "reporter/finding_list.h"

namespace vrn {

namespace fs = std::filesystem;

class WorkerPool;

struct ReporterOptions {
  fs::path output;  // kept for reference; report() receives the directory
  std::optional<double> threshold;
  std::string version = "0.1.22";
  bool no_colors = false;

  static ReporterOptions make(fs::path output_dir) {
    ReporterOptions o;
    o.output = std::move(output_dir);
    return o;
  }
};

struct Elapsed {
  uint64_t seconds = 0;
  uint32_t nanos = 0;
};

struct ReportContext {
  std::span<const fs::path> roots;  // scan paths as typed, possibly none
  const Summary& summary;
  Elapsed elapsed;
  // The run's pool, on which a writer may format long reports in parts;
  // none to format on the calling thread.
  WorkerPool* pool = nullptr;
};

// A reporter's failure: Io and Format carry a message; Threshold carries the
// two percentages, from which the run prints its own message.
struct ReporterError {
  enum class Kind { Io, Format, Threshold };
  Kind kind = Kind::Io;
  std::string message;
  double actual = 0.0;
  double limit = 0.0;

  static ReporterError io(std::string m) { return {Kind::Io, std::move(m), 0, 0}; }
  static ReporterError format(std::string m) { return {Kind::Format, std::move(m), 0, 0}; }
  static ReporterError threshold(double actual, double limit) { return {Kind::Threshold, {}, actual, limit}; }

  // "I/O error in reporter: {}" or "Format error in reporter: {}".
  std::string display() const;
};

using ReportResult = std::optional<ReporterError>;  // nothing on success

class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual ReportResult report(const FindingList& findings, const ReportContext& context,
                              const fs::path& output_dir) = 0;
  // The registry name, never an alias.
  virtual std::string_view name() const = 0;
};

// A new reporter for a registry name or alias; nothing when unknown. Names
// are compared byte for byte.
std::unique_ptr<Reporter> create_reporter(std::string_view name, const ReporterOptions& options);

// The 18 names create_reporter knows, aliases included.
std::span<const std::string_view> known_reporter_names();

}  // namespace vrn
