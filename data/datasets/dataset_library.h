#pragma once
// The program's one road into the dataset library: a forwarding function for each export the
// program uses (same parameters, same result, nothing added), the status check that turns a
// library failure into the pending error, and the scope that marks work running through the
// library. The rest of the program calls tbio::, never the exports themselves.
#include "libs/tabrixio/interface/tabrixio.h"
#include "platform/tabrixcommon/vstring.h"

inline constexpr int kDsLibAborted = 902;            // "operation aborted by user"
inline constexpr int kDsLibFileExists = 106;         // "file '%' already exists"
inline constexpr int kDsLibTableExists = 1903;       // "table '%' already exists"

namespace tbio {

// Library life and host hooks.
void DsInitialize();
void DsSetOptionCallback(ds_option_callback callback);
void DsSetStatusMessageHandler(ds_message_handler handler);
void DsSetWarningMessageHandler(ds_message_handler handler);
// Errors.
int DsGetErrno();
void DsGetErrMsg(char* buffer, int size, int* length);
void DsClearError();
// Formats.
int DsGetFormatCount();
const ds_format_record* DsGetFormatTableEntry(int index);
const ds_format_record* DsGetFormatAttr(int code);
int DsFormatFromFilename(int* code, const char* name);
int DsDecodeVarFormat(int* category, int* width, const value_spec* spec);
int DsSelectNumberFormat(DsHandle handle, int flag, int minimum, int maximum, int decimals, value_spec* spec);
int DsAnalyzeDouble(int* special, int* minimum, int* maximum, int* scale, double value);
// Datasets.
int DsOpenDataset(DsHandle* handle, int format, const char* name, int openMode, int writeFlag, const char* server,
                  const char* userName, const char* password, int connectTimeout, int timeout, void* window,
                  int passThrough, int updateMode, int legacy, int cellFormatMode);
int DsCloseDataset(DsHandle handle);
int DsDeleteDataset(int format, const char* name, const char* server, const char* userName, const char* password);
int DsGetDatasetFormat(DsHandle handle, int* format);
int DsGetTableCount(DsHandle handle, int* count);
int DsGetTableInfo(DsHandle handle, char* name, int nameSize, char* description, int descriptionSize, int* kind,
                   int index);
int DsGetDefaultTable(DsHandle handle, int* index);
int DsGetOdbcConnectString(DsHandle handle, char* buffer, int size);
int DsMakeQuotedIdentifier(DsHandle handle, char* buffer, int size, const char* name);
int DsFetchUrl2(const char* fileName, const char* url, int useCache, int flag);
// Tables.
int DsOpenTable(DsHandle handle, const char* table, int openKind, int option);
int DsCloseTable(DsHandle handle);
int DsDeleteTable(DsHandle handle, const char* table, int kind);
int DsGetOpenTableInfo(DsHandle handle, char* buffer, int size, int* modificationTime);
int DsBuildSqlQuery(DsHandle handle, char* buffer, int size);
int DsGetRowCount(DsHandle handle, int* count);
int DsGetColHeadRowCount(DsHandle handle, int* count);
int DsSetColHeadRowCount(DsHandle handle, int count);
int DsSetColWidth(DsHandle handle, int column, double width);
int DsCommitHeader(DsHandle handle);
// Variables.
int DsGetVarCount(DsHandle handle, int* count);
int DsSetVarCount(DsHandle handle, int count);
int DsGetVar(DsHandle handle, int index, char* name, int nameSize, char* label, int labelSize, char* valueMap,
             int valueMapSize, value_spec* spec);
int DsSetVar(DsHandle handle, int index, const char* name, const char* label, const char* valueMap,
             const value_spec* spec);
int DsGetVarAtt(DsHandle handle, int var, int row, char* name, int nameSize, char* value, int valueSize);
int DsSetVarAtt(DsHandle handle, int var, int row, const char* name, const char* value);
int DsGetVarSortOrder(DsHandle handle, int* order, int count, int key, int descending);
// Rows and elements.
int DsReadRow(DsHandle handle, int* more);
int DsWriteRow(DsHandle handle, double rowHeight);
int DsReadElem(DsHandle handle, int* result, int column, const value_spec* spec, void* buffer, int* state);
int DsWriteElem(DsHandle handle, int* result, int column, const value_spec* spec, const void* value, int state);

}  // namespace tbio

// 1 for status 0. Any other status raises error 1708 with the library's message (at most 999
// characters, first letter upper-cased) and gives 0.
int ds_check(int status);
// The library's last message as ds_check shows it.
vstring ds_error_message();

// Marks a stretch of work that runs through the dataset library, from its start to every way
// out of it. It takes no lock: the library is called from one thread at a time.
class DsetEntryLock {
public:
  explicit DsetEntryLock(int flag) {}
  virtual ~DsetEntryLock() = default;
  DsetEntryLock(const DsetEntryLock&) = delete;
  DsetEntryLock& operator=(const DsetEntryLock&) = delete;
};
