#include "lang/records.h"

#include "support/per_thread.h"
#include "support/text_hash.h"

namespace vrn {

namespace {

constexpr uint32_t kEmpty = UINT32_MAX;

// This thread's lists, reused from file to file.
struct RecordScratch {
  std::vector<uint32_t> slots;              // SlotTable's
  std::vector<std::string_view> distinct;   // finish_analysis's distinct names
  std::vector<uint32_t> slot_at;            // and the slot of each name
};

RecordScratch& scratch_of_thread() { return per_thread<RecordScratch>(); }

// An open-addressed table of positions for `count` keys (at least twice as
// many slots, a power of two), in an array of this thread's reused from
// file to file: one table at a time.
struct SlotTable {
  std::vector<uint32_t>& slots;
  size_t mask;

  explicit SlotTable(size_t count) : slots(scratch_of_thread().slots) {
    size_t slot_count = 16;
    while (slot_count < 2 * count) slot_count <<= 1;
    mask = slot_count - 1;
    slots.assign(slot_count, kEmpty);
  }
  size_t first(uint64_t hash) const { return (hash ^ (hash >> 31)) & mask; }
  size_t next(size_t s) const { return (s + 1) & mask; }
};

// This thread's spare record lists: the room the last analysis grew its
// lists in, lent to the next one so that it does not grow them again.
struct SpareLists {
  std::vector<Symbol> symbols;
  std::vector<Import> imports;
  std::vector<NameUse> uses;
};

SpareLists& spare_lists() { return per_thread<SpareLists>(); }

template <typename T>
void lend(std::vector<T>* spare, std::vector<T>* list) {
  if (!list->empty() || list->capacity() >= spare->capacity()) return;
  spare->clear();
  list->swap(*spare);
}

// The most room a thread keeps per list: a bundle's lists go back to the
// system rather than stay with the thread for the rest of the run.
constexpr size_t kMaxSpareBytes = size_t{256} << 10;

// Leaves `list` with no spare room, as one exact copy; the larger room
// goes back to this thread's spare.
template <typename T>
void fit(std::vector<T>* list, std::vector<T>* spare) {
  if (list->capacity() == list->size()) return;
  std::vector<T> exact(list->begin(), list->end());
  list->swap(exact);
  if (exact.capacity() > spare->capacity() && exact.capacity() * sizeof(T) <= kMaxSpareBytes) spare->swap(exact);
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
  for (ExtraExport& e : a->extra_exports) fn(e.name);
}

// Keeps the first of the uses that read the same name in the same way from
// the same owner: the others add no edge and no name to the graph, and a
// file reads its few names many times over. The order of the first
// occurrences stays.
void drop_repeated_uses(std::vector<NameUse>* uses) {
  const size_t n = uses->size();
  if (n < 2) return;
  // Positions in `uses` of the kept.
  SlotTable table(n);
  std::vector<uint32_t>& slots = table.slots;
  NameUse* all = uses->data();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const NameUse& u = all[i];
    uint64_t h = short_text_hash(u.name) ^ (uint64_t{u.enclosing.value_or(kEmpty)} * 0x9E3779B97F4A7C15ull) ^
                 static_cast<uint64_t>(u.kind);
    size_t s = table.first(h);
    bool repeat = false;
    for (; slots[s] != kEmpty; s = table.next(s)) {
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

void finish_analysis(FileAnalysis* a) {
  drop_repeated_uses(&a->uses);
  size_t count = 0;
  for_each_name(a, [&](std::string_view&) { ++count; });
  // The distinct names, reused from file to file, and a table of their
  // positions there.
  std::vector<std::string_view>& distinct = scratch_of_thread().distinct;
  distinct.clear();
  SlotTable table(count);
  std::vector<uint32_t>& slots = table.slots;
  // The slot of `name`: its own, or the empty one where it goes.
  auto slot_of = [&](std::string_view name) {
    size_t s = table.first(short_text_hash(name));
    while (slots[s] != kEmpty && distinct[slots[s]] != name) s = table.next(s);
    return s;
  };
  // The slot of each name in walk order, so the second walk hashes nothing
  // (kEmpty for an empty name).
  std::vector<uint32_t>& slot_at = scratch_of_thread().slot_at;
  slot_at.resize(count);
  size_t bytes = 0;
  size_t at = 0;
  for_each_name(a, [&](std::string_view& name) {
    if (name.empty()) {
      slot_at[at++] = kEmpty;
      return;
    }
    const size_t s = slot_of(name);
    slot_at[at++] = static_cast<uint32_t>(s);
    if (slots[s] != kEmpty) return;
    slots[s] = static_cast<uint32_t>(distinct.size());
    distinct.push_back(name);
    bytes += name.size();
  });
  // One block for them all; the names the analysis made before go with
  // their old blocks.
  NameText kept;
  kept.reserve(bytes);
  for (std::string_view& name : distinct) name = kept.copy(name);
  at = 0;
  for_each_name(a, [&](std::string_view& name) {
    const uint32_t s = slot_at[at++];
    name = s == kEmpty ? std::string_view() : distinct[slots[s]];
  });
  a->names = std::move(kept);
  SpareLists& spare = spare_lists();
  fit(&a->symbols, &spare.symbols);
  fit(&a->imports, &spare.imports);
  fit(&a->uses, &spare.uses);
}

void start_analysis(FileAnalysis* a) {
  SpareLists& spare = spare_lists();
  lend(&spare.symbols, &a->symbols);
  lend(&spare.imports, &a->imports);
  lend(&spare.uses, &a->uses);
}

}  // namespace vrn
