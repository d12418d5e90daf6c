/*
 * Moves cells between their stored record and a working copy, and gives each kind its reading,
 * formatting and editing behaviour. Loading lifts the text or number out of the record into the
 * copy's own fields; the setters change those fields, and Store writes them back, picking the
 * storage form for text at that point. Setters keep the cell's kind, so a number cell stays one
 * when given text; BecomeNumber and BecomeText are what change it.
 */
#include "output/tables/cell_data.h"

#include <cmath>

#include "core/base/display_format.h"
#include "core/objects/io_helpers.h"
#include "output/tables/table.h"
#include "platform/tabrixcommon/na.h"

CellData CellData::FromRecord(const CellRecord& rec) {
  if (rec.kind != kCellLongText && rec.kind != kCellNumber && rec.kind != kCellGraph &&
      rec.kind != kCellInlineText && rec.kind != kCellCombo)
    return EmptyPosition(rec);
  CellData c;
  c.record = rec;
  if (rec.IsText()) {
    c.text_ = rec.Text();
    c.hasText_ = rec.kind == kCellInlineText || rec.text != nullptr;
    // The text now lives in text_, and Store rebuilds the record's pointer from it, so a copy left
    // here would only go stale.
    c.record.text.reset();
  } else if (rec.kind == kCellNumber) {
    c.value_ = rec.Number();
  } else if (rec.kind == kCellCombo && rec.text) {
    c.text_ = *rec.text;
    c.hasText_ = true;
  }
  return c;
}

CellData CellData::EmptyPosition(const CellRecord& rec) {
  CellData c;
  c.record = rec;
  c.record.kind = kCellNone;
  c.record.text.reset();
  uint32_t flags = (rec.flags & (cellflag::kRightBorder | cellflag::kLeftBorder | cellflag::kTopBorder |
                                 cellflag::kBottomBorder)) |
                   cellflag::kJustCentre;
  // A double rule wins over an underline, so at most one of them survives when both are set.
  if (rec.flags & cellflag::kDoubleRule)
    flags |= cellflag::kDoubleRule;
  else if (rec.flags & cellflag::kUnderLine)
    flags |= cellflag::kUnderLine;
  c.record.flags = flags;
  return c;
}

void CellData::Store(CellRecord& rec) const {
  const std::unique_ptr<std::string> none;
  rec = record;
  rec.text.reset();
  switch (kind()) {
    case kCellNone:
    case kCellLongText:
    case kCellInlineText:
      // An unset text empties the position, whereas a set but zero-length text is stored inline.
      if (!hasText_) {
        rec.kind = kCellNone;
        rec.area.fill(0);
      } else if (text_.size() > static_cast<size_t>(kInlineTextMax)) {
        rec.kind = kCellLongText;
        rec.area.fill(0);
        rec.text = std::make_unique<std::string>(text_);
      } else {
        rec.kind = kCellInlineText;
        rec.SetInlineText(text_);
      }
      break;
    case kCellNumber:
    case kCellMatrix:
      rec.kind = kCellNumber;
      rec.area[0] = rec.area[1] = 0;
      rec.SetNumber(value_);
      break;
    case kCellCombo:
      if (hasText_) rec.text = std::make_unique<std::string>(text_);
      break;
    default: break;
  }
}

bool CellData::IsEmpty() const {
  switch (kind()) {
    case kCellNone:
    case kCellLongText: return !hasText_;
    case kCellInlineText: return !hasText_ || text_.empty();
    case kCellNumber: return false;
    default: return true;
  }
}

int CellData::Justification() const {
  const int j = static_cast<int>(record.flags & cellflag::kJustMask);
  // Automatic justification resolves to 2 for numbers and 0 for the rest; Text tests for that 2.
  if (j == static_cast<int>(cellflag::kJustAuto)) return IsNumber() ? 2 : 0;
  return j;
}

std::string CellData::Text(const Table* table, bool editForm, const char* naText) const {
  if (IsTextCell()) return hasText_ ? text_ : std::string();
  if (kind() == kCellCombo) return {};
  if (!IsNumber()) return {};
  const double x = value_;
  const FormatCode code = record.format;
  if (editForm) {
    if (IsNA(x)) return naText ? naText : "";
    return format_value(x, &code, true);
  }
  // A given NA text is returned as it is, before prefix, suffix and parentheses are applied.
  if (IsNA(x) && naText) return naText;
  std::string text = format_value(x, &code, false);
  if (!IsNA(x) && record.attributes && table && table->HasStringTable()) {
    const int prefix = record.Prefix();
    const int suffix = record.Suffix();
    if (prefix >= 0) text = table->StringAt(prefix) + text;
    if (suffix >= 0) text += table->StringAt(suffix);
  }
  if (record.flags & cellflag::kParens) {
    // A leading blank stays outside the parentheses: " 5.2" becomes " (5.2)".
    if (!text.empty() && text[0] == ' ') return " (" + text.substr(1) + ")";
    return "(" + text + ")";
  }
  if (Justification() == 2 && !text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

void apply_number_spec(uint16_t& format, float spec) {
  if (spec == 0) return;
  FormatCode code = format;
  if (spec > 0) {
    // The 0.01 makes up for float rounding before the cast cuts the fraction off: 8.2 is held as
    // about 8.1999998, which would give 1 digit instead of 2.
    const double frac = spec - std::floor(spec);
    format_code_set_digits(code, static_cast<int>(frac * 10 + 0.01));
  } else {
    format_code_set_digits(code, static_cast<int>(spec));
  }
  format = code;
}

void CellData::SetNumberFormatted(double x, uint16_t format) {
  if (IsNumber()) {
    value_ = x;
    record.format = format;
  } else if (IsTextCell()) {
    const FormatCode code = format;
    SetText(format_value(x, &code, false));
  }
}

void CellData::SetNumberDigits(double x, int digits) {
  if (IsNumber()) {
    value_ = x;
    if (digits != -99) {
      FormatCode code = record.format;
      format_code_set_digits(code, digits);
      record.format = code;
    }
  } else if (IsTextCell()) {
    // In a text cell -99 has no display format to keep, so -10 is passed as the digits instead.
    SetText(format_fixed(x, digits == -99 ? -10 : digits, 0));
  }
}

void CellData::SetNumberSpec(double x, float spec) {
  if (IsNumber()) {
    value_ = x;
    apply_number_spec(record.format, spec);
  } else if (IsTextCell()) {
    SetText(format_number(x, spec == 0 ? -10.0f : spec, 0));
  }
}

void CellData::SetText(const std::string& text) {
  if (IsNumber()) {
    // Starts as NA, so text from which the parser sets no value leaves the cell NA.
    double x = dNA;
    parse_number_or_na(text.c_str(), x);
    value_ = x;
    return;
  }
  if (kind() == kCellGraph) return;
  text_ = text;
  hasText_ = true;
}

void CellData::ClearText() {
  text_.clear();
  hasText_ = false;
}

void CellData::BecomeNumber() {
  if (IsNumber()) return;
  record.kind = kCellNumber;
  record.text.reset();
  record.area.fill(0);
  text_.clear();
  hasText_ = false;
  // The old text is dropped, not parsed, so the new number cell starts as NA.
  value_ = dNA;
}

void CellData::BecomeText() {
  if (IsTextCell()) return;
  // kCellNone also serves as the text cell without text; SetText keeps this kind, and Store later
  // chooses inline or long.
  record.kind = kCellNone;
  record.text.reset();
  record.area.fill(0);
  text_.clear();
  hasText_ = false;
}
