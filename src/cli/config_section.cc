/*
 * Converts the JSON dead-code section of a configuration file into a `Section` and builds the
 * exact failure texts. `kFields` lists each field's key, optional alias and type. A field's index
 * in that table is both its case in `convert_field` and its position in the array form, so the
 * table, the switch and the Section members must stay in step. `find_section` picks the first
 * section key present and hands it to the object reader or the array reader. `load_config_file`
 * and `discover_config` read and parse a file, then prefix failures with its path.
 */
#include "cli/config_section.h"

#include "framework/framework_reader.h"
#include "support/file.h"
#include "support/path.h"

namespace vrn {

namespace {

// ---- The fields ---------------------------------------------------------

enum class FieldType { Bool, StringList, U8, U32, F64, Frameworks, Path };

struct FieldSpec {
  std::string_view key;
  std::string_view alias;  // empty: none
  FieldType type;
};

// The order is significant: the array form and the switch in convert_field both use these
// positions.
constexpr FieldSpec kFields[] = {
    {"enabled", "", FieldType::Bool},
    {"categories", "", FieldType::StringList},
    {"minConfidence", "min-confidence", FieldType::U8},
    {"minLines", "min-lines", FieldType::U32},
    {"entry", "", FieldType::StringList},
    {"ignore", "", FieldType::StringList},
    {"includeTests", "include-tests", FieldType::Bool},
    {"includeEntryExports", "include-entry-exports", FieldType::Bool},
    {"threshold", "", FieldType::F64},
    {"frameworks", "", FieldType::Frameworks},
    {"frameworksConfig", "frameworks-config", FieldType::Path},
    {"framework", "", FieldType::StringList},
    {"noFrameworks", "no-frameworks", FieldType::Bool},
    {"rustDiagnostics", "rust-diagnostics", FieldType::Path},
};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);
// Pins the field count at 14, a number the array-form length message hardcodes.
static_assert(kFieldCount == 14);

// Lists each alias before its key and skips empty aliases, giving "one of `enabled`, `categories`,
// `min-confidence`, `minConfidence`, ...".
std::string expected_keys() {
  std::string out = "one of ";
  bool first = true;
  for (const FieldSpec& f : kFields) {
    for (std::string_view k : {f.alias, f.key}) {
      if (k.empty()) continue;
      if (!first) out += ", ";
      first = false;
      out += '`';
      out += k;
      out += '`';
    }
  }
  return out;
}

// Accepts non-negative integers up to `max`. A negative integer or an integer above `max` reaches
// the "invalid value" text: 300 or -1 against u8 gives "invalid value: integer `300`, expected
// u8". Any non-integer, including 70.0, gives "invalid type".
bool to_unsigned(const Json& v, uint64_t max, std::string_view type_name, uint64_t* out, std::string* err) {
  if (v.is_number_unsigned()) {
    uint64_t n = v.get<uint64_t>();
    if (n <= max) {
      *out = n;
      return true;
    }
  } else if (!v.is_number_integer()) {
    *err = invalid_type(v, type_name);
    return false;
  }
  *err = "invalid value: " + describe_json(v) + ", expected " + std::string(type_name);
  return false;
}

// The list is stored only after every item passes, so a bad item leaves `out` untouched. An empty
// array yields a present but empty list.
bool to_string_list(const Json& v, std::optional<std::vector<std::string>>* out, std::string* err) {
  if (!v.is_array()) {
    *err = invalid_type(v, "a sequence");
    return false;
  }
  std::vector<std::string> list;
  for (const Json& item : v) {
    if (!item.is_string()) {
      *err = invalid_type(item, "a string");
      return false;
    }
    list.push_back(item.get<std::string>());
  }
  *out = std::move(list);
  return true;
}

bool to_bool(const Json& v, std::optional<bool>* out, std::string* err) {
  if (!v.is_boolean()) {
    *err = invalid_type(v, "a boolean");
    return false;
  }
  *out = v.get<bool>();
  return true;
}

bool to_path(const Json& v, std::optional<std::string>* out, std::string* err) {
  if (!v.is_string()) {
    *err = invalid_type(v, "path string");
    return false;
  }
  *out = v.get<std::string>();
  return true;
}

// Converts one field's value; null leaves the field absent.
bool convert_field(size_t index, const Json& v, Section* s, std::string* err) {
  // Null returns before the switch, so the field stays absent; the caller has already marked it as
  // seen.
  if (v.is_null()) return true;
  // Shared by the two unsigned cases, which then narrow it. The cast keeps the value because
  // to_unsigned has already bounded it.
  uint64_t n = 0;
  switch (index) {
    case 0:
      return to_bool(v, &s->enabled, err);
    case 1:
      return to_string_list(v, &s->categories, err);
    case 2:
      if (!to_unsigned(v, UINT8_MAX, "u8", &n, err)) return false;
      s->min_confidence = static_cast<uint8_t>(n);
      return true;
    case 3:
      if (!to_unsigned(v, UINT32_MAX, "u32", &n, err)) return false;
      s->min_lines = static_cast<uint32_t>(n);
      return true;
    case 4:
      return to_string_list(v, &s->entry, err);
    case 5:
      return to_string_list(v, &s->ignore, err);
    case 6:
      return to_bool(v, &s->include_tests, err);
    case 7:
      return to_bool(v, &s->include_entry_exports, err);
    // Any JSON number is taken, integer or not, so 12 becomes 12.0.
    case 8:
      if (!v.is_number()) {
        *err = invalid_type(v, "f64");
        return false;
      }
      s->threshold = v.get<double>();
      return true;
    case 9: {
      // An empty result means the framework reader refused the value. Its message is passed on
      // through `err`.
      std::optional<std::vector<Framework>> list = read_frameworks_value(v, err);
      if (!list) return false;
      s->frameworks = std::move(*list);
      return true;
    }
    case 10:
      return to_path(v, &s->frameworks_config, err);
    case 11:
      return to_string_list(v, &s->framework, err);
    case 12:
      return to_bool(v, &s->no_frameworks, err);
    case 13:
      return to_path(v, &s->rust_diagnostics, err);
  }
  // Reached only for an index outside the table, and changes nothing.
  return true;
}

// The object form, visited in ascending key order; the first problem stops it.
bool section_from_object(const Json& object, Section* s, std::string* err) {
  // Indexed by field, so a key and its alias count as one field. Seen is set before conversion, so
  // `minConfidence: null` followed by `min-confidence: 2` is still a duplicate.
  bool seen[kFieldCount] = {};
  for (const auto& [key, value] : object.items()) {
    // kFieldCount serves as the "not found" marker.
    size_t index = kFieldCount;
    for (size_t i = 0; i < kFieldCount; ++i) {
      // The empty-alias guard keeps a member named "" from matching a field that has no alias.
      if (key == kFields[i].key || (!kFields[i].alias.empty() && key == kFields[i].alias)) {
        index = i;
        break;
      }
    }
    if (index == kFieldCount) {
      *err = "unknown field `" + key + "`, expected " + expected_keys();
      return false;
    }
    if (seen[index]) {
      *err = "duplicate field `" + std::string(kFields[index].key) + "`";
      return false;
    }
    seen[index] = true;
    if (!convert_field(index, value, s, err)) return false;
  }
  return true;
}

// The array form: exactly one element per field, in field order.
bool section_from_array(const Json& array, Section* s, std::string* err) {
  size_t count = array.size();
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (i >= count) {
      *err = "invalid length " + std::to_string(count) + ", expected struct Section with 14 elements";
      return false;
    }
    if (!convert_field(i, array[i], s, err)) return false;
  }
  if (count > kFieldCount) {
    *err = "invalid length " + std::to_string(count) + ", expected fewer elements in array";
    return false;
  }
  return true;
}

