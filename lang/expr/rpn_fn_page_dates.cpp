#include "lang/expr/rpn_fn_page_dates.h"

#include <cmath>
#include <string>
#include <vector>

#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_interpret.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kIsPeriod = 25155;
constexpr int32_t kDtoo = 25159;
constexpr int32_t kOtod = 25160;
constexpr int32_t kOtods = 25161;

// Takes the text of a string argument and frees its slot.
std::string TakeText(double v) {
  std::string text = string_of_value(v);
  if (string_slot_of_value(v) >= 0) string_stack_pop();
  return text;
}

double TextResult(const std::string& text) {
  const int slot = string_stack_push();
  string_stack_slot(slot) = text;
  return string_value_of_slot(slot);
}

// The 0-based row that a 1-based observation number names, or -1.
long RowOfNumber(double n, long count) {
  if (IsNA(n) || n != std::floor(n) || n < 1 || n > static_cast<double>(count)) return -1;
  return static_cast<long>(n) - 1;
}

}  // namespace

bool rpn_is_page_date_opcode(int32_t op) { return op == kIsPeriod || (op >= kDtoo && op <= kOtods); }

double rpn_page_date_value(int32_t op, ExprPage* page, int obs, int offset, double arg) {
  switch (op) {
    case kIsPeriod: {
      const std::string text = TakeText(arg);
      if (!page || !page->HasObs(obs, offset)) return dNA;
      const int row = page->ObsOfText(text);
      return row >= 0 && row == obs + offset ? 1.0 : 0.0;
    }
    case kDtoo: {
      const std::string text = TakeText(arg);
      if (!page) return dNA;
      return page->ObsOfText(text) + 1.0;
    }
    case kOtod: {
      if (!page) return TextResult(std::string());
      const long row = RowOfNumber(arg, page->ObsCount());
      return TextResult(row < 0 ? std::string() : page->ObsLabel(static_cast<int>(row)));
    }
    default: {
      if (!page) return TextResult(std::string());
      std::vector<uint8_t> mask;
      std::string normalised;
      if (!page->SampleRows(page->CurrentSampleSpec(), mask, normalised)) return TextResult(std::string());
      std::vector<int> rows;
      for (size_t t = 0; t < mask.size(); ++t) {
        if (mask[t]) rows.push_back(static_cast<int>(t));
      }
      const long k = RowOfNumber(arg, static_cast<long>(rows.size()));
      return TextResult(k < 0 ? std::string() : page->ObsLabel(rows[static_cast<size_t>(k)]));
    }
  }
}
