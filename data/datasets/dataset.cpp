/*
 * Opens a dataset through the dataset library, counts and names its tables, and reads column
 * descriptions from an open table. Dataset keeps its handle in a slot owned by the caller, and
 * Datatable makes its calls through the owner's handle, so the owner must outlive the table. Most
 * methods return at once when an error is pending, which stops a chain of calls at the first
 * failure. For columns, the order is open the table, call ReadColumn, then use the column getters.
 */
#include "data/datasets/dataset.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "data/datasets/host_option_callback.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

// A library abort is the user's cancel: silent.
void abort_becomes_cancel() {
  // Must run right after ds_check, while DsGetErrno still describes the failed call. Other library
  // errors stay pending with their message.
  if (ErrorCode() == kErrLibraryMessage && tbio::DsGetErrno() == kDsLibAborted) {
    ClearError();
    SetError(kErrSilent);
  }
}

}  // namespace

value_spec fresh_value_spec(int kind, int width) {
  value_spec spec;
  spec.type = kind;
  spec.width = width;
  return spec;
}

// Keeps references to the slot and the spec, so both must outlive the object. The legacy flag,
// cell format mode and format flags are taken here, so later changes to the spec do not reach
// them; Format and Open read the spec afresh.
Dataset::Dataset(DsHandle* handleSlot, DatasetSpec& spec, bool write, bool passThrough)
    : handleSlot_(handleSlot),
      write_(write ? 1 : 0),
      spec_(spec),
      passThrough_(passThrough),
      legacy_(spec.legacy != 0),
      cellFormatMode_(static_cast<uint32_t>(spec.cellFormats)) {
  install_dataset_library_hooks();
  formatFlags_ = dataset_format_flags(spec.type);
}

Dataset::~Dataset() {
  if (open_ && handleSlot_ && *handleSlot_) {
    // The status is ignored, so destruction raises no error. The slot is then cleared so that its
    // owner does not reuse a closed handle.
    tbio::DsCloseDataset(*handleSlot_);
    *handleSlot_ = nullptr;
  }
  open_ = 0;
}

int Dataset::Format() const {
  return spec_.type >= kDsFormatFirst && spec_.type <= kDsFormatLast ? spec_.type : -1;
}

bool Dataset::Open(int openMode, int updateMode) {
  if (ErrorCode()) return false;
  openMode_ = static_cast<uint32_t>(openMode);
  updateMode_ = updateMode;
  // The result of ds_check is dropped because abort_becomes_cancel may still replace the error;
  // ErrorCode decides below.
  ds_check(tbio::DsOpenDataset(handleSlot_, Format(), spec_.source.optr(), openMode, static_cast<int>(write_),
                               spec_.server.optr(), spec_.userName.optr(), spec_.password.optr(), spec_.firstTimeout,
                               spec_.secondTimeout, nullptr, passThrough_ ? 1 : 0, updateMode, legacy_ ? 1 : 0,
                               static_cast<int>(cellFormatMode_)));
  abort_becomes_cancel();
  if (ErrorCode()) return false;
  char buffer[2048] = {0};
  // A failing status here is no error and just leaves the text empty.
  if (tbio::DsGetOdbcConnectString(*handleSlot_, buffer, sizeof buffer) == 0) buffer[sizeof buffer - 1] = '\0';
  else buffer[0] = '\0';
  // Writes into the caller's spec, but a source that was given is kept.
  if (spec_.source.isNull()) spec_.source = buffer[0] ? vstring(buffer) : vstring("<blank>");
  return true;
}

bool Dataset::OpenAndAnalyze(int openMode, int updateMode, bool deferOpen) {
  if (ErrorCode()) return false;
  if (deferOpen) {
    tableCount_ = 0;
  } else if (!Open(openMode, updateMode)) {
    return false;
  }
  // Set before the counting, so the destructor closes the dataset even when counting fails. When
  // deferred, tableCount_ is 0 and CountTableKinds makes no library call.
  open_ = deferOpen ? 0 : 1;
  // -1 means not counted, as distinct from no tables of that kind; it remains if CountTables
  // fails.
  kindCounts_[0] = kindCounts_[1] = kindCounts_[2] = -1;
  if (!deferOpen && !CountTables()) return false;
  return CountTableKinds();
}