// Leaves `section` empty, so a failure never carries a partial section.
ConfigLoad failure(std::string text) {
  ConfigLoad out;
  out.error = std::move(text);
  return out;
}

}  // namespace

ConfigLoad find_section(const Json& value) {
  // A non-object document has no configuration; this is not a failure.
  if (!value.is_object()) return {};
  // Only the first key present is used. When that key is null or a boolean, the result is "no
  // section" and the later keys are never tried, so `{"deadCode": null, "dead-code": {...}}`
  // yields none.
  for (std::string_view key : {"deadCode", "dead-code", "velko"}) {
    auto it = value.find(key);
    if (it == value.end()) continue;
    const Json& v = *it;
    if (v.is_null() || v.is_boolean()) return {};
    Section section;
    std::string err;
    bool ok = false;
    if (v.is_object()) {
      ok = section_from_object(v, &section, &err);
    } else if (v.is_array()) {
      ok = section_from_array(v, &section, &err);
    } else {
      err = invalid_type(v, "struct Section");
    }
    // Prefixes the quoted section key, e.g. "\"deadCode\": duplicate field `minConfidence`".
    if (!ok) {
      std::string text = "\"";
      text += key;
      text += "\": ";
      text += err;
      return failure(std::move(text));
    }
    ConfigLoad out;
    out.section = std::move(section);
    return out;
  }
  return {};
}

ConfigLoad load_config_file(const fs::path& path) {
  std::string shown = path_to_text(path);
  std::string text;
  // Read, parse and section errors all carry the shown path as a prefix. A file with none of the
  // keys loads as no section and no error.
  ReadResult read = read_text_file(path, &text, kConfigFileLimit);
  if (!read.ok()) return failure(shown + ": " + read.error);
  std::string err;
  ParsedJson value = parse_json(text, &err);
  if (!value) return failure(shown + ": " + err);
  ConfigLoad out = find_section(*value);
  if (out.failed()) out.error = shown + ": " + out.error;
  return out;
}

ConfigLoad discover_config(const fs::path& dir) {
  // The first candidate that is a regular file decides the result, even when it has no section or
  // fails to parse. Directories and FIFOs of those names are skipped.
  for (std::string_view name : {".dormi.json", ".config/dormi.json", ".config/.dormi.json"}) {
    fs::path candidate = dir / name;
    if (vrn::is_regular_file(candidate)) return load_config_file(candidate);
  }
  fs::path manifest = dir / "package.json";
  std::string text;
  // An unreadable or unparsable package.json, or one that is not an object, silently means no
  // configuration.
  if (!read_text_file(manifest, &text, kConfigFileLimit).ok()) return {};
  ParsedJson value = parse_json(text, nullptr);
  if (!value || !value->is_object()) return {};
  auto it = value->find("dormi");
  if (it == value->end()) return {};
  // The "dormi" value must itself hold one of the section keys; find_section treats a non-object
  // as none.
  ConfigLoad out = find_section(*it);
  if (out.failed()) out.error = path_to_text(manifest) + ": " + out.error;
  return out;
}

}  // namespace vrn
