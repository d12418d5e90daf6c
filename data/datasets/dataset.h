#pragma once
// One open dataset of the dataset library (Dataset) and one open table of it (Datatable): the
// bases of the read and write roads. A dataset has one current table at a time; its handle
// serves for the table calls too. Every library status goes through ds_check, so a failure is
// the pending error 1708 with the library's message; the objects stay valid and must be
// destroyed, which closes what is open whatever the error state.
#include <cstdint>
#include <string>
#include <vector>

#include "data/datasets/dataset_library.h"
#include "data/datasets/dataset_options.h"
#include "platform/tabrixcommon/vstring.h"

class Datatable;

// Table kinds as the library reports them, and the masks that filter them.
inline constexpr int kTableKindData = 0;
inline constexpr int kTableKindValueLabels = 1;
inline constexpr int kTableKindOther = 2;
// The mode DsOpenTable reads a table of any kind with (1 creates one, 3 overwrites one).
inline constexpr int kTableOpenRead = 0;
inline constexpr int kTableMaskData = 1;
inline constexpr int kTableMaskValueLabels = 2;
inline constexpr int kTableMaskOther = 4;

// Column categories (DsDecodeVarFormat) and the masks of column selections.
inline constexpr int kColumnText = 1;
inline constexpr int kColumnNumber = 2;
inline constexpr int kColumnDate = 3;
inline constexpr int kColumnUnsupported = 4;
inline constexpr int kColumnMaskNumber = 1;
inline constexpr int kColumnMaskText = 2;
inline constexpr int kColumnMaskDate = 4;
inline constexpr int kColumnMaskAll = 7;

// Element kinds asked of the library.
inline constexpr int kElemText = 2;
inline constexpr int kElemFloat = 19;
inline constexpr int kElemDouble = 20;
inline constexpr int kElemDate = 30;
inline constexpr int kElemTextCut = 7;  // DsReadElem result: the text was cut to the buffer

class Dataset {
public:
  // Stores the fields; the derived road opens (OpenAndAnalyze) once it is built.
  Dataset(DsHandle* handleSlot, DatasetSpec& spec, bool write, bool passThrough);
  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // Whether the dataset may be written into an existing target.
  virtual int ExistingTargetAllowed() const = 0;

  DsHandle Handle() const { return handleSlot_ ? *handleSlot_ : nullptr; }
  DatasetSpec& Spec() const { return spec_; }
  int Format() const;  // the dataset options' type, -1 outside the library's formats
  int FormatFlags() const { return formatFlags_; }
  bool IsOpen() const { return open_ != 0; }
  int OpenMode() const { return openMode_; }
  int UpdateMode() const { return updateMode_; }
  int TableCount() const { return tableCount_; }
  int KindCount(int kind) const { return kind >= 0 && kind < 3 ? kindCounts_[kind] : -1; }
  Datatable* CurrentTable() const { return current_; }
  void SetCurrentTable(Datatable* table) { current_ = table; }

  // DsOpenDataset with the dataset options' connection values; library error 902 becomes error 999.
  bool Open(int openMode, int updateMode);
  // Open, then count the tables and their kinds (deferred: leaves the table count at 0).
  bool OpenAndAnalyze(int openMode, int updateMode, bool deferOpen);
  bool CountTables();
  bool CountTableKinds();
  // Name (up to 63 characters), description and kind of one table.
  bool TableInfo(int index, vstring* name, vstring* description, int* kind);
  // Indices (ascending) of the tables whose kind is in the mask.
  std::vector<int> ListTables(int mask);
  // The names of the entries of list whose flag is set (all with no flags), each and a blank.
  vstring TableNames(const std::vector<int>& list, const std::vector<uint8_t>* flags);
  vstring QuoteIdentifier(const vstring& name);

protected:
  DsHandle* handleSlot_;
  Datatable* current_ = nullptr;
  uint32_t write_;
  int open_ = 0;
  DatasetSpec& spec_;
  int tableCount_ = 0;
  int kindCounts_[3] = {-1, -1, -1};
  bool passThrough_;
  bool legacy_;
  int updateMode_ = 0;
  uint32_t openMode_ = 0;
  uint32_t cellFormatMode_;
  int formatFlags_ = 0;
};

// The descriptor of one column or element, fresh as the library expects it.
value_spec fresh_value_spec(int kind, int width);

class Datatable {
public:
  Datatable(Dataset& owner, const vstring& name, int openKind);
  virtual ~Datatable();
  Datatable(const Datatable&) = delete;
  Datatable& operator=(const Datatable&) = delete;

  // DsOpenTable under the busy status; library error 902 becomes error 999.
  bool Open();
  // Open, then mark open and become the dataset's current table.
  bool OpenAsCurrent();
  void Close();
  bool IsOpen() const { return open_ != 0; }
  Dataset& Owner() const { return owner_; }
  const vstring& Name() const { return name_; }
  const vstring& OpenInformation() const { return openInfo_; }
  int64_t ModificationTime() const { return modificationTime_; }
  // DsGetOpenTableInfo into the open information and the modification time.
  bool ReadOpenInformation();

  // The column count (asked once); error 500 for a negative count.
  int ColumnCount();
  // The row count (asked once).
  int RowCount();
  void SetRowCount(int n) { rowCount_ = n; }
  // Reads column i into the current-column buffer: name, label, map name, format and the
  // heading attributes other than "name" and "description".
  bool ReadColumn(int i);
  const vstring& ColumnName() const { return colName_; }
  const vstring& ColumnLabel() const { return colLabel_; }
  const vstring& ColumnMapName() const { return colMap_; }
  const value_spec& ColumnFormat() const { return colFormat_; }
  const std::vector<vstring>& ColumnAttributeNames() const { return attrNames_; }
  const std::vector<vstring>& ColumnAttributeValues() const { return attrValues_; }
  // Category (1 text, 2 number, 3 date, 4 unsupported) and declared width of the current column.
  int ColumnCategory(int* width) const;

protected:
  Dataset& owner_;
  vstring name_;
  uint32_t openKind_;
  vstring openInfo_;
  int64_t modificationTime_ = -1;
  uint32_t open_ = 0;
  vstring colName_, colLabel_, colMap_;
  value_spec colFormat_;
  std::vector<vstring> attrNames_, attrValues_;
  value_spec numericFormat_;
  value_spec textFormat_;
  value_spec dateFormat_;
  int rowCount_ = -1;
  int columnCount_ = -1;
};
