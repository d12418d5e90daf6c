#pragma once
// Labellers of the dimensions of by-group tables: each turns a category index into text (Q2,
// [10,20), X=3, Mean of GDP, NA, All) and gives the dimension's name. A labeller is shared by the
// structures that list it, by a plain (single-thread) reference count.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class series;

// Dimension flag word (also given to the labellers and the binning kernels).
inline constexpr int kDimBackwards = 0x0001;
inline constexpr int kDimNAFirst = 0x0002;
inline constexpr int kDimLeftOpen = 0x0004;
inline constexpr int kDimKeepNA = 0x0100;
inline constexpr int kDimNoNAGroup = 0x0200;
inline constexpr int kDimHasAll = 0x0400;
inline constexpr int kDimNAGrouped = 0x1000;
inline constexpr int kDimFirst = 0x8000;
inline constexpr int kDimShowName = 0x10000;
inline constexpr int kDimHideName = 0x20000;
inline constexpr int kDimDisplayNames = 0x40000;
inline constexpr int kDimCellsLastFirst = 0x10000000;
inline constexpr int kDimCellsBlank = 0x20000000;
inline constexpr int kDimStatisticNames = 0x40000000;

inline constexpr int kEntryNA = -100;
inline constexpr int kEntryAll = -200;

// Changes text in place: mode bit 1 upper case; else 2 lower case; else 4 each word capitalised
// and the rest lowered; else 8 each word's first letter raised.
void apply_text_case(char* text, int length, int mode);

// Copies text into buffer (at most length - 1 characters, terminated); the count written.
int put_label(char* buffer, int length, const std::string& text);

class DimLabelInfo {
public:
  virtual ~DimLabelInfo() = default;
  virtual int Name(char* buffer, int length, int flags) const = 0;
  virtual int CategoryText(char* buffer, int length, int category, int flags) const = 0;
  virtual bool MatchesDisplayFlags(int flags) const;
  int FullLabel(char* buffer, int length, int category, int flags) const;
  virtual bool ShowNameByDefault() const { return true; }
  virtual const char* Separator() const = 0;
  virtual int SeparatorLength() const { return 1; }
  virtual bool NameFirst() const { return true; }
  virtual void SwapCategories(int a, int b);

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }
  int References() const { return references_; }

private:
  int references_ = 1;
};

// One entry per category: an observation, kEntryNA or kEntryAll.
class DimLabelByOffsets : public DimLabelInfo {
public:
  // Entries from the groups of a sorted observation vector (group ends non-zero) and the flags.
  DimLabelByOffsets(const std::vector<uint8_t>& groupEnds, const std::vector<int>& observations, int base, int flags);
  const char* Separator() const override { return "="; }
  void SwapCategories(int a, int b) override;
  const std::vector<int>& Entries() const { return entries_; }

protected:
  std::vector<int> entries_;
};

class SeriesOffsetLabels final : public DimLabelByOffsets {
public:
  SeriesOffsetLabels(const series& s, const std::vector<uint8_t>& groupEnds, const std::vector<int>& observations,
                     int base, int flags);
  int Name(char* buffer, int length, int flags) const override;
  int CategoryText(char* buffer, int length, int category, int flags) const override;
  bool ShowNameByDefault() const override;
  bool NumericFormatting() const { return numeric_; }
  int Exponent() const { return exponent_; }

private:
  const series& series_;
  bool numeric_ = false;
  int exponent_ = 0;
};

class QuantileDimLabels : public DimLabelInfo {
public:
  QuantileDimLabels(int bins, int flags);
  int CategoryText(char* buffer, int length, int category, int flags) const override;
  const char* Separator() const override { return " "; }

protected:
  int bins_;
  bool backwards_, naFirst_, naLast_, hasAll_;
};

class SeriesQuantileLabels final : public QuantileDimLabels {
public:
  SeriesQuantileLabels(const series& s, int bins, int flags) : QuantileDimLabels(bins, flags), series_(s) {}
  int Name(char* buffer, int length, int flags) const override;

private:
  const series& series_;
};

class RangeDimLabels : public DimLabelInfo {
public:
  RangeDimLabels(std::vector<double> breaks, double low, double high, int flags);
  int CategoryText(char* buffer, int length, int category, int flags) const override;
  const char* Separator() const override { return " "; }

protected:
  std::vector<double> breaks_;
  double low_, high_;
  bool backwards_, naFirst_, naLast_, hasAll_, leftOpen_;
};

class SeriesRangeLabels final : public RangeDimLabels {
public:
  SeriesRangeLabels(const series& s, std::vector<double> breaks, double low, double high, int flags)
      : RangeDimLabels(std::move(breaks), low, high, flags), series_(s) {}
  int Name(char* buffer, int length, int flags) const override;

private:
  const series& series_;
};

// The columns of a data object (a group or matrix) as categories.
class ColumnNameSource {
public:
  virtual ~ColumnNameSource() = default;
  virtual int ColumnCount() const = 0;
  // The object name of the column, or its display name.
  virtual vstring ColumnName(int column, bool displayName) const = 0;
};

// Statistic names by code (0..18): singular or plural.
std::string statistic_name(int code, bool plural);

class NvMatrixColumnLabels final : public DimLabelInfo {
public:
  NvMatrixColumnLabels(const ColumnNameSource& columns, int statistic, double quantile)
      : columns_(columns), statistic_(statistic), quantile_(quantile) {}
  int Name(char* buffer, int length, int flags) const override;
  int CategoryText(char* buffer, int length, int category, int flags) const override;
  bool MatchesDisplayFlags(int flags) const override;
  bool ShowNameByDefault() const override { return false; }
  const char* Separator() const override { return "="; }

private:
  std::string StatisticPrefix(bool plural) const;
  const ColumnNameSource& columns_;
  int statistic_;
  double quantile_;
};
