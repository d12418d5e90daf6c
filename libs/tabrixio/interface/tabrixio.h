/*
 * Gives C and C++ callers one way to read and write tables of many formats through an opaque
 * handle. To read, open a dataset and a table, call DsReadRow until more is 0, fetch cells with
 * DsReadElem, and close the dataset. To write, set the variable count, describe each variable,
 * then for each row fill the cells with DsWriteElem and finish with DsWriteRow. Each handle has
 * one current row that the element calls work on. The format lookups and DsDecodeVarFormat need no
 * handle.
 */
#pragma once
/* C interface of the dataset library. Every export that takes a dataset handle returns 0 on
   success and 1 on failure; after a failure DsGetErrno and DsGetErrMsg give the error. Text results
   are copied into caller buffers: at most `size` bytes, a NUL only when room is left, the full
   length through the optional length pointer. One thread at a time. */

#if defined(TABRIXIO_BUILDING)
#define TABRIXIO_API __attribute__((visibility("default")))
#else
#define TABRIXIO_API
#endif

#include "libs/tabrixio/framework/format_record.h"

#ifdef __cplusplus
#include "libs/common/values/ds_var_type.h"
typedef tabrix::common::ds_var_type value_spec;
extern "C" {
#else
/* Only an incomplete type in C: such callers can pass pointers to a value_spec but cannot declare
   one or reach its fields. */
typedef struct value_spec value_spec;
#endif

/* The struct is only named here. It gives handles a pointer type of their own, so the compiler
   rejects other object pointers passed by mistake. */
typedef struct ds_dataset* DsHandle;
typedef int (*ds_option_callback)(void* buffer, int size, const char* key);
typedef int (*ds_message_handler)(const char* text);

TABRIXIO_API void DsInitialize(void);
TABRIXIO_API void DsCleanup(void);
TABRIXIO_API int DsDllVersion(void);
TABRIXIO_API void DsCallTraceOn(void);
TABRIXIO_API void DsCallTraceOff(void);
TABRIXIO_API void DsSetOptionCallback(ds_option_callback callback);
TABRIXIO_API void DsSetStatusMessageHandler(ds_message_handler handler);
TABRIXIO_API void DsSetWarningMessageHandler(ds_message_handler handler);
TABRIXIO_API int DsGetErrno(void);
/* A length greater than size means that the message was cut. */
TABRIXIO_API void DsGetErrMsg(char* buffer, int size, int* length);
TABRIXIO_API void DsClearError(void);

TABRIXIO_API int DsGetFormatCount(void);
TABRIXIO_API const ds_format_record* DsGetFormatTableEntry(int index);
TABRIXIO_API const ds_format_record* DsGetFormatAttr(int code);
TABRIXIO_API int DsFormatFromFilename(int* code, const char* name);
/* A handle stored by a successful call belongs to the caller, who must pass it to DsCloseDataset
   once. */
TABRIXIO_API int DsOpenDataset(DsHandle* handle, int code, const char* name, int disposition, int mode,
                               const char* text1, const char* text2, const char* text3, int int9,
                               int int10, void* window, int flag12, int int13, int flag14, int int15);
TABRIXIO_API int DsCloseDataset(DsHandle handle);
TABRIXIO_API int DsDeleteDataset(int code, const char* name, const char* text1, const char* text2,
                                 const char* text3);
TABRIXIO_API int DsListDatasets(int code, const char* text1, const char* text2, const char* text3,
                                char* buffer1, int size1, char* buffer2, int size2);
TABRIXIO_API int DsFetchUrl(const char* file_name, const char* url);
TABRIXIO_API int DsFetchUrl2(const char* file_name, const char* url, int use_cache, int flag);

TABRIXIO_API int DsGetDatasetFormat(DsHandle handle, int* code);
TABRIXIO_API int DsGetTableCount(DsHandle handle, int* count);
TABRIXIO_API int DsGetDefaultTable(DsHandle handle, int* index);
TABRIXIO_API int DsGetTableInfo(DsHandle handle, char* name, int name_size, char* description,
                                int description_size, int* kind, int index);
TABRIXIO_API int DsOpenTable(DsHandle handle, const char* table, int mode, int option);
TABRIXIO_API int DsCloseTable(DsHandle handle);
TABRIXIO_API int DsDeleteTable(DsHandle handle, const char* table, int unused);
TABRIXIO_API int DsGetOpenTableInfo(DsHandle handle, char* buffer, int size, int* value);
TABRIXIO_API int DsSetOpenTableInfo(DsHandle handle, const char* text, int value);
TABRIXIO_API int DsGetVarCount(DsHandle handle, int* count);
TABRIXIO_API int DsGetVar(DsHandle handle, int index, char* name, int name_size, char* label,
                          int label_size, char* value_map, int value_map_size, value_spec* spec);
TABRIXIO_API int DsGetVarAtt(DsHandle handle, int var, int att, char* name, int name_size, char* value,
                             int value_size);
/* order needs room for as many entries as DsGetVarCount reports, and count must be that same
   number. */
TABRIXIO_API int DsGetVarSortOrder(DsHandle handle, int* order, int count, int kind, int descending);
TABRIXIO_API int DsGetColHeadRowCount(DsHandle handle, int* count);
TABRIXIO_API int DsSetColHeadRowCount(DsHandle handle, int count);
TABRIXIO_API int DsGetRowCount(DsHandle handle, int* count);
TABRIXIO_API int DsReadRow(DsHandle handle, int* more);
/* Columns count from 0. The return value and result report different things, so check both. */
TABRIXIO_API int DsReadElem(DsHandle handle, int* result, int column, const value_spec* spec,
                            void* buffer, int* state);
TABRIXIO_API int DsSetVarCount(DsHandle handle, int count);
TABRIXIO_API int DsSetVar(DsHandle handle, int index, const char* name, const char* label,
                          const char* value_map, const value_spec* spec);
/* att must lie below the column head row count, so set that with DsSetColHeadRowCount first. */
TABRIXIO_API int DsSetVarAtt(DsHandle handle, int var, int att, const char* name, const char* value);
TABRIXIO_API int DsCommitHeader(DsHandle handle);
/* For texts, a positive width in spec limits how many bytes of value are read; with a width of 0
   the value must end with a NUL. */
TABRIXIO_API int DsWriteElem(DsHandle handle, int* result, int column, const value_spec* spec,
                             const void* value, int state);
TABRIXIO_API int DsWriteRow(DsHandle handle, double row_height);
TABRIXIO_API int DsSetColWidth(DsHandle handle, int column, double width);
TABRIXIO_API int DsSelectNumberFormat(DsHandle handle, int flag, int minimum, int maximum, int decimals,
                                      value_spec* spec);
/* No length is returned here, and a text that fills the buffer has no NUL. A caller can zero the
   buffer and pass a size one less than its real one to be sure of a terminator. */
TABRIXIO_API int DsMakeQuotedIdentifier(DsHandle handle, char* buffer, int size, const char* name);
TABRIXIO_API int DsBuildSqlQuery(DsHandle handle, char* buffer, int size);
TABRIXIO_API int DsGetOdbcConnectString(DsHandle handle, char* buffer, int size);

TABRIXIO_API int DsDecodeVarFormat(int* type_class, int* width, const value_spec* spec);
/* Set special before the call, since it is read as well as written. */
TABRIXIO_API int DsAnalyzeDouble(int* special, int* minimum, int* maximum, int* scale, double value);

#ifdef __cplusplus
}
#endif
