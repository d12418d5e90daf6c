/*
 * Gives the dataset library's global functions a second name inside tbio and turns their failures
 * into the program's pending error. The wrappers pass their arguments on in the same order and
 * return the library's result unchanged, without looking at it. Checking is left to the caller,
 * who hands the status to ds_check; that in turn fetches the message through ds_error_message.
 * Calls such as closing a dataset, where a failure should raise nothing, can skip ds_check.
 */
#include "data/datasets/dataset_library.h"

#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace tbio {

// The leading :: is essential here and in the wrappers below: without it the name would resolve to
// the tbio function itself, which would then call itself without end.
void DsInitialize() { ::DsInitialize(); }
void DsSetOptionCallback(ds_option_callback callback) { ::DsSetOptionCallback(callback); }
void DsSetStatusMessageHandler(ds_message_handler handler) { ::DsSetStatusMessageHandler(handler); }
void DsSetWarningMessageHandler(ds_message_handler handler) { ::DsSetWarningMessageHandler(handler); }
// Tells errors apart after a failure; Dataset::Open and Datatable::Open use it to recognise an
// abort.
int DsGetErrno() { return ::DsGetErrno(); }
void DsGetErrMsg(char* buffer, int size, int* length) { ::DsGetErrMsg(buffer, size, length); }
void DsClearError() { ::DsClearError(); }
int DsGetFormatCount() { return ::DsGetFormatCount(); }
const ds_format_record* DsGetFormatTableEntry(int index) { return ::DsGetFormatTableEntry(index); }
const ds_format_record* DsGetFormatAttr(int code) { return ::DsGetFormatAttr(code); }
int DsFormatFromFilename(int* code, const char* name) { return ::DsFormatFromFilename(code, name); }
int DsDecodeVarFormat(int* category, int* width, const value_spec* spec) {
  return ::DsDecodeVarFormat(category, width, spec);
}
int DsSelectNumberFormat(DsHandle handle, int flag, int minimum, int maximum, int decimals, value_spec* spec) {
  return ::DsSelectNumberFormat(handle, flag, minimum, maximum, decimals, spec);
}
int DsAnalyzeDouble(int* special, int* minimum, int* maximum, int* scale, double value) {
  return ::DsAnalyzeDouble(special, minimum, maximum, scale, value);
}
// Takes the address of the handle, as opening has to fill it in. Many neighbouring parameters
// share a type, so two swapped arguments would still compile; keep the order equal in the
// declaration, the wrapper and the calls.
int DsOpenDataset(DsHandle* handle, int format, const char* name, int openMode, int writeFlag, const char* server,
                  const char* userName, const char* password, int connectTimeout, int timeout, void* window,
                  int passThrough, int updateMode, int legacy, int cellFormatMode) {
  return ::DsOpenDataset(handle, format, name, openMode, writeFlag, server, userName, password, connectTimeout,
                         timeout, window, passThrough, updateMode, legacy, cellFormatMode);
}
// Receives the handle by value and so cannot clear the caller's copy; the Dataset destructor does
// that itself.
int DsCloseDataset(DsHandle handle) { return ::DsCloseDataset(handle); }
int DsDeleteDataset(int format, const char* name, const char* server, const char* userName, const char* password) {
  return ::DsDeleteDataset(format, name, server, userName, password);
}
int DsGetDatasetFormat(DsHandle handle, int* format) { return ::DsGetDatasetFormat(handle, format); }
int DsGetTableCount(DsHandle handle, int* count) { return ::DsGetTableCount(handle, count); }
// The index comes last here, whereas DsGetVar and DsGetVarAtt take theirs right after the handle.
int DsGetTableInfo(DsHandle handle, char* name, int nameSize, char* description, int descriptionSize, int* kind,
                   int index) {
  return ::DsGetTableInfo(handle, name, nameSize, description, descriptionSize, kind, index);
}
int DsGetDefaultTable(DsHandle handle, int* index) { return ::DsGetDefaultTable(handle, index); }
// Dataset::Open compares this status with 0 directly instead of using ds_check, since a missing
// connect string must not stop the opening.
int DsGetOdbcConnectString(DsHandle handle, char* buffer, int size) {
  return ::DsGetOdbcConnectString(handle, buffer, size);
}
int DsMakeQuotedIdentifier(DsHandle handle, char* buffer, int size, const char* name) {
  return ::DsMakeQuotedIdentifier(handle, buffer, size, name);
}
int DsFetchUrl2(const char* fileName, const char* url, int useCache, int flag) {
  return ::DsFetchUrl2(fileName, url, useCache, flag);
}
int DsOpenTable(DsHandle handle, const char* table, int openKind, int option) {
  return ::DsOpenTable(handle, table, openKind, option);
}
// No table is named: the dataset handle alone identifies what to close, which is why Datatable
// guards the call with its own open_ mark.
int DsCloseTable(DsHandle handle) { return ::DsCloseTable(handle); }
int DsDeleteTable(DsHandle handle, const char* table, int kind) { return ::DsDeleteTable(handle, table, kind); }
int DsGetOpenTableInfo(DsHandle handle, char* buffer, int size, int* modificationTime) {
  return ::DsGetOpenTableInfo(handle, buffer, size, modificationTime);
}
int DsBuildSqlQuery(DsHandle handle, char* buffer, int size) { return ::DsBuildSqlQuery(handle, buffer, size); }
int DsGetRowCount(DsHandle handle, int* count) { return ::DsGetRowCount(handle, count); }
// The count bounds the row argument of DsGetVarAtt: with a count of 3, ReadColumn asks for rows 0
// to 2.
int DsGetColHeadRowCount(DsHandle handle, int* count) { return ::DsGetColHeadRowCount(handle, count); }
int DsSetColHeadRowCount(DsHandle handle, int count) { return ::DsSetColHeadRowCount(handle, count); }
int DsSetColWidth(DsHandle handle, int column, double width) { return ::DsSetColWidth(handle, column, width); }
int DsCommitHeader(DsHandle handle) { return ::DsCommitHeader(handle); }
int DsGetVarCount(DsHandle handle, int* count) { return ::DsGetVarCount(handle, count); }
int DsSetVarCount(DsHandle handle, int count) { return ::DsSetVarCount(handle, count); }
// Each text buffer travels with its own size. ReadColumn also writes a zero into the last byte of
// each, so the texts end there at the latest.
int DsGetVar(DsHandle handle, int index, char* name, int nameSize, char* label, int labelSize, char* valueMap,
             int valueMapSize, value_spec* spec) {
  return ::DsGetVar(handle, index, name, nameSize, label, labelSize, valueMap, valueMapSize, spec);
}
int DsSetVar(DsHandle handle, int index, const char* name, const char* label, const char* valueMap,
             const value_spec* spec) {
  return ::DsSetVar(handle, index, name, label, valueMap, spec);
}
int DsGetVarAtt(DsHandle handle, int var, int row, char* name, int nameSize, char* value, int valueSize) {
  return ::DsGetVarAtt(handle, var, row, name, nameSize, value, valueSize);
}
int DsSetVarAtt(DsHandle handle, int var, int row, const char* name, const char* value) {
  return ::DsSetVarAtt(handle, var, row, name, value);
}
int DsGetVarSortOrder(DsHandle handle, int* order, int count, int key, int descending) {
  return ::DsGetVarSortOrder(handle, order, count, key, descending);
}
int DsReadRow(DsHandle handle, int* more) { return ::DsReadRow(handle, more); }
int DsWriteRow(DsHandle handle, double rowHeight) { return ::DsWriteRow(handle, rowHeight); }
// The outcome for the element arrives through result, apart from the returned status; kElemTextCut
// is a value of result.
int DsReadElem(DsHandle handle, int* result, int column, const value_spec* spec, void* buffer, int* state) {
  return ::DsReadElem(handle, result, column, spec, buffer, state);
}
int DsWriteElem(DsHandle handle, int* result, int column, const value_spec* spec, const void* value, int state) {
  return ::DsWriteElem(handle, result, column, spec, value, state);
}

}  // namespace tbio

vstring ds_error_message() {
  char buffer[1000] = {0};
  int length = 0;
  tbio::DsGetErrMsg(buffer, sizeof buffer, &length);
  buffer[sizeof buffer - 1] = '\0';
  std::string text(buffer);
  // The cast matters because toupper is undefined for negative char values other than EOF, which
  // bytes above 127 can be. "file not found" becomes "File not found"; an empty message is left as
  // it is.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return vstring(text);
}

// Turns the library's convention round: status 0 gives 1, and any other status, positive or
// negative, gives 0, so callers test with !ds_check. Call it before the next library call, since
// the message is fetched here and not carried by the status. It does not call DsClearError, and
// abort_becomes_cancel relies on still reading the error number afterwards.
int ds_check(int status) {
  if (status == 0) return 1;
  SetErrorText(kErrLibraryMessage, ds_error_message(), vstring());
  return 0;
}
