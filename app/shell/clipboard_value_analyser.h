#pragma once
// ClipboardValueAnalyser: learns the pasted values of one series and infers whether the series
// holds numbers, dates or text, so that a header line can be told from data and fields can be
// read as values.
#include <string>

class ClipboardValueAnalyser {
public:
  enum Kind { kEmpty, kNumber, kDate, kText };

  // Counts one field (trimmed); empty fields and "NA" count as missing.
  void Learn(const std::string& field);
  // Settles the kind: numbers when at least threshold of the values read as numbers, else dates
  // when that share reads as dates, else text; empty without values.
  void Settle(double threshold);
  Kind Inferred() const { return kind_; }
  // Whether the field is a value of the settled kind (any field for text and empty series).
  bool Reads(const std::string& field) const;
  // The field as a number (a date as its day number with the time as fraction); false and NA
  // when it is not one of the settled kind.
  bool Number(const std::string& field, double& value) const;

  static bool ParseNumber(const std::string& field, double& value);
  static bool ParseDate(const std::string& field, double& value);

private:
  int values_ = 0, numbers_ = 0, dates_ = 0;
  Kind kind_ = kEmpty;
};
