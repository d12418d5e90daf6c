/*
 * Turns a format text into a FormatCode by trying the numeric syntax first and, when that fails,
 * the registered date reader. The reader is one process-wide atomic pointer; until one is set, a
 * text that is not numeric leaves the code as it was.
 */
#include "core/base/display_format_text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace numfmt = tabrix::common;

namespace {

std::atomic<DateDisplayFormatReader> g_dateReader{nullptr};

std::string unquoted_upper(const char* text) {
  std::string s = trim_spaces_and_tabs(text ? text : "");
  // The size test keeps a lone quote from counting as both ends.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return upper_ascii(s);
}

int kind_of_letter(char letter) {
  switch (letter) {
    case 'C': return kFormatKindFixedChars;
    case 'E': return kFormatKindScientific;
    case 'F': return kFormatKindFixedDecimal;
    case 'G': return kFormatKindSignificant;
    case 'P': return kFormatKindPercent;
    case 'R': return kFormatKindFraction;
    default: return 0;
  }
}

}  // namespace

void set_date_display_format_reader(DateDisplayFormatReader reader) { g_dateReader.store(reader); }

FormatCode parse_display_format(FormatCode& code, const char* text) {
  std::string upper = unquoted_upper(text);
  // The text form of codes writes the plus sign first ("+f.2"); read that form back too, so a
  // written format command replays.
  const bool leadingPlus = upper.size() > 1 && upper[0] == '+' && std::isalpha(static_cast<unsigned char>(upper[1]));
  if (leadingPlus) upper.erase(0, 1);
  NumFormatSpec spec;
  if (!numfmt_parse_type(upper.c_str(), &spec, 0)) {
    // The reader fills a separate value, so a refused text cannot alter the caller's code. It gets
    // the original text, with its quotes and case.
    FormatCode working = 0;
    format_code_set_digits(working, -9);
    const DateDisplayFormatReader reader = g_dateReader.load();
    if (reader && reader(text ? text : "", working)) code = working;
    return code;
  }
  if (spec.width != 0) {
    SetError(kErrFormatPadWidth);
    return code;
  }
  // The digits field has four bits, so the precision is cut to 15: -20 gives 20, then 15. A larger
  // value would spill into the kind bits.
  const int digits = std::min(std::abs(spec.precision), 15);
  const int kind = kind_of_letter(spec.conv);
  // Precision 2 with letter F gives 2 | 0x30 = 0x32; the thousands flag then makes it 0x1032.
  int result = digits | kind;
  if (kind == 0) SetErrorText(kErrNamedMessage, vstring("Incomplete format specified"), vstring());
  if (spec.flags & numfmt::kNumThousands) result |= kFormatThousands;
  if (spec.flags & numfmt::kNumParens) result |= kFormatParens;
  if (spec.flags & numfmt::kNumDecimalComma) result |= kFormatCommaOrDayFirst;
  if (spec.flags & numfmt::kNumPercent) result |= kFormatPercent;
  if ((spec.flags & numfmt::kNumPlus) || leadingPlus) result |= kFormatSign;
  code = static_cast<FormatCode>(result);
  return code;
}
