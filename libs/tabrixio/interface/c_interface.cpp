// The exported Ds functions: each checks its handle, forwards to the dataset or the format
// table, and turns a db_exception into the library's error number and message.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "libs/common/errors/debug_log.h"
#include "libs/common/errors/library_state.h"
#include "libs/common/values/decimal_scaling.h"
#include "libs/common/values/ds_var_convert.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/framework/var_sort_order.h"
#include "libs/tabrixio/framework/vovur_file.h"
#include "libs/tabrixio/odbc/odbc_set.h"
#include "libs/tabrixio/spreadsheet/xl_set.h"
#include "libs/tabrixio/interface/tabrixio.h"
#include "libs/tabrixio/text/formatted_file.h"
#include "libs/tabrixio/text/gauss_dataset.h"
#include "libs/tabrixio/text/html_file.h"
#include "libs/tabrixio/stats/stat_formats.h"

using tabrix::common::db_trace;
using namespace tabrix::io;

namespace {

// The formats register their constructors when the library is loaded.
const bool formats_registered = (register_text_formats(), register_gauss_format(), register_html_format(),
                                 register_vovur_format(), register_statistics_formats(),
                                 register_spreadsheet_formats(), register_odbc_formats(), true);

// Raises 701 for a null handle, so call it inside a try block or guarded. Any other value is cast
// without a check: it must come from DsOpenDataset and must not have been closed.
Dataset* dataset_of(DsHandle h) {
  if (!h) raise(701);
  return reinterpret_cast<Dataset*>(h);
}

// The length is stored before the buffer is looked at, so a null buffer can be used to ask for the
// size alone. With the text "abc", a size of 3 fills the buffer without a NUL, a size of 4 adds
// one, and a size of 2 yields "ab" while the length still says 3.
void copy_out(const std::string& text, char* buffer, int size, int* length) {
  if (length) *length = static_cast<int>(text.size());
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size));
  std::memcpy(buffer, text.data(), n);
  if (n < static_cast<size_t>(size)) buffer[n] = '\0';
}

std::string text_or_empty(const char* s) { return s ? std::string(s) : std::string(); }

// Runs the body and returns 0 if it ends normally, even through an early return; a db_exception
// becomes the value of record_error. A body therefore signals failure by raising, and anything it
// stored in caller memory before that stays there.
template <typename Body>
int guarded(Body&& body) {
  try {
    body();
    return 0;
  } catch (const tabrix::common::db_exception& e) {
    return record_error(e);
  }
}

// Finds a cell of the current row; columns count from 0, and one outside the row raises 1905. The
// negative test comes before the cast to size_t, which would turn -1 into a huge index. The
// reference points into the dataset's own row, not to a copy.
ds_cell& cell_of(Dataset* d, int column) {
  auto& cells = d->row_cells();
  if (column < 0 || column >= static_cast<int>(cells.size())) raise(1905);
  return *cells[static_cast<size_t>(column)];
}

}  // namespace

