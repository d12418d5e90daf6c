/*
 * Cells of one series or a group are worked out when GetCell asks for them instead of being
 * stored. Layout and ShowRows set the grid's size and the state that maps cells to observations
 * (perRow_ and offset_, or rowMap_). ObservationAt and ObsOfCell then apply that mapping for both
 * GetCell and SetChars, so an edit lands on the value that was shown. A change of transposition or
 * sample setting has to reach the base class first and then rerun the layout step, which reads the
 * new setting.
 */
#include "output/tables/series_spreadsheet.h"

#include <cctype>
#include <cstdlib>

#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {
// The year and the period within the year of an observation label such as "1990", "1990Q2",
// "1990S2" or "1990M07".
void year_and_period(const std::string& label, int& year, int& period) {
  // For "1990M07" atoi stops at the M and gives 1990; the scan leaves i at 4, so the text from
  // index 5 gives period 7. An empty label gives year 0 and period 1.
  year = std::atoi(label.c_str());
  period = 1;
  size_t i = 0;
  while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i]))) ++i;
  // The separator: a period letter or a colon.
  if (i < label.size() && i + 1 < label.size()) period = std::max(1, std::atoi(label.c_str() + i + 1));
}

// A typed value: a number, or NA for anything else.
double typed_value(const char* chars) {
  if (!chars) return dNA;
  char* end = nullptr;
  const double v = std::strtod(chars, &end);
  while (end && *end == ' ') ++end;
  // Only trailing spaces may follow the number: "12 " gives 12, "12a" gives NA, and so does "",
  // where strtod leaves end at the start.
  return end && end != chars && *end == '\0' ? v : dNA;
}
}  // namespace

// The base is initialised before data_, so data can still be read there. The base also loads
// transposed_ from the object's flags, which is why wide can only switch the layout on.
SeriesSpreadSheet::SeriesSpreadSheet(std::unique_ptr<SheetSeries> data, nobject* shown, bool wide)
    : SpreadSheet(shown, 2, data->Observations() + kFirstDataRow, false, 100), data_(std::move(data)) {
  tableType_ = kTableSeriesSheet;
  if (wide) transposed_ = true;
  Layout();
}

void SeriesSpreadSheet::Layout() {
  const int n = data_->Observations();
  perRow_ = 1;
  offset_ = 0;
  firstPeriod_ = 1;
  if (transposed_) {
    int year = 0, period = 1;
    year_and_period(n > 0 ? data_->ObservationLabel(0) : "", year, period);
    switch (data_->FrequencyCode()) {
      // A first year of 1993 gives offset 3, which puts it in column 4 under the heading 3. Adding
      // 5 keeps the remainder from going negative.
      case 10: perRow_ = 5; offset_ = ((year % 5) + 5) % 5; firstPeriod_ = 0; break;
      case 11: perRow_ = 2; offset_ = (period - 1) % 2; break;
      case 12: perRow_ = 4; offset_ = (period - 1) % 4; break;
      case 13: perRow_ = 6; offset_ = (period - 1) % 6; break;
      case 19: perRow_ = 7; break;
      default: perRow_ = 5; break;
    }
  }
  // Rounds up, counting the blank slots before the first observation: 10 quarters from 1990Q2 have
  // offset 1, and (10 - 1 + 1 + 4) / 4 gives 3 rows.
  const int dataRows = transposed_ ? (n - 1 + offset_ + perRow_) / perRow_ : n;
  SetSize(perRow_ + 1, dataRows + kFirstDataRow, 100, 10);
  extendedColumns_ = columns_;
  for (int r = 1; r < kFirstDataRow; ++r) SetRowFlags(r, rowflag::kHidden);
  // SetSize keeps the flags of rows that survive, so rows hidden by an earlier sample filter must
  // be shown again before the filter runs.
  for (int r = kFirstDataRow; r < rows_; ++r) SetRowFlags(r, 0);
  if (!transposed_ && UsingSample())
    for (int obs = 0; obs < n; ++obs)
      if (!data_->InSample(obs)) SetRowFlags(obs + kFirstDataRow, rowflag::kHidden);
  NoteChange();
}

void SeriesSpreadSheet::SetTransposed(int flag) {
  SpreadSheet::SetTransposed(flag);
  Layout();
}

void SeriesSpreadSheet::SetSampleOnly(bool on) {
  SpreadSheet::SetSampleOnly(on);
  Layout();
}

int SeriesSpreadSheet::ObservationAt(int col, int row) const {
  if (col < 1 || col > perRow_ || row < kFirstDataRow) return -1;
  // With quarters from 1990Q2 (offset 1), row 31 gives -1 in column 1, a blank, and 0 in column 2;
  // column 1 of row 32 gives 4 - 1 = 3, which is 1991Q1.
  const int obs = perRow_ * (row - kFirstDataRow) - offset_ + col - 1;
  return obs >= 0 && obs < data_->Observations() ? obs : -1;
}

