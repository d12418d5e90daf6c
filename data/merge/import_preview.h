#pragma once
// The grid contents of an import preview: one column per imported series (after renaming), one
// row per preview observation, a first column naming the destination observation each row lands
// on ("unmatched" when none) and two header rows with the series' names and descriptions. The
// preview owns none of the objects it shows.
#include <climits>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class sample;
class series;
class series_list;

inline constexpr int kPreviewRepeatedRow = INT_MIN;  // a row that repeats the destination above

class WFImportPreview {
public:
  WFImportPreview() = default;
  // Replaces the contents; empty texts empty the fields.
  void SetContents(series_list* objects, const std::vector<int>* sourceRows, series_list* destination,
                   const std::vector<int>* destinationRows, sample* smpl, const std::vector<int>* rowMap,
                   const vstring& renameText, const vstring& keptNames);

  // Display mode bit 0x2: no header rows.
  void Prepare(int mode);
  int ColumnCount() const;
  int LabelColumnCount() const { return 1; }
  int HeaderRowCount() const { return headerRows_; }
  int RowCount() const;
  int ColumnWidth(int column) const;
  // 1 label or alpha column, 2 numeric, 3 numeric shown as dates.
  int ColumnKind(int column) const;
  char ColumnAlignment(int column) const;
  std::string CellText(int row, int column) const;
  static const char* UnmatchedText() { return "unmatched"; }
  // The column name of a series after renaming.
  std::string ColumnName(const series& s) const;

private:
  series* Column(int column) const;
  series* DestinationColumn(int column) const;
  int ObservationCount() const;
  std::string RowLabel(int row) const;

  series_list* objects_ = nullptr;
  const std::vector<int>* sourceRows_ = nullptr;
  series_list* destination_ = nullptr;
  const std::vector<int>* destinationRows_ = nullptr;
  sample* sample_ = nullptr;
  const std::vector<int>* rowMap_ = nullptr;
  int headerRows_ = 2;
  vstring rename_;
  vstring kept_;
};