extern "C" {

// Only traces. The formats are registered by the static initializer above, so opening a dataset
// does not depend on this call.
void DsInitialize(void) { db_trace("ok\n"); }
void DsCleanup(void) { db_trace("ok\n"); }
int DsDllVersion(void) { return 100; }
void DsCallTraceOn(void) {}
void DsCallTraceOff(void) {}

// A null handler keeps the library's default (print the text, never abort).
void DsSetOptionCallback(ds_option_callback callback) { tabrix::common::this_library().option_callback = callback; }
void DsSetStatusMessageHandler(ds_message_handler handler) { tabrix::common::this_library().status_handler = handler; }
void DsSetWarningMessageHandler(ds_message_handler handler) { tabrix::common::this_library().warning_handler = handler; }

int DsGetErrno(void) { return error_number(); }
void DsGetErrMsg(char* buffer, int size, int* length) { copy_out(error_message(), buffer, size, length); }
void DsClearError(void) { clear_error(); }

int DsGetFormatCount(void) { return format_count(); }
const ds_format_record* DsGetFormatTableEntry(int index) { return format_by_index(index); }
const ds_format_record* DsGetFormatAttr(int code) { return format_by_code(code); }

// Returns 1 when the format was identified and 0 when not, the opposite sense to the exports that
// take a handle. The code is stored in both cases and stays 113 unless identify_format changes it.
int DsFormatFromFilename(int* code, const char* name) {
  int32_t c = 113;
  const bool found = identify_format(text_or_empty(name), &c);
  if (code) *code = c;
  return found ? 1 : 0;
}

int DsOpenDataset(DsHandle* handle, int code, const char* name, int disposition, int mode, const char* text1,
                  const char* text2, const char* text3, int int9, int int10, void* window, int flag12, int int13,
                  int flag14, int int15) {
  // The third text is a password for the database formats: it never reaches the trace.
  db_trace("OpenDataset(%i, '%s', %i, '%s', '%s', '%s', '%s', %i, %i, %i, %i, %i)...", code, name, disposition,
           mode ? "rw" : "r", text1, text2, text3 && *text3 ? "***" : text3, int9, int10, flag12, int13, flag14);
  // Cleared before the attempt, so a failed open leaves a null handle and not an old value.
  if (handle) *handle = nullptr;
  return guarded([&] {
    open_request r;
    r.code = code;
    r.name = text_or_empty(name);
    r.disposition = disposition;
    r.mode = mode;
    r.text1 = text_or_empty(text1);
    r.text2 = text_or_empty(text2);
    r.text3 = text_or_empty(text3);
    r.int9 = int9;
    r.int10 = int10;
    r.window = window;
    r.flag12 = flag12;
    r.int13 = int13;
    r.flag14 = flag14;
    r.int15 = int15;
    std::unique_ptr<Dataset> d = dataset_open(std::move(r));
    // release() passes ownership to the caller, and DsCloseDataset later deletes the object.
    if (handle) *handle = reinterpret_cast<DsHandle>(d.release());
    db_trace("ok.\n");
  });
}

// Deletes the object that DsOpenDataset handed out, so the handle must not be used again. It does
// not go through dataset_of: deleting null does nothing, hence a null handle succeeds here where
// other calls report 701.
int DsCloseDataset(DsHandle handle) {
  return guarded([&] {
    delete reinterpret_cast<Dataset*>(handle);
    db_trace("ok.\n\n");
  });
}

int DsDeleteDataset(int code, const char* name, const char*, const char*, const char*) {
  return guarded([&] { delete_dataset(code, text_or_empty(name)); });
}

int DsListDatasets(int code, const char* second, const char* user_id, const char* password, char* buffer1, int size1, char* buffer2,
                   int size2) {
  return guarded([&] {
    copy_out(list_odbc_datasets(code, text_or_empty(second), text_or_empty(user_id), text_or_empty(password)),
             buffer1, size1, nullptr);
    // The second buffer gets an empty text, which means a single NUL at its start when size2 is
    // positive.
    copy_out(std::string(), buffer2, size2, nullptr);
  });
}

int DsFetchUrl2(const char*, const char* url, int, int) {
  return guarded([&] { raise(1920, "downloading '" + text_or_empty(url) + "'"); });
}
int DsFetchUrl(const char* file_name, const char* url) { return DsFetchUrl2(file_name, url, 1, 0); }

int DsGetDatasetFormat(DsHandle h, int* code) {
  return guarded([&] { *code = dataset_of(h)->get_format(); });
}

int DsGetTableCount(DsHandle h, int* count) {
  return guarded([&] {
    *count = dataset_of(h)->get_table_count();
    db_trace("ok. %i table(s) found\n", *count);
  });
}

int DsGetDefaultTable(DsHandle h, int* index) {
  return guarded([&] { *index = dataset_of(h)->get_default_table(); });
}

int DsGetTableInfo(DsHandle h, char* name, int name_size, char* description, int description_size, int* kind,
                   int index) {
  // The results are gathered in locals first, so if get_table_info raises, the caller's buffers
  // and kind are untouched.
  return guarded([&] {
    std::string n, d;
    int32_t k = 0;
    dataset_of(h)->get_table_info(n, d, &k, index);
    copy_out(n, name, name_size, nullptr);
    copy_out(d, description, description_size, nullptr);
    if (kind) *kind = k;
  });
}

int DsOpenTable(DsHandle h, const char* table, int mode, int option) {
  return guarded([&] { dataset_of(h)->open_table(text_or_empty(table), mode, option); });
}
int DsCloseTable(DsHandle h) {
  return guarded([&] { dataset_of(h)->close_table(); });
}
// The last argument is ignored; delete_table is called with 1 whatever the caller passes.
int DsDeleteTable(DsHandle h, const char* table, int) {
  return guarded([&] { dataset_of(h)->delete_table(text_or_empty(table), 1); });
}

int DsGetOpenTableInfo(DsHandle h, char* buffer, int size, int* value) {
  return guarded([&] {
    std::string text;
    // The caller receives -1 when the dataset does not set a value.
    int32_t v = -1;
    dataset_of(h)->get_open_table_info(text, &v);
    copy_out(text, buffer, size, nullptr);
    if (value) *value = v;
  });
}

int DsSetOpenTableInfo(DsHandle h, const char* text, int value) {
  return guarded([&] { dataset_of(h)->set_open_table_info(text_or_empty(text), value); });
}

int DsGetVarCount(DsHandle h, int* count) {
  return guarded([&] { *count = dataset_of(h)->get_var_count(); });
}

int DsGetVar(DsHandle h, int index, char* name, int name_size, char* label, int label_size, char* value_map,
             int value_map_size, value_spec* spec) {
  return guarded([&] {
    ds_variable v;
    dataset_of(h)->get_var(v, index);
    copy_out(v.name, name, name_size, nullptr);
    copy_out(v.label, label, label_size, nullptr);
    copy_out(v.value_map, value_map, value_map_size, nullptr);
    if (spec) *spec = v.spec;
  });
}

int DsGetVarAtt(DsHandle h, int var, int att, char* name, int name_size, char* value, int value_size) {
  // Both results are emptied before any check. An att out of range or an attribute without a name
  // still returns 0, and the caller recognises it by the empty name.
  if (name && name_size > 0) name[0] = '\0';
  if (value && value_size > 0) value[0] = '\0';
  return guarded([&] {
    Dataset* d = dataset_of(h);
    if (att < 0 || att >= d->get_col_head_row_count()) return;
    const std::string att_name = d->get_var_att(att);
    if (att_name.empty()) return;
    copy_out(att_name, name, name_size, nullptr);
    ds_variable v;
    d->get_var(v, var);
    // A variable may hold fewer values than there are attributes; the name is then returned with
    // an empty value.
    if (att < static_cast<int>(v.att_values.size())) copy_out(v.att_values[static_cast<size_t>(att)], value, value_size, nullptr);
  });
}

int DsGetVarSortOrder(DsHandle h, int* order, int count, int kind, int descending) {
  return guarded([&] {
    Dataset* d = dataset_of(h);
    const int n = d->get_var_count();
    // The last loop writes n entries into the caller's array, so a differing count is refused
    // before anything is stored.
    if (count != n) raise(1925, "sort order count differs from the variable count");
    std::vector<ds_variable> vars(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) d->get_var(vars[static_cast<size_t>(i)], i);
    const std::vector<int32_t> idx = var_sort_order(vars, kind, descending != 0);
    for (int i = 0; i < n; ++i) order[i] = idx[static_cast<size_t>(i)];
  });
}

int DsGetColHeadRowCount(DsHandle h, int* count) {
  if (count) *count = 0;
  return guarded([&] {
    const int n = dataset_of(h)->get_col_head_row_count();
    if (count) *count = n;
  });
}

int DsSetColHeadRowCount(DsHandle h, int count) {
  return guarded([&] { dataset_of(h)->set_col_head_row_count(count); });
}

int DsGetRowCount(DsHandle h, int* count) {
  return guarded([&] { *count = dataset_of(h)->get_row_count(); });
}

int DsReadRow(DsHandle h, int* more) {
  // Set to 0 first, so a loop that tests only this flag also ends after an error. At the end of
  // the data the call returns 0 with more at 0; after an error it returns nonzero.
  if (more) *more = 0;
  return guarded([&] {
    const bool read = dataset_of(h)->read_row();
    if (more) *more = read ? 1 : 0;
  });
}

// Converts a cell of the current row from its own spec into the caller's, so the buffer must be
// large enough for what spec describes. There are two outcomes to check: the return value tells
// whether an error was raised, for example for a bad column, while result carries the converter's
// own code.
int DsReadElem(DsHandle h, int* result, int column, const value_spec* spec, void* buffer, int* state) {
  return guarded([&] {
    const ds_cell& c = cell_of(dataset_of(h), column);
    // Starts as the cell's state, so the caller still gets that one if the converter leaves it
    // alone.
    int32_t out_state = c.state();
    const int32_t r = tabrix::common::ds_var_convert(c.spec(), c.data(), c.state(), *spec, buffer, &out_state);
    if (result) *result = r;
    if (state) *state = out_state;
  });
}

int DsSetVarCount(DsHandle h, int count) {
  return guarded([&] { dataset_of(h)->set_var_count(count); });
}

int DsSetVar(DsHandle h, int index, const char* name, const char* label, const char* value_map,
             const value_spec* spec) {
  return guarded([&] {
    Dataset* d = dataset_of(h);
    ds_variable v;
    if (spec) v.spec = *spec;
    v.name = text_or_empty(name);
    v.label = text_or_empty(label);
    v.value_map = text_or_empty(value_map);
    // One empty value per column head row, so that values can later be stored by index: 2 head
    // rows give two empty strings. The max keeps a negative count from becoming an enormous
    // size_t.
    v.att_values.assign(static_cast<size_t>(std::max(0, d->get_col_head_row_count())), std::string());
    d->set_var(v, index);
  });
}

// Does not use guarded, because an att out of range must return 1 without raising. No error is
// recorded in that case, so DsGetErrno says nothing new about it.
int DsSetVarAtt(DsHandle h, int var, int att, const char* name, const char* value) {
  try {
    Dataset* d = dataset_of(h);
    const int n = d->get_col_head_row_count();
    if (att < 0 || att >= n) return 1;
    // The name is set by att alone and so is shared by all variables, while the value below
    // belongs to this variable.
    d->set_var_att(att, text_or_empty(name));
    ds_variable& v = d->var_attributes(var);
    // The head row count may have changed since the variable was set. Resizing keeps the values
    // that still fit and fills new places with empty strings.
    if (static_cast<int>(v.att_values.size()) != n) v.att_values.resize(static_cast<size_t>(n));
    v.att_values[static_cast<size_t>(att)] = text_or_empty(value);
    return 0;
  } catch (const tabrix::common::db_exception& e) {
    return record_error(e);
  }
}

int DsCommitHeader(DsHandle h) {
  return guarded([&] { dataset_of(h)->commit_header(); });
}

int DsWriteElem(DsHandle h, int* result, int column, const value_spec* spec, const void* value, int state) {
  return guarded([&] {
    ds_cell& c = cell_of(dataset_of(h), column);
    // Must come before the cell's spec is used below, both for the text test and as the target of
    // the conversion.
    c.take_attributes(*spec);
    int32_t out_state = state;
    // Texts longer than the cell grow it rather than being cut.
    if (storage_type_class(spec->type) == 1 && storage_type_class(c.spec().type) == 1 && state == 0) {
      // With a positive width the scan stops there, so the text needs no NUL within it: width 4 on
      // "abcdef" stores "abcd". Otherwise the text must end with a NUL.
      const size_t n = spec->width > 0 ? strnlen(static_cast<const char*>(value), static_cast<size_t>(spec->width))
                                       : std::strlen(static_cast<const char*>(value));
      c.set_text(std::string_view(static_cast<const char*>(value), n));
      if (result) *result = 0;
      return;
    }
    const int32_t r = tabrix::common::ds_var_convert(*spec, value, state, c.spec(), c.data(), &out_state);
    c.set_state(out_state);
    if (result) *result = r;
    // A cell of type 36 does not show by its own spec which type was written, so the caller's type
    // is kept beside it.
    if (c.spec().type == 36) c.source_spec().type = spec->type;
  });
}

int DsWriteRow(DsHandle h, double row_height) {
  return guarded([&] { dataset_of(h)->write_row(row_height); });
}

int DsSetColWidth(DsHandle h, int column, double width) {
  return guarded([&] { dataset_of(h)->set_col_width(column, width); });
}

int DsSelectNumberFormat(DsHandle h, int flag, int minimum, int maximum, int decimals, value_spec* spec) {
  // spec is passed by reference for the dataset to work on, so it must not be null.
  return guarded([&] { dataset_of(h)->select_number_format(*spec, flag != 0, minimum, maximum, decimals); });
}

int DsMakeQuotedIdentifier(DsHandle h, char* buffer, int size, const char* name) {
  return guarded([&] { copy_out(dataset_of(h)->make_quoted_identifier(text_or_empty(name)), buffer, size, nullptr); });
}

int DsBuildSqlQuery(DsHandle h, char* buffer, int size) {
  return guarded([&] {
    Dataset* d = dataset_of(h);
    // A null buffer is not a request for the length: it runs build_sql_query with 1 in place of 0
    // and drops the text.
    if (buffer) copy_out(d->build_sql_query(0), buffer, size, nullptr);
    else d->build_sql_query(1);
  });
}

int DsGetOdbcConnectString(DsHandle h, char* buffer, int size) {
  return guarded([&] { copy_out(dataset_of(h)->get_odbc_connect_string(), buffer, size, nullptr); });
}

// Needs no handle and returns 0 in every case; a null spec gives 0 for both results.
int DsDecodeVarFormat(int* type_class, int* width, const value_spec* spec) {
  db_trace("DsDecodeType()...");
  if (type_class) *type_class = spec ? storage_type_class(spec->type) : 0;
  if (width) *width = spec ? spec->width : 0;
  return 0;
}

// Returns 1 on success and 0 on failure, the opposite sense to the exports that take a handle. For
// a NaN or an infinity it sets special to 1, returns 1 and leaves minimum, maximum and scale
// unwritten, so test special before using them.
int DsAnalyzeDouble(int* special, int* minimum, int* maximum, int* scale, double value) {
  if (std::isnan(value) || std::isinf(value)) {
    *special = 1;
    return 1;
  }
  // special is also an input: its value on entry is passed to analyze_double, so the caller must
  // set it beforehand.
  bool flag = *special != 0;
  const bool ok = tabrix::common::analyze_double(&flag, minimum, maximum, scale, value, 6.661338147750939e-16);
  *special = flag ? 1 : 0;
  return ok ? 1 : 0;
}

}  // extern "C"