bool Dataset::CountTables() {
  if (ErrorCode()) return false;
  show_status_message("Analyzing dataset: obtaining table count");
  int count = 0;
  const bool ok = ds_check(tbio::DsGetTableCount(Handle(), &count)) != 0;
  show_status_message(vstring());
  tableCount_ = ok ? count : 0;
  return ok;
}

bool Dataset::CountTableKinds() {
  if (ErrorCode()) return false;
  kindCounts_[0] = kindCounts_[1] = kindCounts_[2] = 0;
  for (int i = 0; i < tableCount_; ++i) {
    int kind = 0;
    if (!TableInfo(i, nullptr, nullptr, &kind)) return false;
    // Other kinds are left out, so the three counts can add up to less than tableCount_: kinds 0,
    // 0, 1 and 5 give 2, 1 and 0.
    if (kind >= 0 && kind < 3) ++kindCounts_[kind];
  }
  return true;
}

// Null outputs are skipped, and on failure no output is written.
bool Dataset::TableInfo(int index, vstring* name, vstring* description, int* kind) {
  if (ErrorCode()) return false;
  char nameBuffer[64] = {0};
  char descriptionBuffer[256] = {0};
  int k = 0;
  if (!ds_check(tbio::DsGetTableInfo(Handle(), nameBuffer, sizeof nameBuffer, descriptionBuffer,
                                     sizeof descriptionBuffer, &k, index)))
    return false;
  nameBuffer[sizeof nameBuffer - 1] = '\0';
  descriptionBuffer[sizeof descriptionBuffer - 1] = '\0';
  if (name) *name = vstring(nameBuffer);
  if (description) *description = vstring(descriptionBuffer);
  if (kind) *kind = k;
  return true;
}

std::vector<int> Dataset::ListTables(int mask) {
  std::vector<int> out;
  for (int i = 0; i < tableCount_ && !ErrorCode(); ++i) {
    int kind = 0;
    if (!TableInfo(i, nullptr, nullptr, &kind)) break;
    // Each kind has one bit: mask 5 selects kinds 0 and 2, since 1 << 0 is 1 and 1 << 2 is 4. If
    // TableInfo fails, the caller gets the indices found so far with the error pending.
    if (kind >= 0 && kind < 3 && (mask & (1 << kind))) out.push_back(i);
  }
  return out;
}

vstring Dataset::TableNames(const std::vector<int>& list, const std::vector<uint8_t>* flags) {
  vstring out;
  for (size_t i = 0; i < list.size() && !ErrorCode(); ++i) {
    // The flags run parallel to list, not to table indices: list 2, 5 with flags 0, 1 gives the
    // name of table 5. Entries past the end of flags count as unset.
    if (flags && (i >= flags->size() || !(*flags)[i])) continue;
    vstring name;
    if (!TableInfo(list[i], &name, nullptr, nullptr)) break;
    out += name;
    out += " ";
  }
  return out;
}

vstring Dataset::QuoteIdentifier(const vstring& name) {
  std::string buffer(static_cast<size_t>(name.len()) + 100, '\0');
  if (!ds_check(tbio::DsMakeQuotedIdentifier(Handle(), buffer.data(), static_cast<int>(buffer.size()), name.optr())))
    return vstring();
  return vstring(buffer.c_str());
}

Datatable::Datatable(Dataset& owner, const vstring& name, int openKind)
    : owner_(owner),
      name_(name),
      openKind_(static_cast<uint32_t>(openKind)),
      numericFormat_(fresh_value_spec(kElemDouble, -1)),
      textFormat_(fresh_value_spec(kElemText, 128)),
      dateFormat_(fresh_value_spec(kElemDate, -1)) {}

// Dropping the owner's current pointer keeps the dataset from pointing at a destroyed table.
Datatable::~Datatable() {
  if (open_) {
    tbio::DsCloseTable(owner_.Handle());
    open_ = 0;
  }
  if (owner_.CurrentTable() == this) owner_.SetCurrentTable(nullptr);
}

