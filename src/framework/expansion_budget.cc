/*
 * Charges amounts against the budget's two bounds. The first amount that does not fit records
 * which bound ran out, and from then on every take fails, even one that would fit.
 */
#include "framework/expansion_budget.h"

namespace vrn {

namespace {

bool take(uint64_t amount, uint64_t* left, ExpansionBudget::Spent bound, ExpansionBudget::Spent* spent) {
  if (*spent != ExpansionBudget::Spent::No) return false;
  if (amount > *left) {
    *spent = bound;
    return false;
  }
  *left -= amount;
  return true;
}

}  // namespace

bool ExpansionBudget::take_bytes(uint64_t size) { return take(size, &bytes, Spent::Bytes, &spent); }

bool ExpansionBudget::take_texts(uint64_t count) { return take(count, &texts, Spent::Texts, &spent); }

std::string expansion_message(const ExpansionBudget& budget) {
  if (budget.spent == ExpansionBudget::Spent::Texts) {
    return "definitions expand to more than " + std::to_string(kMaxExpansionTexts) + " names, paths and globs";
  }
  // Spent::No falls through to this byte-bound message as well.
  return "definitions expand to more than " + std::to_string(kMaxExpansionBytes) + " bytes";
}

}  // namespace vrn
