#pragma once
// What the series and group spreadsheets need of a series and its page: observation labels,
// values or texts, and writing edits back. An adapter binds the data layer's series to it.
#include <cstdint>
#include <memory>
#include <string>

class series;

class SheetSeries {
public:
  virtual ~SheetSeries() = default;
  virtual std::string Name() const = 0;
  virtual int Observations() const = 0;
  virtual std::string ObservationLabel(int obs) const = 0;
  virtual int FrequencyCode() const = 0;  // 10 annual, 11 semi-annual, 12 quarterly, 13 monthly, 39 undated
  virtual bool IsAlpha() const = 0;
  virtual double Value(int obs) const = 0;
  virtual std::string Text(int obs) const = 0;  // alpha series, or a value-map label
  // A numeric value that shows as a text: a value-map label (standing left) or a date under a
  // date format (standing right, as numbers do). False for values shown as numbers.
  virtual bool ShownAsText(int obs, std::string& text, bool& right) const { return false; }
  virtual uint16_t FormatCode() const = 0;
  virtual bool CanModify() const = 0;
  virtual bool SetValue(int obs, double x) = 0;
  virtual bool SetText(int obs, const std::string& text) = 0;
  virtual bool InSample(int obs) const { return true; }
};

// The data layer's series on its page.
std::unique_ptr<SheetSeries> sheet_series_of(series& s);
