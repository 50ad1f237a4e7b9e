// Builds a Json from the library's parse events, for the readers of
// json.cc and json_strict.cc. Whatever it has built when the parse ends,
// even by an allocation that failed, is freed with free_json, never by the
// library's destructor, which needs memory to free a tree.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/json.h"

namespace vrn {

class JsonBuilder {
 public:
  // Nesting past `max_depth` stops the parse, or with `past` KeepEmpty
  // leaves the array or object that opens past it empty and the parse goes
  // on; a key given twice in one object stops the parse when
  // `refuse_repeated_keys`, else the last value counts.
  JsonBuilder(size_t max_depth, bool refuse_repeated_keys, PastMaxDepth past = PastMaxDepth::Refuse)
      : max_depth_(max_depth), refuse_repeated_keys_(refuse_repeated_keys), past_(past) {}
  ~JsonBuilder() { free_json(&root_); }
  JsonBuilder(const JsonBuilder&) = delete;
  JsonBuilder& operator=(const JsonBuilder&) = delete;

  bool null() { return skipped_ > 0 || put(Json(nullptr)); }
  bool boolean(bool v) { return skipped_ > 0 || put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return skipped_ > 0 || put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return skipped_ > 0 || put(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return skipped_ > 0 || put(Json(v)); }
  bool string(Json::string_t& v) { return skipped_ > 0 || put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // JSON text has none

  bool start_object(size_t) { return open(Json::object()); }
  bool key(Json::string_t& k) {
    if (skipped_ > 0) return true;
    Json& object = *stack_.back();
    auto [it, inserted] = object.get_ref<Json::object_t&>().try_emplace(std::move(k), nullptr);
    if (!inserted) {
      if (refuse_repeated_keys_) return false;
      free_json(&it->second);
    }
    slot_ = &it->second;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  ParsedJson take() { return ParsedJson(std::move(root_)); }
  // The library's message for a syntax error; empty when the parse stopped
  // for a bound of this builder.
  const std::string& error() const { return error_; }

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
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    if (stack_.size() >= max_depth_) {
      if (past_ == PastMaxDepth::Refuse) return false;
      place(std::move(container));
      skipped_ = 1;
      return true;
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    if (skipped_ > 0) {
      --skipped_;
    } else {
      stack_.pop_back();
    }
    return true;
  }

  size_t max_depth_;
  bool refuse_repeated_keys_;
  PastMaxDepth past_;
  size_t skipped_ = 0;  // levels open past max_depth_, whose contents are dropped
  Json root_;
  std::vector<Json*> stack_;  // the open arrays and objects, innermost last
  Json* slot_ = nullptr;      // the member of the innermost object being read
  std::string error_;
};

}  // namespace vrn
