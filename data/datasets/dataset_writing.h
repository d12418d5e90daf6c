#pragma once
// Writing into a foreign dataset through the dataset library: Dataset_w, one dataset opened for
// writing with the series selected for it, Datatable_w, the base of the tables it writes, and
// Datatable_wdata, its data table (one column per series, one row per observation of the
// sample). A range of a table object goes through Datatable_wtable (table_object_writing.h).
#include <memory>
#include <string>
#include <vector>

#include "data/datasets/dataset.h"

class workfile;
class series;
class Datatable_w;
class ForeignTableSource;
class FFsample;
class ValMap;

// Excel, Lotus and Excel XML files: cells of their own kinds under heading rows.
bool dataset_format_is_worksheet(int format);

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
  // The same with the name a container's table takes in place of "<data table>".
  void PrepareTableName(const vstring& defaultName);
  // The series the keep and drop lists choose (RESID left out), the page's dates first when
  // identifiers are asked for, and the value maps (those of the series, or the ones @KEEPMAP
  // and @DROPMAP choose); 1708 "No valid series or maps have been selected" for neither.
  bool Select(workfile& page);
  const std::vector<ForeignColumnInfo>& Columns() const { return columns_; }
  const std::vector<ForeignMapTable>& Maps() const { return maps_; }
  // The data table over the sample; the result text ("4 observations for 2 series written").
  bool Write(workfile& page, const FFsample& sample, vstring& resultText);
  // A range of a table object as a table of the dataset under the table name the write names
  // (negative starts or counts that are not positive write nothing); the result text.
  bool WriteTable(ForeignTableSource& table, int firstCol, int firstRow, int columns, int rows, vstring& resultText);

private:
  // The maps of the selected numeric series that the format can hold as value labels; their
  // table names, and the columns that refer to them instead of holding the labels.
  void AnalyzeMaps(workfile& page);
  // The maps of the page that @KEEPMAP and @DROPMAP choose (with number keys, for formats with
  // value labels), whether or not a written series uses them.
  void MapsByPattern(workfile& page);
  void AddMap(workfile& page, ValMap* map);
  bool AnySeries() const;
  // With a date column, a selected series holding exactly the page's observation dates stands
  // for it (first, under its own name) instead of being written a second time.
  void AddDateSeries(workfile& page);
  bool WriteMaps();
  bool WriteData(workfile& page, const FFsample& sample, vstring& resultText);
  // After a failure: a table this write made in a container that outlives the write goes again.
  void DiscardTable(Datatable_w& table, int kind);

  std::vector<ForeignColumnInfo> columns_;
  std::vector<ForeignMapTable> maps_;
};

// A table opened for writing: in create mode, an existing one replaced when the options'
// overwrite flag allows it (otherwise the library's message stays pending).
class Datatable_w : public Datatable {
public:
  Datatable_w(Dataset_w& owner, const vstring& name);
  // Whether this write made the table (so a failure may delete it).
  bool Created() const { return created_; }

protected:
  bool OpenForWrite();

private:
  bool ConfirmOverwrite();
  bool created_ = false;
};

// A value map's number keys as a value-label table of the dataset: a "value" and a "label"
// column, one row per entry with a value and a label.
class Datatable_wmap final : public Datatable_w {
public:
  Datatable_wmap(Dataset_w& owner, const ForeignMapTable& map);
  // Opens the table and commits its two columns.
  bool Define();
  bool WriteRows();

private:
  const ForeignMapTable& map_;
};

class Datatable_wdata final : public Datatable_w {
public:
  Datatable_wdata(Dataset_w& owner, const vstring& name, std::vector<ForeignColumnInfo>& columns);
  // Opens the table (an existing one replaced as the options' overwrite flag says), analyses the
  // columns over the sample and commits the header.
  bool Define(workfile& page, const FFsample& sample);
  bool WriteRows(workfile& page, const FFsample& sample, vstring& resultText);

private:
  std::vector<ForeignColumnInfo>& columns_;
};
