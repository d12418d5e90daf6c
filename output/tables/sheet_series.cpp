/*
 * A data-layer series is put behind the SheetSeries interface here, so the spreadsheets need not
 * know its page or class. The adapter keeps no values; it asks the series and its page again at
 * each call.
 */
#include "output/tables/sheet_series.h"

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_values.h"
#include "data/workfile/page.h"

namespace {
class SeriesAdapter final : public SheetSeries {
public:
  // The cast gives null for a series that is not a seriesAlpha, and SetText relies on that to
  // refuse it.
  explicit SeriesAdapter(series& s) : s_(s), alpha_(dynamic_cast<seriesAlpha*>(&s)) {}
  std::string Name() const override { return s_.GetName().str(); }
  int Observations() const override { return s_.Page() ? s_.Page()->ObsCount() : s_.Length(); }
  std::string ObservationLabel(int obs) const override {
    // Without a page the labels count from 1, so observation 0 shows as "1".
    return s_.Page() ? s_.Page()->ObsText(obs).str() : std::to_string(obs + 1);
  }
  int FrequencyCode() const override { return s_.Page() && s_.Page()->IsDated() ? s_.Page()->FrequencyCode() : 39; }
  bool IsAlpha() const override { return s_.IsAlpha(); }
  double Value(int obs) const override { return s_.Value(obs); }
  std::string Text(int obs) const override { return series_cell(s_, obs, 0, kTransformMapped).text.str(); }
  bool ShownAsText(int obs, std::string& text, bool& right) const override {
    const SeriesCell cell = series_cell(s_, obs, 0, kTransformMapped);
    if (!cell.hasText) return false;
    text = cell.text.str();
    right = cell.number;
    return true;
  }
  // The series' display attribute record is not bound here yet: numbers show in the default
  // format (dates and value-map labels come through ShownAsText).
  uint16_t FormatCode() const override { return 0; }
  bool CanModify() const override { return s_.CanModify(); }
  bool SetValue(int obs, double x) override { return s_.SetValue(obs, x); }
  bool SetText(int obs, const std::string& text) override {
    if (!alpha_) return false;
    alpha_->SetText(obs, vstring(text));
    // Success is read from the error state, so an error already pending before the call also gives
    // false.
    return ErrorCode() == 0;
  }

private:
  // Not owned: the series has to outlive the adapter.
  series& s_;
  seriesAlpha* alpha_;
};
}  // namespace

std::unique_ptr<SheetSeries> sheet_series_of(series& s) { return std::make_unique<SeriesAdapter>(s); }
