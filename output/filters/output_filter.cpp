/*
 * Maps format codes to filter objects and holds the base behaviour that formats can share. A text
 * object is first split into lines, which then go to the format's own WriteTextLines. Single
 * values go through WriteDelimitedValue, which picks their text by value type and passes numbers
 * to general_number_text.
 */
#include "output/filters/output_filter.h"

#include <cstdio>
#include <cstdlib>

#include "core/base/date_format.h"
#include "core/base/date_repr.h"
#include "output/filters/csv_filter.h"
#include "output/filters/html_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/markdown_filter.h"
#include "output/filters/pdf_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/text_filter.h"
#include "output/filters/text_object_lines.h"
#include "output/filters/xlsx_filter.h"
#include "platform/tabrixcommon/na.h"

std::unique_ptr<OutputFilter> OutputFilter::Create(int code) {
  switch (code) {
    case kFormatText: return std::make_unique<TextFilter>();
    case kFormatRtf: return std::make_unique<RTFFilter>();
    case kFormatHtml: return std::make_unique<HtmlFilter>();
    case kFormatCsv: return std::make_unique<CSVFilter>();
    case kFormatLatex: return std::make_unique<TeXFilter>();
    case kFormatMarkdown: return std::make_unique<MDFilter>();
    case kFormatXlTable: return std::make_unique<XLTableWriteFilter>();
    case kFormatPdf: return std::make_unique<PDFFilter>();
    case kFormatXlsx: return std::make_unique<XLSXTableWriteFilter>();
    // The picture codes, such as kFormatPng, also end here, so callers must test for null.
    default: return nullptr;
  }
}

int OutputFilter::WriteTextObject(Spool& spool, nobject& text, double, int lineMode, bool keepBlank) {
  std::vector<std::string> lines;
  if (!text_object_lines(text, lineMode, keepBlank, lines)) return 0;
  return WriteTextLines(spool, lines);
}

void OutputFilter::EndDocument(Spool& spool) {
  if (spool.IsMemory()) spool.Putc('\0');
}

std::string general_number_text(double x) {
  if (IsNA(x)) return "NA";
  char buf[40];
  // Stops at the first precision that reads back as the same double: 0.25 fails with one digit and
  // passes with two. Seventeen digits are enough for every finite double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  return buf;
}

void OutputFilter::WriteDelimitedValue(Spool& spool, const OutputValue& value, bool firstInRow, char separator) {
  // Written before the value, so a row has no trailing separator, and an empty value still takes
  // up its column.
  if (!firstInRow) spool.Putc(separator);
  switch (value.type) {
    case kValueText: spool.Write(QuoteText(value.text)); break;
    case kValueBool: spool.Puts(value.integer ? "TRUE" : "FALSE"); break;
    case kValueInt: spool.Write(std::to_string(value.integer)); break;
    case kValueNumber: spool.Write(general_number_text(value.number)); break;
    case kValueDate: {
      const tabrix::cal::CalDate d = date_split_ms(value.number);
      char buf[64] = {};
      int used = 0;
      // A negative day or a failed conversion gives NA.
      if (d.day >= 0 && date_default_text(d.day, d.ms, buf, sizeof buf, &used)) spool.WriteBytes(buf, used);
      else spool.Puts("NA");
      break;
    }
    case kValueMissing: spool.Puts("NA"); break;
    default: break;
  }
}
