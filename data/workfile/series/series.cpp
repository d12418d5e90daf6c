/*
 * Keeps one double per observation and decides, from the source kind and the shared-view flag,
 * whether reads go to the series' own array or to the NA array of its page. Length, Values and
 * Value hide that choice from readers, while SetValue, Fill, CopyValuesFrom and Rebase test
 * OwnsValues first and change nothing when there is no own array. SetKind allocates or frees the
 * array when a change of kind crosses that boundary, so the array and the kind have to change
 * together.
 */
#include "data/workfile/series/series.h"

#include "core/base/display_format.h"
#include "core/base/display_format_record.h"
#include <algorithm>
#include <cstdio>

#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"

const char* series_kind_name(int kind) {
  static const char* const kNames[] = {"numeric", "text", "expression", "proxy", "link", "dblink", "dslink"};
  // The upper bound has to grow with the table; a kind outside 0 to 6 gives an empty string
  // instead of a read past the array.
  return kind >= 0 && kind <= 6 ? kNames[kind] : "";
}

bool series_kind_owns_values(int kind) {
  return kind != kSeriesText && kind != kSeriesProxy && kind != kSeriesLink;
}

series::series(workfile& page, int kind) : page_(&page), kind_(kind), previousKind_(kind) {
  if (OwnsValues()) values_.assign(static_cast<size_t>(page.ObsCount()), dNA);
}

series::series(const series& source, int shift)
    : nobject(), page_(source.page_), kind_(kSeriesNumeric), previousKind_(kSeriesNumeric) {
  const int n = page_->ObsCount();
  values_.assign(static_cast<size_t>(n), dNA);
  const double* src = source.Values();
  const int srcLength = source.Length();
  // The bounds keep both i and i + shift inside the page. With n = 5, shift 2 fills 0 to 2 from
  // source values 2 to 4, and shift -2 fills 2 to 4 from 0 to 2. Positions not reached keep the NA
  // assigned above.
  for (int i = std::max(0, -shift); i < n - std::max(0, shift); ++i)
    if (i + shift < srcLength && page_->HasObs(i, shift)) values_[static_cast<size_t>(i)] = src[i + shift];
  formatCode_ = source.formatCode_;
  splitIndex_ = source.splitIndex_;
  SetConversionMethods(source.ConversionMethods());
}

series::~series() = default;

void series::SetColorMaps(std::unique_ptr<ColorMapMgr> manager) {
  colorMaps_ = std::move(manager);
  if (colorMaps_) colorMaps_->SetOwner(this);
}

int series::NotifyColorMaps(const vstring& names) const {
  return colorMaps_ ? colorMaps_->NamesChanged(names.str()) : 0;
}

std::unique_ptr<series> series::MakeSharedNAView(workfile& page) {
  auto s = std::make_unique<series>(page, kSeriesProxy);
  // The kind is set directly because SetKind would allocate an array here: sharedView_ is still
  // false at this point. Starting as a proxy kept the constructor from allocating one.
  s->kind_ = s->previousKind_ = kSeriesNumeric;
  s->sharedView_ = true;
  s->SetUserVisible(false);
  return s;
}

bool series::CanModify() const {
  if (sharedView_) return false;
  if (page_ && page_->ConstantSeries() == this) return false;
  if (kind_ == kSeriesExpression || kind_ == kSeriesLink || kind_ == kSeriesDbLink || kind_ == kSeriesDsLink)
    return false;
  return nobject::CanModify();
}

bool series::CanReplace() const {
  if (page_ && page_->BuiltinIndex(*this) >= 0) return false;
  if (kind_ == kSeriesExpression || kind_ == kSeriesLink || kind_ == kSeriesDbLink || kind_ == kSeriesDsLink)
    return false;
  return nobject::CanReplace();
}

vstring series::GetName() const { return hasNameOverride_ ? nameOverride_ : nobject::GetName(); }

bool series::IsUntitled() const {
  // Asks the base class for the name, so a name override does not make an unnamed expression count
  // as titled.
  if (kind_ == kSeriesExpression || kind_ == kSeriesDbLink || kind_ == kSeriesDsLink) return nobject::GetName().isNull();
  return false;
}

int series::Length() const {
  if (kind_ == kSeriesProxy && !sharedView_) return 1;
  return OwnsValues() ? static_cast<int>(values_.size()) : (page_ ? page_->ObsCount() : 0);
}

const double* series::Values() const {
  if (OwnsValues()) return values_.data();
  return page_ ? page_->SharedNAValues() : nullptr;
}

double series::Value(int i) const {
  if (i < 0 || i >= Length()) return dNA;
  return Values()[i];
}

bool series::SetValue(int i, double v) {
  if (!OwnsValues() || i < 0 || i >= static_cast<int>(values_.size())) return false;
  values_[static_cast<size_t>(i)] = v;
  return true;
}

void series::Fill(double v) {
  if (OwnsValues()) std::fill(values_.begin(), values_.end(), v);
}

bool series::CopyValuesFrom(const series& other) {
  if (!OwnsValues()) return false;
  const double* src = other.Values();
  // Only the common length is copied: 3 source values into a series of 5 fill 0 to 2 and leave NA
  // in 3 and 4.
  const int n = std::min(Length(), other.Length());
  std::copy(src, src + n, values_.begin());
  std::fill(values_.begin() + n, values_.end(), dNA);
  return true;
}

void series::Rebase(int observations) {
  // A negative count is raised to 0 first, since the cast to size_t would turn it into a huge
  // length.
  if (OwnsValues()) values_.resize(static_cast<size_t>(std::max(observations, 0)), dNA);
}

void series::ClearSource() {
  if (kind_ == kSeriesNumeric || kind_ == kSeriesText) return;
  // Has to be recorded before SetKind overwrites kind_. An expression or database link keeps its
  // array through the change, whereas a proxy or link turned numeric starts with a new array of
  // NA.
  previousKind_ = kind_;
  SetKind(IsAlpha() ? kSeriesText : kSeriesNumeric);
}

void series::SetKind(int kind) {
  // Read before kind_ changes, because OwnsValues depends on it. Values survive a change between
  // two owning kinds; the swap below releases the memory, which clear() would not have to do.
  const bool owned = OwnsValues();
  kind_ = kind;
  if (OwnsValues() && !owned) values_.assign(static_cast<size_t>(page_ ? page_->ObsCount() : 0), dNA);
  if (!OwnsValues()) std::vector<double>().swap(values_);
}

vstring series::DisplayText(int i) const {
  const double v = Value(i);
  // The map is asked before the NA test, so it also gets to see missing values.
  if (valueMap_) {
    vstring label;
    if (valueMap_->LabelOf(v, label)) return label;
  }
  if (IsNA(v)) return vstring("NA");
  if (HasDateFormat()) {
    const ::FormatCode code = formatCode_;
    return vstring(format_value(v, &code, false));
  }
  char buffer[40];
  // Twelve significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3.
  std::snprintf(buffer, sizeof buffer, "%.12g", v);
  return vstring(buffer);
}

bool series::HasDateFormat() const { return format_code_kind(formatCode_) >= kFormatKindPeriod; }

uint16_t default_series_format_code() { return display_format_default().level_code; }
