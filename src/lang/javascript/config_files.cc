#include "lang/javascript/config_files.h"

#include "support/file.h"

namespace vrn {

namespace {

class DiskConfigFiles final : public ConfigFiles {
 public:
  bool read_text(const fs::path& path, std::string* out) const override {
    return read_text_file(path, out, kConfigFileLimit).ok();
  }
  bool exists(const fs::path& path) const override { return path_exists(path); }
};

const DiskConfigFiles kDisk;

}  // namespace

const ConfigFiles& disk_config_files() { return kDisk; }

}  // namespace vrn