CellData* SeriesSpreadSheet::GetCell(int col, int row) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_ || (col == 0 && row == 0)) return nullptr;
  const uint32_t centre = cellflag::kJustCentre;
  if (row == 0) {
    if (!transposed_) return TextCell(data_->Name(), centre);
    return TextCell(std::to_string(firstPeriod_ + col - 1), centre);
  }
  if (row < kFirstDataRow) return TextCell("", centre | cellflag::kLocked);
  if (col == 0) {
    int first = -1;
    // The first wide row can begin with blank slots, so the label comes from the first slot that
    // holds an observation.
    for (int k = 1; k <= perRow_ && first < 0; ++k) first = ObservationAt(k, row);
    if (first < 0) return TextCell("", cellflag::kJustLeft);
    std::string label = data_->ObservationLabel(first);
    // A wide row is named by its year.
    if (transposed_ && perRow_ > 1) {
      int year = 0, period = 1;
      year_and_period(label, year, period);
      if (data_->FrequencyCode() >= 10 && data_->FrequencyCode() <= 13) label = std::to_string(year);
    }
    return TextCell(label, cellflag::kJustLeft);
  }
  const int obs = ObservationAt(col, row);
  if (obs < 0) return EmptyCell();
  const uint32_t locked = data_->CanModify() ? 0 : cellflag::kLocked;
  if (data_->IsAlpha()) return TextCell(data_->Text(obs), cellflag::kJustLeft | locked);
  return ValueCell(*data_, obs, locked);
}

void SeriesSpreadSheet::SetChars(int col, int row, const char* chars) {
  const int obs = ObservationAt(col, row);
  if (obs < 0 || !data_->CanModify()) return;
  if (data_->IsAlpha())
    data_->SetText(obs, chars ? chars : "");
  else
    data_->SetValue(obs, typed_value(chars));
  if (shown_) shown_->MarkModified();
  NoteChange();
}

GroupSpreadSheet::GroupSpreadSheet(std::vector<std::unique_ptr<SheetSeries>> members, nobject* shown)
    : SpreadSheet(shown, 1, 1, false, 130), members_(std::move(members)) {
  tableType_ = kTableGroupSheet;
  SetHeaderCounts(1, 1);
  SetPrintHeaderRow(0);
  ShowRows();
}

void GroupSpreadSheet::ShowRows() {
  const int n = members_.empty() ? 0 : members_.front()->Observations();
  // Entry 0 stands for the heading. The first member alone decides the observations and the
  // sample: if 1 to 3 out of 0 to 4 are in it, the map is {-1, 1, 2, 3} and row 2 shows
  // observation 2.
  rowMap_.assign(1, -1);
  for (int obs = 0; obs < n; ++obs)
    if (!UsingSample() || members_.front()->InSample(obs)) rowMap_.push_back(obs);
  const int shownObs = static_cast<int>(rowMap_.size()) - 1;
  const int m = MemberCount();
  if (transposed_)
    SetSize(shownObs + 1, m + 2, 110, 10);
  else
    SetSize(m + 2, shownObs + 1, 130, 10);
  extendedColumns_ = columns_;
  NoteChange();
}

void GroupSpreadSheet::SetSampleOnly(bool on) {
  SpreadSheet::SetSampleOnly(on);
  ShowRows();
}

void GroupSpreadSheet::SetTransposed(int flag) {
  SpreadSheet::SetTransposed(flag);
  ShowRows();
}

int GroupSpreadSheet::ObsOfCell(int col, int row) const {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return -1;
  const int p = transposed_ ? col : row;
  return p > 0 && p < static_cast<int>(rowMap_.size()) ? rowMap_[static_cast<size_t>(p)] : -1;
}

CellData* GroupSpreadSheet::GetCell(int col, int row) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return nullptr;
  const int member = (transposed_ ? row : col) - 1;
  const int position = transposed_ ? col : row;
  // The corner has member -1 and the trailing blank has member equal to MemberCount(), so both are
  // answered before members_ is indexed. Without members these two are the whole grid, and front()
  // is not reached.
  if (col == 0 && row == 0) return TextCell("", cellflag::kJustCentre | cellflag::kLocked);
  if (member == MemberCount()) return TextCell("", cellflag::kJustCentre);
  if (position == 0) return TextCell(members_[static_cast<size_t>(member)]->Name(), cellflag::kJustCentre);
  const int obs = ObsOfCell(col, row);
  if (member < 0) return TextCell(obs >= 0 ? members_.front()->ObservationLabel(obs) : "", cellflag::kJustCentre | cellflag::kLocked);
  const SheetSeries& s = *members_[static_cast<size_t>(member)];
  // A member shorter than the first one shows blanks past its end.
  if (obs < 0 || obs >= s.Observations()) return EmptyCell();
  const uint32_t locked = s.CanModify() ? 0 : cellflag::kLocked;
  if (s.IsAlpha()) return TextCell(s.Text(obs), cellflag::kJustLeft | locked);
  return ValueCell(s, obs, locked);
}

void GroupSpreadSheet::SetChars(int col, int row, const char* chars) {
  const int member = (transposed_ ? row : col) - 1;
  const int obs = ObsOfCell(col, row);
  if (member < 0 || member >= MemberCount() || obs < 0) return;
  SheetSeries& s = *members_[static_cast<size_t>(member)];
  if (!s.CanModify() || obs >= s.Observations()) return;
  if (s.IsAlpha())
    s.SetText(obs, chars ? chars : "");
  else
    s.SetValue(obs, typed_value(chars));
  if (shown_) shown_->MarkModified();
  NoteChange();
}
