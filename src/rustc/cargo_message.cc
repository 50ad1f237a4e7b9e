#include "rustc/cargo_message.h"

#include <limits>
#include <utility>

#include "support/json_strict.h"

namespace vrn {

namespace {

// The fields of one record, found by key in an object or by position in an
// array. A field that is absent reads as nullptr.
class Fields {
 public:
  // False when the value is neither an object nor an array, or an array
  // with more elements than the record has fields.
  bool open(const Json& value, size_t field_count) {
    value_ = &value;
    if (value.is_object()) return true;
    return value.is_array() && value.size() <= field_count;
  }
  const Json* get(size_t index, const char* key) const {
    if (value_->is_array()) return index < value_->size() ? &(*value_)[index] : nullptr;
    auto it = value_->find(key);
    return it == value_->end() ? nullptr : &*it;
  }

 private:
  const Json* value_ = nullptr;
};

// Each reads one field's value into `out`; false when it is missing where
// required or of the wrong type.
bool read(const Json* v, std::string* out);
bool read(const Json* v, uint32_t* out);
bool read(const Json* v, bool* out);
bool read(const Json* v, Code* out);
bool read(const Json* v, SpanLine* out);
bool read(const Json* v, Span* out);
bool read(const Json* v, Diagnostic* out);
bool read(const Json* v, Target* out);

bool read(const Json* v, std::string* out) {
  if (!v || !v->is_string()) return false;
  *out = v->get_ref<const std::string&>();
  return true;
}

bool read(const Json* v, uint32_t* out) {
  // The parser keeps every non-negative integer as unsigned.
  if (!v || !v->is_number_unsigned()) return false;
  uint64_t n = v->get<uint64_t>();
  if (n > std::numeric_limits<uint32_t>::max()) return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

bool read(const Json* v, bool* out) {
  if (!v || !v->is_boolean()) return false;
  *out = v->get<bool>();
  return true;
}

// A list field: absent reads as empty, anything but an array is wrong.
template <typename T>
bool read_list(const Json* v, std::vector<T>* out) {
  if (!v) return true;
  if (!v->is_array()) return false;
  out->reserve(v->size());
  for (const Json& element : *v) {
    T item;
    if (!read(&element, &item)) return false;
    out->push_back(std::move(item));
  }
  return true;
}

// An optional field: absent or null reads as none.
template <typename T>
bool read_optional(const Json* v, std::optional<T>* out) {
  if (!v || v->is_null()) return true;
  T item;
  if (!read(v, &item)) return false;
  *out = std::move(item);
  return true;
}

bool read(const Json* v, Code* out) {
  Fields f;
  return v && f.open(*v, 1) && read(f.get(0, "code"), &out->code);
}

bool read(const Json* v, SpanLine* out) {
  Fields f;
  return v && f.open(*v, 3) && read(f.get(0, "text"), &out->text) &&
         read(f.get(1, "highlight_start"), &out->highlight_start) &&
         read(f.get(2, "highlight_end"), &out->highlight_end);
}

bool read(const Json* v, Span* out) {
  Fields f;
  if (!v || !f.open(*v, 6)) return false;
  const Json* expansion = f.get(4, "expansion");
  out->expansion = expansion && !expansion->is_null();
  return read(f.get(0, "file_name"), &out->file_name) && read(f.get(1, "line_start"), &out->line_start) &&
         read(f.get(2, "column_start"), &out->column_start) && read(f.get(3, "is_primary"), &out->is_primary) &&
         read_list(f.get(5, "text"), &out->text);
}

bool read(const Json* v, Diagnostic* out) {
  Fields f;
  return v && f.open(*v, 3) && read(f.get(0, "message"), &out->message) &&
         read_optional(f.get(1, "code"), &out->code) && read_list(f.get(2, "spans"), &out->spans);
}

bool read(const Json* v, Target* out) {
  Fields f;
  return v && f.open(*v, 1) && read_list(f.get(0, "kind"), &out->kind);
}

bool read(const Json* v, CargoMessage* out) {
  Fields f;
  return v && f.open(*v, 4) && read(f.get(0, "reason"), &out->reason) &&
         read_optional(f.get(1, "manifest_path"), &out->manifest_path) &&
         read_optional(f.get(2, "target"), &out->target) && read_optional(f.get(3, "message"), &out->message);
}

}  // namespace

std::optional<CargoMessage> parse_cargo_message(std::string_view line) {
  ParsedJson value = parse_json_strict(line, kCargoMessageMaxDepth);
  if (!value) return std::nullopt;
  CargoMessage message;
  if (!read(&*value, &message)) return std::nullopt;
  return message;
}

}  // namespace vrn
