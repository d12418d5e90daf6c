/*
 * Counts how many fields of a series parse as numbers or as dates, then lets one kind win by its
 * share; Learn has to see the fields before Settle, and Reads and Number answer by the settled
 * kind.
 */
#include "app/shell/clipboard_value_analyser.h"

#include <cstdlib>

#include "core/base/date_parse.h"
#include "platform/tabrixcommon/na.h"

namespace {

bool missing(const std::string& field) { return field.empty() || field == "NA" || field == "na"; }

}  // namespace

bool ClipboardValueAnalyser::ParseNumber(const std::string& field, double& value) {
  // strtod consumes nothing of an empty string, so the end check below would pass and yield 0.
  if (field.empty()) return false;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end == field.c_str() + field.size();
}

bool ClipboardValueAnalyser::ParseDate(const std::string& field, double& value) {
  double number = 0;
  if (field.empty() || ParseNumber(field, number)) return false;  // a plain number is no date
  int day = -1, ms = -1, used = 0;
  const int length = static_cast<int>(field.size());
  if (!date_parse(&day, &ms, field.c_str(), length, &used, false, false, nullptr, 0) || used != length || day < 0)
    return false;
  // An ms of 43200000 adds 0.5 to the day number; an ms of 0 or -1 adds nothing.
  value = day + (ms > 0 ? ms / 86400000.0 : 0.0);
  return true;
}

void ClipboardValueAnalyser::Learn(const std::string& field) {
  if (missing(field)) return;
  ++values_;
  double value = 0;
  if (ParseNumber(field, value)) ++numbers_;
  else if (ParseDate(field, value)) ++dates_;
}

void ClipboardValueAnalyser::Settle(double threshold) {
  // With threshold 0.75 and 8 values, 6 must agree: 5 numbers and 3 dates give text.
  if (values_ == 0) kind_ = kEmpty;
  else if (numbers_ >= threshold * values_) kind_ = kNumber;
  else if (dates_ >= threshold * values_) kind_ = kDate;
  else kind_ = kText;
}

bool ClipboardValueAnalyser::Reads(const std::string& field) const {
  double value = 0;
  return kind_ == kText || kind_ == kEmpty || Number(field, value);
}

bool ClipboardValueAnalyser::Number(const std::string& field, double& value) const {
  bool read = false;
  if (kind_ == kNumber) read = ParseNumber(field, value);
  else if (kind_ == kDate) read = ParseDate(field, value);
  // A failed parse can leave a partial number behind, such as 12 from "12abc".
  if (!read) value = dNA;
  return read;
}
