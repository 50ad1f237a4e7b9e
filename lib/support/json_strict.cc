#include "support/json_strict.h"

#include <utility>
#include <vector>

namespace vrn {

namespace {

// Builds the value from the parser's events, refusing what the strict form
// forbids as soon as it is seen, so a deep or huge line is not built first.
class StrictBuilder {
 public:
  explicit StrictBuilder(size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
  bool string(Json::string_t& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // JSON text has none

  bool start_object(size_t) { return open(Json::object()); }
  bool key(Json::string_t& k) {
    Json& object = *stack_.back();
    auto [it, inserted] = object.get_ref<Json::object_t&>().try_emplace(std::move(k), nullptr);
    if (!inserted) return false;
    slot_ = &it->second;
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(size_t) { return open(Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(root_); }

 private:
  // Places a value where the parser is: the root, the next array element,
  // or the object member whose key came last. Returns where it went.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      auto& elements = top.get_ref<Json::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Json&& container) {
    if (stack_.size() >= max_depth_) return false;
    stack_.push_back(place(std::move(container)));
    return true;
  }

  size_t max_depth_;
  Json root_;
  std::vector<Json*> stack_;  // the open arrays and objects, innermost last
  Json* slot_ = nullptr;      // the member of the innermost object being read
};

}  // namespace

std::optional<Json> parse_json_strict(std::string_view text, size_t max_depth) {
  StrictBuilder builder(max_depth);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  return builder.take();
}

}  // namespace vrn
