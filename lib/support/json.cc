#include "support/json.h"

namespace vrn {

std::optional<Json> parse_json(std::string_view text, std::string* err) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (err) {
      // Drop the library's "[json.exception.parse_error.101] " tag.
      std::string_view what = e.what();
      size_t close = what.find("] ");
      *err = std::string(close == std::string_view::npos ? what : what.substr(close + 2));
    }
    return std::nullopt;
  }
}

// Strings that are not valid UTF-8 are replaced rather than thrown on.
std::string write_json(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }
std::string write_json(const OrderedJson& value) {
  return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace vrn
