/*
 * Translates a cell's display-format code into spreadsheet number-format text and its date numbers
 * into serial days, and gathers the texts used into the workbook's styles part. The text from
 * xlsx_number_format goes to XlsxStyleTable::StyleOf, which hands back the index a cell stores.
 * StylesXml later writes the cell formats in that same order, so index n and entry n must stay in
 * step. Call it after the last StyleOf, or cells would point at styles that were not written.
 */
#include "output/filters/xlsx_number_formats.h"

#include "core/base/date_repr.h"
#include "output/filters/xlsx_filter.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The first number-format id that is free for a workbook's own formats.
constexpr int kFirstCustomFormatId = 164;
// Day 0 of the spreadsheet's serial numbers (1899-12-30) in the day count of date numbers.
constexpr double kSerialOffset = 693593.0;

// Zero digits give no decimal point at all, so "0" stays "0"; two digits give ".00".
std::string decimals(int digits) { return digits > 0 ? "." + std::string(static_cast<size_t>(digits), '0') : ""; }

// The year moves to the end when the day comes first: with both flags set a day code gives
// "dd/mm/yy", with neither "yyyy-mm-dd".
std::string date_format(FormatCode code) {
  const bool twoDigitYear = code & kFormatTwoDigitYear;
  const std::string year = twoDigitYear ? "yy" : "yyyy";
  const std::string day = (code & kFormatCommaOrDayFirst) ? "dd/mm/" + year : year + "-mm-dd";
  switch (format_code_kind(code)) {
    case kFormatKindDay: return day;
    case kFormatKindDayTime: return day + " hh:mm:ss";
    case kFormatKindTime: return "hh:mm:ss";
    default: return std::string();
  }
}

}  // namespace

bool xlsx_is_serial_date(FormatCode code) {
  const int kind = format_code_kind(code);
  return kind == kFormatKindDay || kind == kFormatKindDayTime || kind == kFormatKindTime;
}

double xlsx_serial_day(double dateNumber) {
  if (IsNA(dateNumber)) return dNA;
  const tabrix::cal::CalDate d = date_split_ms(dateNumber);
  // The time of day becomes the fraction: day 693594 with 43200000 ms gives 1 + 0.5 = 1.5.
  return d.day < 0 ? dNA : d.day - kSerialOffset + d.ms / 86400000.0;
}

std::string xlsx_number_format(FormatCode code) {
  if (xlsx_is_serial_date(code)) return date_format(code);
  // The low four bits hold the digit count, 0 to 15.
  const int digits = code & 0x0F;
  std::string body;
  switch (format_code_kind(code)) {
    case kFormatKindFixedDecimal: body = ((code & kFormatThousands) ? "#,##0" : "0") + decimals(digits); break;
    case kFormatKindScientific: body = "0" + decimals(digits) + "E+00"; break;
    // Percentages show the value times 100; a spreadsheet does that only with its percent sign,
    // which the workbook then shows even where the table leaves it out.
    case kFormatKindPercent: return ((code & kFormatThousands) ? "#,##0" : "0") + decimals(digits) + "%";
    case kFormatKindFraction: {
      const std::string places(static_cast<size_t>(digits > 0 ? digits : 1), '?');
      body = "# " + places + "/" + places;
      break;
    }
    default: return std::string();
  }
  // Quoted, the percent sign is plain text and the value is not multiplied by 100. It joins the
  // body first so that it falls inside the parentheses.
  if (code & kFormatPercent) body += "\"%\"";
  // The "_)" leaves the width of a parenthesis after positive numbers, to line them up with
  // "(0.00)". Parentheses win when the sign flag is set too.
  if (code & kFormatParens) return body + "_);(" + body + ")";
  if (code & kFormatSign) return "+" + body + ";-" + body;
  return body;
}

int XlsxStyleTable::StyleOf(const std::string& numberFormat) {
  if (numberFormat.empty()) return 0;
  const auto it = index_.find(numberFormat);
  if (it != index_.end()) return it->second;
  formats_.push_back(numberFormat);
  // Taken after the push, so the first format gets 1 and style n is formats_[n - 1].
  const int style = static_cast<int>(formats_.size());
  index_[numberFormat] = style;
  return style;
}

std::string XlsxStyleTable::StylesXml() const {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!formats_.empty()) {
    xml += "<numFmts count=\"" + std::to_string(formats_.size()) + "\">";
    // Format i gets id 164 + i, and the cellXfs loop below must compute the same id. Escaping is
    // needed because a format can contain quotes.
    for (size_t i = 0; i < formats_.size(); ++i)
      xml += "<numFmt numFmtId=\"" + std::to_string(kFirstCustomFormatId + i) + "\" formatCode=\"" +
             xml_escape(formats_[i]) + "\"/>";
    xml += "</numFmts>";
  }
  // The cellXfs count is one more than the formats because the general style comes first, as index
  // 0.
  xml +=
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"" + std::to_string(formats_.size() + 1) + "\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (size_t i = 0; i < formats_.size(); ++i)
    xml += "<xf numFmtId=\"" + std::to_string(kFirstCustomFormatId + i) +
           "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  xml += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "</styleSheet>\n";
  return xml;
}
