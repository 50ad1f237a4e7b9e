#include "lang/records.h"

#include <cstring>
#include <functional>

#include "support/text_hash.h"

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

// Keeps the first of the uses that read the same name in the same way from
// the same owner: the others add no edge and no name to the graph, and a
// file reads its few names many times over. The order of the first
// occurrences stays.
void drop_repeated_uses(std::vector<NameUse>* uses) {
  const size_t n = uses->size();
  if (n < 2) return;
  constexpr uint32_t kEmpty = UINT32_MAX;
  size_t slot_count = 16;
  while (slot_count < 2 * n) slot_count <<= 1;
  const size_t mask = slot_count - 1;
  // Per thread, reused from file to file: positions in `uses` of the kept.
  thread_local std::vector<uint32_t> slots;
  slots.assign(slot_count, kEmpty);
  NameUse* all = uses->data();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const NameUse& u = all[i];
    uint64_t h = short_text_hash(u.name) ^ (uint64_t{u.enclosing.value_or(kEmpty)} * 0x9E3779B97F4A7C15ull) ^
                 static_cast<uint64_t>(u.kind);
    size_t s = (h ^ (h >> 31)) & mask;
    bool repeat = false;
    for (; slots[s] != kEmpty; s = (s + 1) & mask) {
      const NameUse& k = all[slots[s]];
      if (k.kind == u.kind && k.enclosing == u.enclosing && k.name == u.name) {
        repeat = true;
        break;
      }
    }
    if (repeat) continue;
    if (kept != i) all[kept] = all[i];
    slots[s] = static_cast<uint32_t>(kept++);
  }
  uses->resize(kept);
}

}  // namespace

void finish_analysis(FileAnalysis* a, std::string_view text, std::string_view copy) {
  drop_repeated_uses(&a->uses);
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
