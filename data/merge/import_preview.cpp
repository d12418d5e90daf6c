/*
 * Answers a grid's questions about an import before it runs: its size, its column widths and the
 * text of a cell. SetContents stores plain pointers and Prepare sets the header height; the
 * queries read through them at each call, so the lists, vectors and sample must outlive the grid's
 * use of them. A grid column becomes a list position by taking off the label column, and a grid
 * row becomes a data row by taking off the header rows.
 */
#include "data/merge/import_preview.h"

#include <algorithm>

#include "core/base/wildcard.h"
#include "core/objects/nob_label.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces;

namespace {

constexpr int kLabelWidth = 12;
constexpr int kNumberWidth = 12;
constexpr size_t kMaxCell = 79;

// NaN is the one number that differs from itself, so the comparison finds missing numbers; a text
// counts as missing when it is empty.
bool Missing(const series& s, int row) {
  if (s.IsAlpha()) return static_cast<const seriesAlpha&>(s).IsEmptyAt(row);
  return s.Value(row) != s.Value(row);
}

// A row outside the series, such as the -1 used for no row, gives empty text instead of a read out
// of range.
std::string ValueText(const series& s, int row) {
  if (row < 0 || row >= s.Length()) return {};
  if (s.IsAlpha()) return static_cast<const seriesAlpha&>(s).Get(row).str();
  return trim_spaces(s.DisplayText(row).str());
}

}  // namespace

void WFImportPreview::SetContents(series_list* objects, const std::vector<int>* sourceRows, series_list* destination,
                                  const std::vector<int>* destinationRows, sample* smpl,
                                  const std::vector<int>* rowMap, const vstring& renameText,
                                  const vstring& keptNames) {
  objects_ = objects;
  sourceRows_ = sourceRows;
  destination_ = destination;
  destinationRows_ = destinationRows;
  sample_ = smpl;
  rowMap_ = rowMap;
  rename_ = renameText;
  kept_ = keptNames;
}

// Changes RowCount and the meaning of the row passed to CellText, so a caller must ask for both
// again after a mode change.
void WFImportPreview::Prepare(int mode) { headerRows_ = (mode & 0x2) ? 0 : 2; }

// Null for the label column, a column past the list and a member that is not a series, so callers
// test the result.
series* WFImportPreview::Column(int column) const {
  const int s = column - LabelColumnCount();
  if (objects_ == nullptr || s < 0 || s >= objects_->Count()) return nullptr;
  nobject* obj = objects_->Member(s);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

series* WFImportPreview::DestinationColumn(int column) const {
  const int s = column - LabelColumnCount();
  if (destination_ == nullptr || s < 0 || s >= destination_->Count()) return nullptr;
  nobject* obj = destination_->Member(s);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

int WFImportPreview::ObservationCount() const {
  series* first = Column(LabelColumnCount());
  return first ? first->Length() : 0;
}

int WFImportPreview::ColumnCount() const { return (objects_ ? objects_->Count() : 0) + LabelColumnCount(); }

int WFImportPreview::RowCount() const {
  return (sourceRows_ ? static_cast<int>(sourceRows_->size()) : ObservationCount()) + headerRows_;
}

std::string WFImportPreview::ColumnName(const series& s) const {
  vstring name = s.GetName();
  // Upper case, as the import names the renamed object.
  if (!rename_.isNull() && rename_name_by_list(name, rename_.optr(), kept_.isNull() ? nullptr : kept_.optr(), true))
    name.upr();
  return name.str();
}

int WFImportPreview::ColumnWidth(int column) const {
  if (column < LabelColumnCount()) return kLabelWidth;
  series* s = Column(column);
  if (s == nullptr) return kNumberWidth;
  int width = kNumberWidth;
  // CellText may show the source's or the destination's text, so the wider one counts: longest
  // texts of 8 and 14 characters give 15.
  if (s->IsAlpha()) {
    width = static_cast<const seriesAlpha*>(s)->LongestLength() + 1;
    if (series* d = DestinationColumn(column); d && d->IsAlpha())
      width = std::max(width, static_cast<const seriesAlpha*>(d)->LongestLength() + 1);
  }
  if (headerRows_ > 0) width = std::max(width, static_cast<int>(ColumnName(*s).size()));
  return width;
}

int WFImportPreview::ColumnKind(int column) const {
  series* s = Column(column);
  if (column < LabelColumnCount() || s == nullptr || s->IsAlpha()) return 1;
  return s->HoldsDates() ? 3 : 2;
}

char WFImportPreview::ColumnAlignment(int column) const {
  series* s = Column(column);
  if (column < LabelColumnCount() || s == nullptr) return 'L';
  return s->IsAlpha() || s->ValueMap() != nullptr ? 'L' : 'R';
}

std::string WFImportPreview::RowLabel(int d) const {
  workfile* page = sample_ ? sample_->Page() : nullptr;
  const auto label = [&](int obs) {
    return page && page->Structure() ? page->Structure()->ObsLabel(obs, 0).str() : std::string();
  };
  // A map takes precedence over the sample's own numbering. The repeat mark is negative too, so it
  // is tested before the unmatched case: entries 3, -1 and INT_MIN give the label of observation
  // 3, "unmatched" and a blank.
  if (rowMap_ != nullptr) {
    if (d >= static_cast<int>(rowMap_->size())) return {};
    const int e = (*rowMap_)[static_cast<size_t>(d)];
    if (e >= 0) return label(e);
    if (e == kPreviewRepeatedRow) return {};
    return UnmatchedText();
  }
  if (sample_ == nullptr) return "?";
  if (page == nullptr || d >= page->ObsCount()) return {};
  return label(d);
}

std::string WFImportPreview::CellText(int row, int column) const {
  const int d = row - headerRows_;
  std::string text;
  if (column < LabelColumnCount()) {
    text = d < 0 ? std::string() : RowLabel(d);
  } else if (series* s = Column(column)) {
    if (d < 0) {
      // With two header rows, grid row 0 gives d = -2, the name, and row 1 gives d = -1, the
      // description.
      if (d == -headerRows_) {
        text = ColumnName(*s);
      } else {
        const nobLabel* l = s->GetLabel(false);
        text = l ? l->description.str() : std::string();
        // Returns ahead of the final cut, so a description is limited to 79 characters but not to
        // the column width.
        return text.substr(0, kMaxCell);
      }
    } else {
      int b = -1;
      if (sourceRows_)
        b = d < static_cast<int>(sourceRows_->size()) ? (*sourceRows_)[static_cast<size_t>(d)] : -1;
      else
        b = d < ObservationCount() ? d : -1;
      // With a destination list, a missing source value shows what the destination holds in that
      // row: source NA over a stored 5 reads 5. Without a destination observation a numeric column
      // reads NA and an alpha column stays blank.
      if (destination_ != nullptr) {
        if (b >= 0 && !Missing(*s, b)) {
          text = ValueText(*s, b);
        } else if (series* dest = DestinationColumn(column)) {
          int obs = -1;
          if (destinationRows_)
            obs = d < static_cast<int>(destinationRows_->size()) ? (*destinationRows_)[static_cast<size_t>(d)] : -1;
          else if (d < dest->Length())
            obs = d;
          text = obs >= 0 ? ValueText(*dest, obs) : (dest->IsAlpha() ? "" : "NA");
        }
      } else if (b >= 0) {
        text = ValueText(*s, b);
      }
    }
  }
  const size_t width = static_cast<size_t>(std::max(ColumnWidth(column), 0));
  return text.substr(0, std::min(width, kMaxCell));
}
