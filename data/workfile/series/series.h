#pragma once
// series: one double per observation of its page, NA for missing values. The source kind says
// where the values come from; kinds without their own array (alpha, proxy, link) read the page's
// shared all-NA values, which no one can write: such a series has no writable numeric view.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/nobject.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;
class ValMap;
class ColorMapMgr;
class sample;
class Vector;

enum SeriesKind : int {
  kSeriesNumeric = 0,
  kSeriesText = 1,
  kSeriesExpression = 2,
  kSeriesProxy = 3,
  kSeriesLink = 4,
  kSeriesDbLink = 5,
  kSeriesDsLink = 6,
};

inline constexpr int kTypeSeriesObject = 44;
inline constexpr int kTypeAlphaObject = 15;
inline constexpr int kTypeSampleObject = 1;
inline constexpr int kTypeGroupObject = 38;
inline constexpr int kTypeValMapObject = 16;
inline constexpr const char* kConstSeriesName = "&&Const";

// "numeric", "text", "expression", "proxy", "link", "dblink", "dslink"; empty for other codes.
const char* series_kind_name(int kind);
// Whether a kind keeps its own value array.
bool series_kind_owns_values(int kind);

// The level code of the program's default display format.
uint16_t default_series_format_code();

class series : public nobject {
public:
  // A series of the page's length and of a kind; the values are NA (own array) or the page's
  // shared NA values. A proxy is one element long.
  explicit series(workfile& page, int kind = kSeriesNumeric);
  // A copy of another series' values, display format and conversion settings; with shift k value i
  // is the source's value i + k where the page accepts that step, else NA.
  series(const series& source, int shift);
  ~series() override;
  // The page's placeholder for missing names: numeric, all NA, and without a writable view.
  static std::unique_ptr<series> MakeSharedNAView(workfile& page);
  bool IsSharedNAView() const { return sharedView_; }

  int TypeCode() const override { return kTypeSeriesObject; }
  bool IsSeries() const override { return true; }
  bool IsFormula() const override { return kind_ == kSeriesExpression; }
  bool IsDbLink() const override { return kind_ == kSeriesDbLink; }
  bool IsDataSetLink() const override { return kind_ == kSeriesDsLink; }
  bool CanModify() const override;
  bool CanReplace() const override;
  vstring GetName() const override;
  // The procedures of the series keyword table; other words go to the generic object table.
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  virtual bool IsAlpha() const { return false; }
  virtual bool IsNumeric() const { return true; }
  // The data kind for lists and links: 44 numeric, 15 text.
  virtual int DataKind() const { return kTypeSeriesObject; }
  // A formula or externally sourced series without a name.
  bool IsUntitled() const;

  workfile* Page() const { return page_; }
  int Kind() const { return kind_; }
  int PreviousKind() const { return previousKind_; }
  int Length() const;
  bool OwnsValues() const { return series_kind_owns_values(kind_) && !sharedView_; }
  // The values: the own array, or the page's shared NA values (never null for a live page).
  const double* Values() const;
  // The writable array; null for kinds that read the shared NA values.
  double* MutableValues() { return OwnsValues() ? values_.data() : nullptr; }
  double Value(int i) const;
  // Refused (false) outside the page and for kinds without their own array.
  bool SetValue(int i, double v);
  void Fill(double v);
  bool CopyValuesFrom(const series& other);
  // Follows the page's new observation count: values kept up to the shorter length, NA after.
  virtual void Rebase(int observations);
  // Kind 2 to 6 becomes ordinary data keeping its values (alpha: kind 1).
  void ClearSource();
  void SetKind(int kind);

  const vstring& ValueMapName() const { return valueMapName_; }
  void SetValueMapName(const vstring& name) { valueMapName_ = name; }
  ValMap* ValueMap() const { return valueMap_; }
  void SetValueMap(ValMap* map) { valueMap_ = map; }
  // The series' record reads source (a value map), so what reads the series follows changes of
  // source; with update the series and its dependents are brought up to date at once. False
  // when the series' header holds a record of another kind (an external source).
  bool AttachSource(nobject& source, bool update);
  void DetachSource(nobject& source, bool update);
  uint16_t FormatCode() const { return formatCode_; }
  void SetFormatCode(uint16_t code) { formatCode_ = code; }
  // Date numbers shown as dates: the kind bits of the format code are 112 or more.
  bool HoldsDates() const { return (formatCode_ & 0xF0) >= 112; }
  void SetNameOverride(const vstring& name) { nameOverride_ = name; hasNameOverride_ = !name.isNull(); }
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = static_cast<uint8_t>(order); }
  // The value shown for observation i: the value-map label when one applies, else the number.
  // Value i as shown: its value-map label, its date under a date format, else the number.
  virtual vstring DisplayText(int i) const;
  // The display format shows dates (periods, days, times).
  bool HasDateFormat() const;
  // The statistic of that number (series_statistics.h) of the values at the sample's
  // observations (the page's current sample when null), NA values skipped: NA when none are
  // left (0 for the counts), NA with error 505 for a number that is no statistic.
  double StatisticOf(int statistic, const sample* smpl) const;
  // The values at lag (value i from observation i + lag, NA where the page has no such step)
  // over the sample's observations as a column vector; option 1 leaves out NA values.
  std::unique_ptr<Vector> ToVector(const sample* smpl, int option, int lag) const;
  // The argument of the "split" and "splitlast" conversions; 0 when not set.
  int32_t SplitIndex() const { return splitIndex_; }
  void SetSplitIndex(int32_t index) { splitIndex_ = index; }
  // The text and fill colour maps of the spreadsheet view; null when none was set.
  ColorMapMgr* ColorMaps() const { return colorMaps_.get(); }
  void SetColorMaps(std::unique_ptr<ColorMapMgr> manager);
  // Tells the colour maps that the objects of these names changed: the number of maps that
  // read one of them (0 without maps).
  int NotifyColorMaps(const vstring& names) const;

protected:
  workfile* page_;
  int kind_ = kSeriesNumeric;
  int previousKind_ = kSeriesNumeric;

private:
  std::vector<double> values_;
  vstring valueMapName_;
  ValMap* valueMap_ = nullptr;
  vstring nameOverride_;
  bool hasNameOverride_ = false;
  // Numbers show by the program's default display format (a date kind would make it a date series).
  uint16_t formatCode_ = default_series_format_code();
  uint8_t sortOrder_ = 0;
  bool sharedView_ = false;
  int32_t splitIndex_ = 0;
  std::unique_ptr<ColorMapMgr> colorMaps_;
};
