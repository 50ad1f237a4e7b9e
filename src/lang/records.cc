#include "lang/records.h"

#include <cstring>
#include <functional>

namespace vrn {

namespace {

bool lies_in(std::string_view name, std::string_view text) {
  const std::less_equal<const char*> le;
  return !text.empty() && le(text.data(), name.data()) && le(name.data() + name.size(), text.data() + text.size());
}

template <typename T>
void fit(std::vector<T>* v) {
  if (v->capacity() > v->size()) v->shrink_to_fit();
}

// Calls fn on every name of the records, as a mutable view.
template <typename Fn>
void for_each_name(FileAnalysis* a, const Fn& fn) {
  for (Symbol& s : a->symbols) {
    fn(s.name);
    if (s.export_name) fn(*s.export_name);
  }
  for (Import& i : a->imports) {
    fn(i.specifier);
    fn(i.imported_name);
  }
  for (NameUse& u : a->uses) fn(u.name);
}

}  // namespace

void finish_analysis(FileAnalysis* a, std::string_view text, std::string_view copy) {
  // Which names stay views as they are (or become views of the text), and
  // how much room the others take; then one block for them all.
  size_t bytes = 0;
  auto kept = [&](std::string_view& name) {
    if (name.empty()) {
      name = {};
      return true;
    }
    if (lies_in(name, text) || a->names.holds(name.data())) return true;
    if (lies_in(name, copy)) {
      const size_t at = static_cast<size_t>(name.data() - copy.data());
      if (at + name.size() <= text.size() && std::memcmp(text.data() + at, name.data(), name.size()) == 0) {
        name = text.substr(at, name.size());
        return true;
      }
    }
    return false;
  };
  for_each_name(a, [&](std::string_view& name) {
    if (!kept(name)) bytes += name.size();
  });
  if (bytes != 0) {
    a->names.reserve(bytes);
    for_each_name(a, [&](std::string_view& name) {
      if (!kept(name)) name = a->names.copy(name);
    });
  }
  fit(&a->symbols);
  fit(&a->imports);
  fit(&a->uses);
}

}  // namespace vrn