// Leaves open_ alone; OpenAsCurrent sets it, and Close and the destructor call the library only
// when it is set.
bool Datatable::Open() {
  if (ErrorCode()) return false;
  show_status_message("Opening table...");
  ds_check(tbio::DsOpenTable(owner_.Handle(), name_.optr(), static_cast<int>(openKind_), 0));
  abort_becomes_cancel();
  show_status_message(vstring());
  return ErrorCode() == 0;
}

bool Datatable::OpenAsCurrent() {
  if (!Open()) return false;
  open_ = 1;
  owner_.SetCurrentTable(this);
  return true;
}

// Calling it twice is harmless, as open_ guards the library call. The cached row and column counts
// are kept.
void Datatable::Close() {
  if (open_) tbio::DsCloseTable(owner_.Handle());
  open_ = 0;
  if (owner_.CurrentTable() == this) owner_.SetCurrentTable(nullptr);
}

bool Datatable::ReadOpenInformation() {
  if (ErrorCode()) return false;
  char buffer[2048] = {0};
  int time = -1;
  if (!ds_check(tbio::DsGetOpenTableInfo(owner_.Handle(), buffer, sizeof buffer, &time))) return false;
  buffer[sizeof buffer - 1] = '\0';
  openInfo_ = vstring(buffer);
  modificationTime_ = time;
  return true;
}

int Datatable::ColumnCount() {
  if (ErrorCode()) return -1;
  // -1 marks a count not yet asked for. A failure leaves it, so the next call asks again, while a
  // count of 0 is cached.
  if (columnCount_ == -1) {
    int n = 0;
    if (!ds_check(tbio::DsGetVarCount(owner_.Handle(), &n))) return -1;
    if (n < 0) {
      SetError(kErrInternal);
      return -1;
    }
    columnCount_ = n;
  }
  return columnCount_;
}

int Datatable::RowCount() {
  if (ErrorCode()) return -1;
  // A count preset through SetRowCount is returned without asking the library.
  if (rowCount_ == -1) {
    int n = 0;
    if (!ds_check(tbio::DsGetRowCount(owner_.Handle(), &n))) return -1;
    rowCount_ = n;
  }
  return rowCount_;
}

// Use the column getters only after true: a failure part way can leave the new format beside the
// previous column's name, or a partial attribute list.
bool Datatable::ReadColumn(int i) {
  if (ErrorCode()) return false;
  char name[300] = {0}, label[256] = {0}, map[64] = {0};
  colFormat_ = fresh_value_spec(0, -1);
  if (!ds_check(tbio::DsGetVar(owner_.Handle(), i, name, sizeof name, label, sizeof label, map, sizeof map,
                               &colFormat_)))
    return false;
  name[sizeof name - 1] = label[sizeof label - 1] = map[sizeof map - 1] = '\0';
  colName_ = vstring(name);
  colLabel_ = vstring(label);
  colMap_ = vstring(map);
  attrNames_.clear();
  attrValues_.clear();
  int rows = 0;
  if (!ds_check(tbio::DsGetColHeadRowCount(owner_.Handle(), &rows))) return false;
  for (int r = 0; r < rows; ++r) {
    char attrName[256] = {0}, attrValue[1000] = {0};
    if (!ds_check(tbio::DsGetVarAtt(owner_.Handle(), i, r, attrName, sizeof attrName, attrValue, sizeof attrValue)))
      return false;
    attrName[sizeof attrName - 1] = attrValue[sizeof attrValue - 1] = '\0';
    const std::string n = lower_ascii(attrName);
    // The comparison ignores ASCII case, and unnamed attributes are dropped too. Positions in the
    // two parallel vectors are therefore not heading rows: rows "Name", "units" give one attribute
    // at position 0.
    if (n.empty() || n == "name" || n == "description") continue;
    attrNames_.emplace_back(attrName);
    attrValues_.emplace_back(attrValue);
  }
  return true;
}

// Describes the column last read by ReadColumn. The decoder's status is not checked, so no error
// becomes pending; the starting values stand where the decoder writes nothing.
int Datatable::ColumnCategory(int* width) const {
  int category = kColumnUnsupported, w = -1;
  tbio::DsDecodeVarFormat(&category, &w, &colFormat_);
  if (width) *width = w;
  return category;
}
