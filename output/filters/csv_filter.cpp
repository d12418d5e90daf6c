/*
 * Quotes a field only when a comma, double quote or line break requires it: a"b becomes "a""b".
 */
#include "output/filters/csv_filter.h"

std::string csv_quote(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CSVFilter::QuoteText(const std::string& text) const { return csv_quote(text); }
