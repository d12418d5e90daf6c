#pragma once
// What the expression engine needs of a workfile page: its observations, the lag test and the
// named objects that expressions read and assignments write. The data layer's page implements
// it through an adapter; tests use an in-memory page.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_pair.h"
#include "libs/common/calendar/freq_grid.h"

enum class ExprObjectKind {
  kNone,
  kSeries,       // numeric series: values of the page's length
  kAlpha,        // alpha series: texts reached through the page
  kScalar,       // a number frozen at compile time
  kCoefVector,   // coefficient vector: values of its length
  kString,       // a string object: its text
  kSample,       // a sample object: included rows reached through the page
  kOther,        // an object an expression cannot use
  kGroup,        // a group of series: its members with their lags
};

// The value of an object's data member: a number or a text.
struct ExprMemberValue {
  bool isText = false;
  double number = 0.0;
  std::string text;
};

// A value map as expressions read it: labels for numbers, intervals and texts.
class ExprValueMap {
public:
  virtual ~ExprValueMap() = default;
  // The label of the entry that holds the number (NA: the map's NA entry) or the trimmed text
  // (empty: the map's blank entry); false when no entry does.
  virtual bool LabelOfNumber(double x, std::string& label) const = 0;
  virtual bool LabelOfText(const std::string& text, std::string& label) const = 0;
  // The single entry with that label: its number when its source is one number, or its source
  // text; false when no single entry has the label.
  virtual bool NumberOfLabel(const std::string& label, double& number) const = 0;
  virtual bool TextOfLabel(const std::string& label, std::string& text) const = 0;
};

// One member of a group: a numeric series (values) or an alpha series (alpha), read at the
// member's own lag.
struct ExprGroupMember {
  std::string name;
  const double* values = nullptr;
  void* alpha = nullptr;
  int lag = 0;
};

struct ExprObjectRef {
  ExprObjectKind kind = ExprObjectKind::kNone;
  void* handle = nullptr;       // the page's own object
  double* values = nullptr;     // series and coefficient vectors
  int length = 0;               // number of values
  double scalar = 0.0;          // scalars
  std::string text;             // string objects
  bool readOnly = false;        // may not be assigned to (error 481)
  std::shared_ptr<const std::vector<ExprGroupMember>> members;  // groups
  explicit operator bool() const { return kind != ExprObjectKind::kNone; }
};

class ExprPage {
public:
  virtual ~ExprPage() = default;

  virtual int ObsCount() const = 0;
  // Number of cross-sections (1 on regular and undated pages).
  virtual int CrossSections() const { return 1; }
  // The lag test: whether row i + k exists and belongs to the same cross-section as row i.
  virtual bool HasObs(int i, int k) const {
    const long j = static_cast<long>(i) + k;
    return i >= 0 && i < ObsCount() && j >= 0 && j < ObsCount();
  }
  // Position of a row in the page's date grid (the row itself on regular pages).
  virtual int PeriodPosition(int row) const { return row; }
  // Position of a row within its cross-section.
  virtual int PositionInSection(int row) const { return row; }
  // Cross-section number of a row (0-based).
  virtual int SectionOf(int row) const { return 0; }
  // Frequency code of the page (0 undated) and the season (1-based) of a row.
  virtual int FrequencyCode() const { return 0; }
  virtual int PeriodsPerYear() const { return 1; }
  virtual int SeasonOf(int row) const { return 1; }
  // The date of a row's period: its start, or with end its last millisecond; the missing pair on
  // pages without dates.
  virtual DatePair ObsDate(int row, bool end) const { return DatePair(); }
  // The page's date grid, whose period PeriodPosition(row) is row's; null on undated pages.
  virtual const tabrix::cal::FreqGrid* DateGrid() const { return nullptr; }
  // The date a text names at the page's frequency: the start of its period, or with end its
  // last millisecond; the missing pair when the text names no date.
  virtual DatePair DateOfText(const std::string& text, bool end) const { return DatePair(); }

