#pragma once
// Writing series of a page into a foreign dataset through the dataset library: Dataset_w, one
// dataset opened for writing with the series selected for it, and Datatable_wdata, its data
// table (one column per series, one row per observation of the sample).
#include <memory>
#include <string>
#include <vector>

#include "data/datasets/dataset.h"

class workfile;
class series;
class FFsample;
class ValMap;

inline constexpr int32_t kErrNothingSelected = 1708;

// One written column: a series of the page, or the page's observation dates.
struct ForeignColumnInfo {
  series* source = nullptr;  // none for the date column and the attribute-names column
  bool attributeNames = false;  // the first column of attribute rows: the rows' names
  vstring outputName;
  bool mappedText = false;   // the labels of the series' value map instead of its values
  ValMap* map = nullptr;
  vstring labelTable;        // the value-label table the column refers to (lower case)
  value_spec format;
};

// A value map written as a value-label table of the dataset (its number keys).
struct ForeignMapTable {
  ValMap* map = nullptr;
  vstring table;
};

class Dataset_w : public Dataset {
public:
  // Nothing is opened yet: Open (of the base) opens the dataset for writing.
  Dataset_w(DsHandle* handleSlot, DatasetSpec& spec, bool passThrough);
  ~Dataset_w() override;

  int ExistingTargetAllowed() const override { return spec_.overwrite; }
  // Closes the dataset, which completes the file; a failure of the library is the pending error.
  bool Finish();

  // An empty table name becomes "<data table>"; for a container of tables "<data table>"
  // becomes the page's name.
  void PrepareTableName(const workfile& page);
  // The series the keep and drop lists choose (RESID left out), the page's dates first when
  // identifiers are asked for; 1708 "No valid series or maps have been selected" for none.
  bool Select(workfile& page);
  const std::vector<ForeignColumnInfo>& Columns() const { return columns_; }
  const std::vector<ForeignMapTable>& Maps() const { return maps_; }
  // The data table over the sample; the result text ("4 observations for 2 series written").
  bool Write(workfile& page, const FFsample& sample, vstring& resultText);

private:
  // The maps of the selected numeric series that the format can hold as value labels; their
  // table names, and the columns that refer to them instead of holding the labels.
  void AnalyzeMaps(workfile& page);
  // With a date column, a selected series holding exactly the page's observation dates stands
  // for it (first, under its own name) instead of being written a second time.
  void AddDateSeries(workfile& page);
  bool WriteMaps();
  bool WriteData(workfile& page, const FFsample& sample, vstring& resultText);

  std::vector<ForeignColumnInfo> columns_;
  std::vector<ForeignMapTable> maps_;
};

class Datatable_wdata final : public Datatable {
public:
  Datatable_wdata(Dataset_w& owner, const vstring& name, std::vector<ForeignColumnInfo>& columns);
  // Opens the table (an existing one replaced as the options' overwrite flag says), analyses the
  // columns over the sample and commits the header.
  bool Define(workfile& page, const FFsample& sample);
  bool WriteRows(workfile& page, const FFsample& sample, vstring& resultText);
  // Whether this write made the table (so a failure may delete it).
  bool Created() const { return created_; }

private:
  bool ConfirmOverwrite();
  std::vector<ForeignColumnInfo>& columns_;
  bool created_ = false;
};
