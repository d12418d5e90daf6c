#pragma once
// The read road of foreign datasets: Dataset_r opens a dataset for reading and lists its
// value-label tables, chooses the table to read, and reads its selected columns and rows into
// the series and alpha series of a new undated workfile; Datatable_rdata is one data table with
// its column and row selection. Value-label tables become value maps (value_map_import.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/datasets/dataset.h"

class series_list;
class workbook;
class workfile;
class series;

// Results of Dataset_r::ChooseTable: the wizard's Next and Finish, a cancel.
inline constexpr int kChooseNext = 12324;
inline constexpr int kChooseFinish = 12325;
inline constexpr int kChooseCancelled = 2;

// One selected column of a table.
struct TBColumnInfo {
  int index = 0;
  int width = 0;     // the alpha width: the declared width (40 when unknown), at most the maximum
  int category = 0;  // 1 text, 2 number, 3 date
  int storedKind = 0;
  vstring name;
  vstring mapName;
  vstring label;
  std::vector<vstring> attributeNames;
  std::vector<vstring> attributeValues;
};

class Dataset_r : public Dataset {
public:
  // Opens the dataset for reading and lists its value-label tables; errors stay pending.
  Dataset_r(DsHandle* handleSlot, DatasetSpec& spec, bool passThrough = false);
  ~Dataset_r() override = default;
  int ExistingTargetAllowed() const override { return 0; }

  // Settles the table to read into the options: the single table of a dataset that takes no table
  // text; for text-family sources without a table the layout the library guesses. The console
  // has no text-format wizard, so an interactive choice takes the same road. kChooseNext, or
  // kChooseCancelled / -1 with the error pending.
  int ChooseTable(bool interactive, bool repeat);
  // Reads the options' table into the page of a new undated workfile, which goes to *book even
  // when the read then fails; it is not among the open workfiles, and the current workfile is
  // the same after the read as before. The series go to *list when given.
  bool ReadData(bool interactive, std::unique_ptr<series_list>* list, std::unique_ptr<workbook>* book);
  // The name the new workfile gets ("WF=", else the source's name, upper case).
  const vstring& WorkfileName() const { return workfileName_; }

  // Value maps (value_map_import.cpp).
  void AnalyzeMaps();
  void MatchTables(std::vector<uint8_t>& flags, const vstring& include, const vstring& exclude, int mode);
  void UpdateMapList();
  void SelectMapsByPattern();
  void SelectMapsFromSeries(const std::vector<TBColumnInfo>& columns);
  // Creates the selected maps (empty) in the current page.
  void CreateMaps();
  // Fills the maps from their value-label tables.
  void ReadMaps();
  const std::vector<int>& MapTables() const { return mapTables_; }
  std::vector<uint8_t>& MapFlags() { return mapFlags_; }
  const vstring& SelectedMaps() const { return selectedMaps_; }
  const vstring& MapRenames() const { return mapRenames_; }

  // Columns read only to place the rows (a first column of dates brought along by @KEEP) and
  // columns that the text-format settings mark: the import leaves them out.
  const std::vector<vstring>& MarkedColumns() const { return markedColumns_; }
  void AddMarkedColumn(const vstring& name) { markedColumns_.push_back(name); }

private:
  std::vector<vstring> markedColumns_;
  vstring workfileName_;
  int mapsAnalysed_ = 0;
  std::vector<int> mapTables_;
  std::vector<uint8_t> mapFlags_;
  vstring selectedMaps_;
  vstring mapRenames_;
};

class Datatable_r : public Datatable {
public:
  Datatable_r(Dataset& owner, const vstring& name, int openKind) : Datatable(owner, name, openKind) {}
  std::vector<TBColumnInfo>& Columns() { return columns_; }

  // Sets each column's flag by the include and exclude patterns (categories outside the mask
  // leave it; unsupported columns clear it).
  void MatchColumns(std::vector<uint8_t>& flags, const vstring& include, const vstring& exclude, int mask, int mode);
  // The column infos of the flagged columns; error 1708 when none is flagged.
  bool BuildColumnInfos(const std::vector<uint8_t>& flags);
  bool SelectColumns(const vstring& include, const vstring& exclude, int mask);
  // Columns from the options' @ID, @KEEP and @DROP lists, then the value maps to read.
  bool SelectFromSpec();
  // Creates a series or alpha series per column info in the current page, appended to list.
  bool CreateSeries(series_list& list);
  // Reads the current row into observation obs of the list's members.
  bool ReadRow(series_list& list, int obs, bool* truncated);
  // Gives each member the value map its column names (value_map_import.cpp).
  void AssignMaps(series_list& list);

protected:
  std::vector<TBColumnInfo> columns_;
};

class Datatable_rdata : public Datatable_r {
public:
  // Opens the data table as the dataset's current table and reads its open information and
  // column count.
  Datatable_rdata(Dataset_r& owner, const vstring& name);

  // Every row, or those for which the condition is neither NA nor zero; error 1708 when none.
  bool SelectRows(const vstring& condition);
  int UsedRowCount() const { return usedRows_; }
  const std::vector<uint8_t>& RowFlags() const { return rowFlags_; }
  // Creates the series, maps and values in the current page.
  bool ReadInto(std::unique_ptr<series_list>& list);

private:
  bool SelectRowsByCondition(const vstring& condition);
  bool ReadRows(series_list& list, bool* truncated);
  void FirstColumnAsDates(series_list& list);
  bool Reopen();

  Dataset_r& reader_;
  std::vector<uint8_t> rowFlags_;  // empty: every row is used
  int usedRows_ = -1;
};

// The column's text rendered for a value map line or a preview: a text in double quotes, a
// number or a date as its "%.16g" form.
std::string map_line_number(double v);
