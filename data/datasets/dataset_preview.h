#pragma once
// The preview of a text-family source: a table of the dataset opened under a file option
// string, its column descriptions and its first rows held in one cell buffer and served to the
// preview grid through IDataPreview.
#include <cstdint>
#include <string>
#include <vector>

#include "data/datasets/ascii_spec.h"
#include "libs/tabrixio/interface/tabrixio.h"

// State of a preview.
inline constexpr int kPreviewEmpty = 0;
inline constexpr int kPreviewLoading = 1;
inline constexpr int kPreviewFailed = 2;
inline constexpr int kPreviewLoaded = 3;

// The largest cell a preview holds; a longer field is cut there.
inline constexpr int kPreviewMaxCell = 65536;

class IDataPreview {
public:
  virtual ~IDataPreview() = default;
  virtual int Status() const = 0;
  virtual int TableCount() = 0;
  virtual int DefaultTable() = 0;
  virtual bool TableInfo(int index, std::string* name, std::string* description) = 0;
  virtual void Refresh(AsciiSpec& settings, int flags, int maxRows) = 0;
  virtual int ColumnCount() const = 0;
  virtual int LabelColumnCount() const = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual void SetColumnKind(int column, int kind) = 0;
  virtual int ColumnKind(int column) const = 0;
  virtual char ColumnAlignment(int column) const = 0;
  virtual int RowCount() const = 0;
  virtual int HeaderRowCount() const = 0;
  // Null before a load; "" for a row at or past the row count.
  virtual const char* CellText(int row, int column) = 0;
  virtual const char* MissingText() const = 0;
  virtual bool ColumnLists(std::vector<int>& first, std::vector<int>& second) = 0;
};

// A binary cell as hex: each byte as two upper-case digits and a blank, one more blank after
// every eighth byte and after the last, then the bytes with those below 32 shown as ".".
std::string hex_dump_cell(const unsigned char* bytes, int n);

class DsDataPreview : public IDataPreview {
public:
  // The dataset stays the caller's: open while the preview lives, closed by the caller.
  explicit DsDataPreview(DsHandle dataset) : dataset_(dataset) {}

  int Status() const override { return state_; }
  int TableCount() override;
  int DefaultTable() override;
  bool TableInfo(int index, std::string* name, std::string* description) override;
  void Refresh(AsciiSpec& settings, int flags, int maxRows) override;
  int ColumnCount() const override { return Loaded() ? columns_ : -1; }
  int LabelColumnCount() const override { return Loaded() ? 0 : -1; }
  int ColumnWidth(int column) const override;
  void SetColumnKind(int column, int kind) override;
  int ColumnKind(int column) const override;
  char ColumnAlignment(int column) const override;
  int RowCount() const override { return Loaded() ? rows_ : -1; }
  int HeaderRowCount() const override { return headerRows_; }
  const char* CellText(int row, int column) override;
  const char* MissingText() const override { return ""; }
  bool ColumnLists(std::vector<int>&, std::vector<int>&) override { return false; }

  // Opens the table under the option string and reads up to rows rows (header rows included).
  void Load(const std::string& options, int flags, int rows, int headerCount);
  // How many times the table was opened (a refresh without changes opens nothing).
  int LoadCount() const { return loads_; }
  const std::string& ReportedOptions() const { return reported_; }

private:
  bool Loaded() const { return state_ == kPreviewLoaded; }
  void Clear();
  void AppendCell(const char* bytes, size_t length);

  DsHandle dataset_;
  int state_ = kPreviewEmpty;
  std::string loaded_;    // the option string of the last load
  std::string reported_;  // what the library reported it used
  std::string cached_;    // the writer's output after the library's answer was read back
  int lastFlags_ = 0;
  int headerRows_ = 0;
  int columns_ = -1;
  std::vector<int> widths_;
  std::vector<uint8_t> kinds_;
  int rows_ = 0;
  // Each cell: a 4-byte length, the bytes and a NUL; row r starts at rowStarts_[r].
  std::vector<char> cells_;
  std::vector<size_t> rowStarts_;
  size_t cursor_ = 0;
  int cursorRow_ = -1, cursorColumn_ = -1;
  int loads_ = 0;
};
