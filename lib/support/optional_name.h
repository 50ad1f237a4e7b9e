// A name that may be absent, for records a run holds by the million.
#pragma once

#include <optional>
#include <string_view>

namespace vrn {

// A name that may be absent, in the 16 bytes of its view where
// std::optional takes 24: an absent name views a byte no text holds.
class OptionalName {
 public:
  constexpr OptionalName() = default;
  constexpr OptionalName(std::nullopt_t) {}
  constexpr OptionalName(std::string_view name) : name_(name) {}
  constexpr OptionalName(const char* name) : name_(name) {}
  constexpr OptionalName(std::optional<std::string_view> name) : name_(name ? *name : kAbsent) {}

  constexpr bool has_value() const { return name_.data() != kAbsent.data(); }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr const std::string_view& operator*() const { return name_; }
  constexpr std::string_view& operator*() { return name_; }
  constexpr const std::string_view* operator->() const { return &name_; }
  constexpr std::string_view value_or(std::string_view other) const { return has_value() ? name_ : other; }
  constexpr void reset() { name_ = kAbsent; }
  constexpr std::string_view& emplace(std::string_view name) { return name_ = name; }
  constexpr operator std::optional<std::string_view>() const {
    return has_value() ? std::optional<std::string_view>(name_) : std::nullopt;
  }

  friend constexpr bool operator==(const OptionalName& a, const OptionalName& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.name_ == b.name_);
  }
  friend constexpr bool operator==(const OptionalName& a, std::nullopt_t) { return !a.has_value(); }
  friend constexpr bool operator==(const OptionalName& a, std::string_view b) { return a.has_value() && a.name_ == b; }
  friend constexpr bool operator==(const OptionalName& a, const char* b) { return a == std::string_view(b); }

 private:
  static constexpr char kAbsentByte = 0;
  static constexpr std::string_view kAbsent{&kAbsentByte, 0};
  std::string_view name_ = kAbsent;
};

}  // namespace vrn