  // The object of an upper-case name; kind kNone when there is none.
  virtual ExprObjectRef Find(const std::string& name) = 0;
  // A new series of that name; kind kNone with the thread error set when it cannot be made.
  virtual ExprObjectRef CreateSeries(const std::string& name, bool alpha) = 0;
  // What a name that does not exist stands for in a tolerant compilation: a read-only series of
  // NA values (kind kNone when the page has none).
  virtual ExprObjectRef MissingSeries() { return ExprObjectRef(); }
  // The page's read-only series computed from an expression text (a left side such as LOG(Y)
  // taken as a target); kind kNone, possibly with the thread error set, when it cannot be made.
  virtual ExprObjectRef ExpressionSeries(const std::string& text) { return ExprObjectRef(); }
  // The page's read-only series of zeros (the target of an equation written as lhs - (rhs)).
  virtual ExprObjectRef ZeroSeries() { return ExprObjectRef(); }
  // Removes an object this engine created; false when it cannot.
  virtual bool Delete(void* handle) = 0;
  // Alpha series texts and sample membership.
  virtual std::string AlphaAt(void* handle, int row) const = 0;
  virtual void SetAlphaAt(void* handle, int row, const std::string& text) = 0;
  virtual bool SampleIncludes(void* handle, int row) const { return false; }
  // Number of observations of the page's current sample (@OBSSMPL).
  virtual int CurrentSampleCount() const { return ObsCount(); }
  // Marks an assigned object as changed (history, dependents, the page's modified mark).
  virtual void Touched(void* handle) {}

  // ---- samples and observation texts (whole-series functions) ----
  // The normalised specification of the current sample.
  virtual std::string CurrentSampleSpec() const { return "@ALL"; }
  // Whether the current sample is being set at this moment (its condition is being compiled).
  virtual bool CurrentSampleBeingSet() const { return false; }
  // The sample text that estimation imposes on functions written without a sample; empty
  // when none is imposed.
  virtual std::string SampleOverrideText() const { return std::string(); }
  // The rows a sample specification includes (one byte per row) and its normalised text; false
  // with the thread error set when that text is invalid. The base reads "@ALL",
  // "@FIRST", "@LAST", pairs of observation texts and an " IF " condition compiled here.
  virtual bool SampleRows(const std::string& spec, std::vector<uint8_t>& rows, std::string& normalised);
  // The sample text of a sample object; empty when handle is not one.
  virtual std::string SampleObjectSpec(void* handle) const { return std::string(); }
  // The row an observation text names (a date on dated pages, a 1-based number otherwise); -1
  // when it names no row of the page. Leaves the thread error as it was.
  virtual int ObsOfText(const std::string& text) const;
  // Data members written object.@member: the member's token class (263, 264, 265, 298, 258 or
  // 1401 as the object's member tables give it), 0 when the page has no such object.
  virtual int MemberToken(const std::string& object, const std::string& member) { return 0; }
  // The member's value, with its argument text (empty when none); false with the thread error
  // set when the object cannot answer it. An object-valued member (a vector or matrix) gives
  // the element that the index text names ("2" or "2,1", 1-based).
  virtual bool MemberValue(const std::string& object, const std::string& member, const std::string& argument,
                           ExprMemberValue& out, const std::string& element = std::string()) {
    return false;
  }
  // The value map of that name, or the one attached to a series; null when there is none.
  virtual std::shared_ptr<const ExprValueMap> FindValueMap(const std::string& name) { return nullptr; }
  virtual std::shared_ptr<const ExprValueMap> AttachedValueMap(void* series) { return nullptr; }
  // The formula of a formula series (its defining expression); empty for other objects.
  virtual std::string FormulaOf(void* handle) const { return std::string(); }
  // The label of a row (its date on dated pages, its 1-based number otherwise).
  virtual std::string ObsLabel(int row) const { return std::to_string(row + 1); }
};
