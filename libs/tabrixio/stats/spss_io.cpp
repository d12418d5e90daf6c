/*
 * Serves integer handles from a process-wide table of sessions; each call looks its session up and
 * then works on that session's dictionary or row buffer. A read session copies the reader's
 * dictionary at opening, and each case read refills the buffer from which single values are
 * fetched. A write session has a fixed order: define variables and attributes, commit the header,
 * set values and commit cases, close. The committed flag parts the two halves, since definitions
 * are refused after it and values before it. Exceptions from opening, reading and writing files
 * become result codes.
 */
#include "libs/tabrixio/stats/spss_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/common/errors/db_exception.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/stats/sav_format.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;

namespace tabrix::io::spssio {
namespace {

// Exactly one of reader and writer is set, and the calls tell the two kinds of session apart by
// which pointer is null. The session owns them, so erasing it from the map also destroys the
// reader or writer.
struct session {
  std::unique_ptr<sav_reader> reader;
  std::unique_ptr<sav_writer> writer;
  sav_dictionary dict;  // the reader's, or the one being defined
  bool committed = false;
  // One case as raw bytes, 8 to a slot, so three slots take 24 bytes. It is empty until a case is
  // read or the header is committed.
  std::vector<uint8_t> slots;
};

// Handles are shared by the whole process; datasets on other threads open and close their own.
std::map<int, std::unique_ptr<session>>& sessions() {
  static std::map<int, std::unique_ptr<session>> s;
  return s;
}
std::mutex& sessions_lock() {
  static std::mutex m;
  return m;
}

// The lock covers only the lookup. The pointer stays good while other handles come and go, because
// each session is its own heap object, but it ends when this handle is removed.
session* find(int handle) {
  std::lock_guard<std::mutex> hold(sessions_lock());
  auto it = sessions().find(handle);
  return it == sessions().end() ? nullptr : it->second.get();
}

int add(std::unique_ptr<session> s) {
  std::lock_guard<std::mutex> hold(sessions_lock());
  // Counts up under the lock and does not reuse a closed number, so a stale handle finds nothing
  // instead of another caller's session.
  static int next = 1;
  const int h = next++;
  sessions()[h] = std::move(s);
  return h;
}

void remove_session(int handle) {
  // Declared before the lock, so it is destroyed after the lock is released; tearing down a reader
  // or writer does not hold up calls on other handles.
  std::unique_ptr<session> gone;
  std::lock_guard<std::mutex> hold(sessions_lock());
  auto it = sessions().find(handle);
  if (it != sessions().end()) gone = std::move(it->second), sessions().erase(it);
}

// Keeps at most size - 1 bytes and adds a NUL, so a size of 9 keeps 8 bytes. The size must be at
// least 1, since 0 would wrap round to a huge count.
void copy_text(char* out, size_t size, const std::string& text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Ignores case and lets the first match win. A null session gives null, so callers can pass the
// result of find() straight in. The pointer leads into dict.vars and ends when that vector grows
// or is replaced, as spssSetVarName and spssCommitHeader do.
sav_variable* variable(session* s, const char* name) {
  if (!s || !name) return nullptr;
  for (auto& v : s->dict.vars)
    if (equal_ignoring_case(v.name, name)) return &v;
  return nullptr;
}

sav_variable* by_handle(session* s, double handle) {
  // The negated test also refuses NaN, for which every ordered comparison is false. The upper
  // bound is checked before the cast, because converting an out-of-range double is undefined. With
  // 3 variables, 0 to 2 pass and 3 does not.
  if (!s || !(handle >= 0) || handle >= static_cast<double>(s->dict.vars.size())) return nullptr;
  return &s->dict.vars[static_cast<size_t>(handle)];
}

char* duplicate(const std::string& s) {
  char* p = new char[s.size() + 1];
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

bool legal_name(const std::string& name) {
  // The cast is needed because the character tests are undefined for negative char values. Lengths
  // are counted in bytes.
  if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_@#$.", c)) return false;
  return true;
}

}  // namespace

int spssHostSysmisVal(double* value) {
  *value = sav_sysmis();
  return kOk;
}

int spssOpenRead(const char* name, int* handle) {
  auto s = std::make_unique<session>();
  try {
    s->reader = std::make_unique<sav_reader>(name);
  } catch (const common::db_exception& e) {
    return e.code() == 104 || e.code() == 101 || e.code() == 102 ? kOpenFailed : kInvalidFile;
  }
  // A copy, so the same getters serve read and write sessions alike.
  s->dict = s->reader->dictionary();
  s->committed = true;
  *handle = add(std::move(s));
  return kOk;
}

int spssOpenWrite(const char* name, int* handle) {
  auto s = std::make_unique<session>();
  try {
    s->writer = std::make_unique<sav_writer>(name, 3);
  } catch (const common::db_exception&) {
    return kOpenFailed;
  }
  s->dict.product = "Tabrix";
  char date[16], clock[16];
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and tm_year from 1900, so March 2024 arrives as 2 and 124 and gives month
  // 3 and year 24.
  std::snprintf(date, sizeof date, "%02d %s %02d", t.tm_mday, month_abbreviation(t.tm_mon + 1), t.tm_year % 100);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &t);
  s->dict.creation_date = date;
  s->dict.creation_time = clock;
  *handle = add(std::move(s));
  return kOk;
}

int spssCloseRead(int handle) {
  session* s = find(handle);
  // A handle opened for writing is refused, so its session cannot be dropped here without
  // finish().
  if (!s || !s->reader) return kInvalidHandle;
  remove_session(handle);
  return kOk;
}

int spssCloseWrite(int handle) {
  session* s = find(handle);
  if (!s || !s->writer) return kInvalidHandle;
  int result = kOk;
  try {
    // Without a committed header there is no dictionary in the file to finish. A failure is only
    // noted in result, so the session is removed and the handle ends either way.
    if (s->committed) s->writer->finish();
  } catch (const common::db_exception&) {
    result = kWriteFailed;
  }
  remove_session(handle);
  return result;
}

int spssGetSystemString(int handle, char system[61]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  copy_text(system, 61, s->dict.product);
  return kOk;
}

int spssGetReleaseInfo(int handle, int info[8]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  for (int i = 0; i < 8; ++i) info[i] = s->dict.release[i];
  // The eight numbers are copied even when the code says there is no release information.
  return s->dict.has_release ? kOk : kNoReleaseInfo;
}

int spssGetTimeStamp(int handle, char date[10], char time[9]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  copy_text(date, 10, s->dict.creation_date);
  copy_text(time, 9, s->dict.creation_time);
  return kOk;
}

int spssGetCompression(int handle, int* compression) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  *compression = s->dict.compression;
  return kOk;
}

int spssGetIdString(int handle, char id[65]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  copy_text(id, 65, s->dict.file_label);
  return kOk;
}

int spssGetTextInfo(int handle, char text[256]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  std::string all;
  for (const auto& line : s->dict.documents) all += (all.empty() ? "" : "\n") + line;
  copy_text(text, 256, all);
  return kOk;
}

int spssGetCaseWeightVar(int handle, char name[65]) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  // The weight is held as an index into vars, with a negative value for none.
  if (s->dict.weight_variable < 0) return kNoWeight;
  copy_text(name, 65, s->dict.vars[static_cast<size_t>(s->dict.weight_variable)].name);
  return kOk;
}

// The outputs are emptied before the code is returned, so passing them to the free call does
// nothing, as delete[] accepts null.
int spssGetDateVariables(int handle, int* count, long** values) {
  if (!find(handle)) return kInvalidHandle;
  *count = 0;
  *values = nullptr;
  return kNoDates;
}
int spssFreeDateVariables(long* values) {
  delete[] values;
  return kOk;
}
int spssGetVariableSets(int handle, char** sets) {
  if (!find(handle)) return kInvalidHandle;
  *sets = nullptr;
  return kNoVariableSets;
}
int spssFreeVariableSets(char* sets) {
  delete[] sets;
  return kOk;
}
int spssGetMultRespDefs(int handle, char** definitions) {
  if (!find(handle)) return kInvalidHandle;
  *definitions = nullptr;
  return kNoMultipleResponse;
}
int spssFreeMultRespDefs(char* definitions) {
  delete[] definitions;
  return kOk;
}

int spssGetNumberofVariables(int handle, long* count) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  *count = static_cast<long>(s->dict.vars.size());
  return kOk;
}

int spssGetVarInfo(int handle, int index, char name[65], int* type) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  // Variables count from 0. The type handed out is the width, 0 for a number and above 0 for a
  // text, as spssSetVarName takes it.
  if (index < 0 || static_cast<size_t>(index) >= s->dict.vars.size()) return kNoSuchVariable;
  const sav_variable& v = s->dict.vars[static_cast<size_t>(index)];
  copy_text(name, 65, v.name);
  *type = v.width;
  return kOk;
}

int spssGetVarLabel(int handle, const char* name, char label[257]) {
  sav_variable* v = variable(find(handle), name);
  // A null variable can mean a bad handle or an unknown name, so a second lookup tells them apart.
  if (!v) return find(handle) ? kNoSuchVariable : kInvalidHandle;
  copy_text(label, 257, v->label);
  return v->label.empty() ? kNoLabel : kOk;
}

int spssGetVarMeasureLevel(int handle, const char* name, int* level) {
  sav_variable* v = variable(find(handle), name);
  // A bad handle ends here too and is reported as kNoSuchVariable, because variable() passes the
  // null session on. The other getters that take a name, down to the label tables, do the same.
  if (!v) return kNoSuchVariable;
  *level = v->measure;
  return kOk;
}

int spssGetVarColumnWidth(int handle, const char* name, int* width) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  *width = v->column_width;
  return kOk;
}

int spssGetVarAlignment(int handle, const char* name, int* alignment) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  *alignment = v->alignment;
  return kOk;
}

// The dictionary keeps a format as type, width, decimals, while the parameters run type, decimals,
// width; width therefore comes from index 1 and decimals from index 2.
int spssGetVarPrintFormat(int handle, const char* name, int* type, int* decimals, int* width) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  *type = v->print[0], *width = v->print[1], *decimals = v->print[2];
  return kOk;
}

int spssGetVarWriteFormat(int handle, const char* name, int* type, int* decimals, int* width) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  *type = v->write[0], *width = v->write[1], *decimals = v->write[2];
  return kOk;
}

int spssGetVarNMissingValues(int handle, const char* name, int* format, double* a, double* b, double* c) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  // All three values are copied whatever the count is, so the caller must use the format to know
  // which of them count.
  if (v->width != 0) return kWrongVariableType;
  *format = v->missing_count;
  *a = v->missing[0], *b = v->missing[1], *c = v->missing[2];
  return kOk;
}

int spssGetVarCMissingValues(int handle, const char* name, int* format, char a[9], char b[9], char c[9]) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  // A negative count, which stands for a range, goes out as 0 for a text variable.
  if (v->width == 0) return kWrongVariableType;
  *format = std::max(v->missing_count, 0);
  copy_text(a, 9, v->missing_text[0]);
  copy_text(b, 9, v->missing_text[1]);
  copy_text(c, 9, v->missing_text[2]);
  return kOk;
}

// The handle is the variable's index as a double, so the third variable gets 2. The null test must
// come before the subtraction, which needs a pointer into the vector.
int spssGetVarHandle(int handle, const char* name, double* out) {
  session* s = find(handle);
  sav_variable* v = variable(s, name);
  if (!v) return kNoSuchVariable;
  *out = static_cast<double>(v - s->dict.vars.data());
  return kOk;
}

int spssGetVarNValueLabel(int handle, const char* name, double value, char label[121]) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  if (v->width != 0) return kWrongVariableType;
  // kNoLabels means the variable has no labels at all; kNoLabel at the end means that only this
  // value has none.
  if (v->number_labels.empty()) return kNoLabels;
  for (const auto& [k, text] : v->number_labels)
    if (k == value) {
      copy_text(label, 121, text);
      return kOk;
    }
  return kNoLabel;
}

int spssGetVarCValueLabel(int handle, const char* name, const char* value, char label[121]) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  if (v->width == 0) return kWrongVariableType;
  if (v->text_labels.empty()) return kNoLabels;
  // Trailing blanks of the argument are dropped before comparing, so "AB  " finds a key stored as
  // "AB".
  for (const auto& [k, text] : v->text_labels)
    if (k == trim_right_blanks(value)) {
      copy_text(label, 121, text);
      return kOk;
    }
  return kNoLabel;
}

int spssGetVarNValueLabels(int handle, const char* name, double** values, char*** labels, int* count) {
  // The checks come before any allocation, so on an error the outputs are untouched and nothing
  // needs freeing. On success the caller owns both arrays and every label text.
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  if (v->width != 0) return kWrongVariableType;
  if (v->number_labels.empty()) return kNoLabels;
  const size_t n = v->number_labels.size();
  *values = new double[n];
  *labels = new char*[n];
  for (size_t i = 0; i < n; ++i) {
    (*values)[i] = v->number_labels[i].first;
    (*labels)[i] = duplicate(v->number_labels[i].second);
  }
  *count = static_cast<int>(n);
  return kOk;
}

int spssGetVarCValueLabels(int handle, const char* name, char*** values, char*** labels, int* count) {
  sav_variable* v = variable(find(handle), name);
  if (!v) return kNoSuchVariable;
  if (v->width == 0) return kWrongVariableType;
  if (v->text_labels.empty()) return kNoLabels;
  const size_t n = v->text_labels.size();
  *values = new char*[n];
  *labels = new char*[n];
  for (size_t i = 0; i < n; ++i) {
    (*values)[i] = duplicate(v->text_labels[i].first);
    (*labels)[i] = duplicate(v->text_labels[i].second);
  }
  *count = static_cast<int>(n);
  return kOk;
}

int spssFreeVarNValueLabels(double* values, char** labels, int count) {
  // count must be the number handed out with the arrays, since nothing else records how many texts
  // there are.
  for (int i = 0; i < count; ++i) delete[] labels[i];
  delete[] labels;
  delete[] values;
  return kOk;
}

int spssFreeVarCValueLabels(char** values, char** labels, int count) {
  for (int i = 0; i < count; ++i) {
    delete[] values[i];
    delete[] labels[i];
  }
  delete[] values;
  delete[] labels;
  return kOk;
}

int spssGetNumberofCases(int handle, long* count) {
  session* s = find(handle);
  if (!s) return kInvalidHandle;
  *count = s->dict.cases;
  return kOk;
}

int spssReadCaseRecord(int handle) {
  session* s = find(handle);
  if (!s || !s->reader) return kInvalidHandle;
  try {
    // Each case replaces the one before in the session's buffer, so its values must be fetched
    // before the next read.
    return s->reader->read_case(s->slots) ? kOk : kEndOfFile;
  } catch (const common::db_exception&) {
    return kReadFailed;
  }
}

int spssGetValueNumeric(int handle, double var, double* value) {
  session* s = find(handle);
  sav_variable* v = by_handle(s, var);
  if (!v) return kNoSuchVariable;
  if (v->width != 0) return kWrongVariableType;
  // Before the first case the buffer is empty, so with 3 slots the test is 0 < 24 and the call
  // stops before reading past its end.
  if (s->slots.size() < static_cast<size_t>(s->dict.total_slots) * 8) return kReadFailed;
  *value = sav_number_of(*v, s->slots);
  return kOk;
}

int spssGetValueChar(int handle, double var, char* buffer, int length) {
  session* s = find(handle);
  sav_variable* v = by_handle(s, var);
  if (!v) return kNoSuchVariable;
  if (v->width == 0) return kWrongVariableType;
  // Must come before copy_text, whose size - 1 would wrap for 0. The buffer is left untouched.
  if (length <= 0) return kOk;
  if (s->slots.size() < static_cast<size_t>(s->dict.total_slots) * 8) return kReadFailed;
  copy_text(buffer, static_cast<size_t>(length), sav_text_of(*v, s->slots));
  return kOk;
}

namespace {

// Gate for the calls that define a file: gives the session only if it writes and its header is
// still open, else null with the reason in error. The writer is tested first, so a read handle,
// whose committed flag is set, gives kInvalidHandle and not kHeaderCommitted.
session* defining(int handle, int& error) {
  session* s = find(handle);
  error = !s || !s->writer ? kInvalidHandle : s->committed ? kHeaderCommitted : kOk;
  return error == kOk ? s : nullptr;
}

}  // namespace

int spssSetCompression(int handle, int compression) {
  int e;
  session* s = defining(handle, e);
  if (!s) return e;
  if (compression != 0 && compression != 1) return kInvalidFormat;
  s->dict.compression = compression;
  return kOk;
}

int spssSetIdString(int handle, const char* id) {
  int e;
  session* s = defining(handle, e);
  if (!s) return e;
  // 64 bytes are what the buffer of spssGetIdString holds beside its NUL.
  s->dict.file_label = std::string(id).substr(0, 64);
  return kOk;
}

int spssSetVarName(int handle, const char* name, int type) {
  int e;
  session* s = defining(handle, e);
  if (!s) return e;
  if (!legal_name(name)) return kInvalidName;
  // Case is ignored, so "Age" after "AGE" is a duplicate; a lookup by name could reach only the
  // first of them.
  if (variable(s, name)) return kDuplicateVariable;
  if (type < 0 || type > 32767) return kWrongVariableType;
  sav_variable v;
  v.name = name;
  v.width = type;
  // A number keeps the formats a new sav_variable starts with. A text gets its own width and no
  // decimals, for printing and writing alike.
  if (type > 0) {
    v.print[0] = v.write[0] = 1;
    v.print[1] = v.write[1] = type;
    v.print[2] = v.write[2] = 0;
  }
  s->dict.vars.push_back(std::move(v));
  return kOk;
}

// Common frame of the setters below: the body runs with s and v in scope and may return its own
// code early. The body is a single macro argument, so its statements are parted by semicolons; a
// comma outside parentheses would split it. The last return has no semicolon because the place of
// use supplies it.
#define TABRIX_SPSS_SETTER(body)          \
  int e;                                  \
  session* s = defining(handle, e);       \
  if (!s) return e;                       \
  sav_variable* v = variable(s, name);    \
  if (!v) return kNoSuchVariable;         \
  body;                                   \
  return kOk

int spssSetVarLabel(int handle, const char* name, const char* label) { TABRIX_SPSS_SETTER(v->label = std::string(label).substr(0, 256)); }
int spssSetVarMeasureLevel(int handle, const char* name, int level) { TABRIX_SPSS_SETTER(v->measure = level); }
int spssSetVarColumnWidth(int handle, const char* name, int width) { TABRIX_SPSS_SETTER(v->column_width = width); }
int spssSetVarAlignment(int handle, const char* name, int alignment) { TABRIX_SPSS_SETTER(v->alignment = alignment); }
int spssSetVarPrintFormat(int handle, const char* name, int type, int decimals, int width) {
  // The check stands before the assignments, so a refused format leaves the old one whole.
  TABRIX_SPSS_SETTER(if (type < 0 || type > 255 || width < 0 || width > 255 || decimals < 0 || decimals > 255) return kInvalidFormat;
                     v->print[0] = type; v->print[1] = width; v->print[2] = decimals);
}
int spssSetVarWriteFormat(int handle, const char* name, int type, int decimals, int width) {
  TABRIX_SPSS_SETTER(if (type < 0 || type > 255 || width < 0 || width > 255 || decimals < 0 || decimals > 255) return kInvalidFormat;
                     v->write[0] = type; v->write[1] = width; v->write[2] = decimals);
}
int spssSetVarNMissingValues(int handle, const char* name, int format, double a, double b, double c) {
  // -1 is refused because negative counts stand for ranges, and only -2 and -3 are defined.
  TABRIX_SPSS_SETTER(if (v->width != 0) return kWrongVariableType; if (format < -3 || format > 3 || format == -1) return kInvalidFormat;
                     v->missing_count = format; v->missing[0] = a; v->missing[1] = b; v->missing[2] = c);
}
int spssSetVarCMissingValues(int handle, const char* name, int format, const char* a, const char* b, const char* c) {
  // Texts wider than 8 bytes are refused, in line with the 9-byte buffers of the getter. A null
  // pointer becomes an empty text, so unused values may be passed as null.
  TABRIX_SPSS_SETTER(if (v->width == 0 || v->width > 8) return kWrongVariableType; if (format < 0 || format > 3) return kInvalidFormat;
                     v->missing_count = format; v->missing_text[0] = a ? a : ""; v->missing_text[1] = b ? b : "";
                     v->missing_text[2] = c ? c : "");
}
#undef TABRIX_SPSS_SETTER

int spssSetVarNValueLabels(int handle, const char** names, int name_count, const double* values, const char** labels, int count) {
  int e;
  session* s = defining(handle, e);
  if (!s) return e;
  // Checks all the names before changing any variable, so a wrong third name does not leave the
  // first two with labels.
  for (int i = 0; i < name_count; ++i) {
    sav_variable* v = variable(s, names[i]);
    if (!v) return kNoSuchVariable;
    if (v->width != 0) return kWrongVariableType;
  }
  for (int i = 0; i < name_count; ++i) {
    sav_variable* v = variable(s, names[i]);
    // Appends, so a second call adds to the labels already there. If a value comes twice, the
    // lookup finds the one added first.
    for (int k = 0; k < count; ++k) v->number_labels.emplace_back(values[k], labels[k]);
  }
  return kOk;
}

int spssCommitHeader(int handle) {
  int e;
  session* s = defining(handle, e);
  if (!s) return e;
  try {
    s->writer->write_dictionary(s->dict);
  } catch (const common::db_exception&) {
    return kWriteFailed;
  }
  // The slot count and variables used below come from the writer's dictionary, so the buffer fits
  // the rows that write_case is given. After a failed write this is not reached and the header
  // stays uncommitted.
  s->dict = s->writer->dictionary();
  s->committed = true;
  s->slots.assign(static_cast<size_t>(s->dict.total_slots) * 8, 0);
  // Numbers start as system-missing and texts as empty, so a variable the caller leaves out of the
  // first case does not go out as raw zero bytes.
  for (const auto& v : s->dict.vars) {
    if (v.width == 0) sav_put_number(v, s->slots, sav_sysmis());
    else sav_put_text(v, s->slots, "");
  }
  return kOk;
}

int spssSetValueNumeric(int handle, double var, double value) {
  session* s = find(handle);
  if (!s || !s->writer) return kInvalidHandle;
  if (!s->committed) return kHeaderNotCommitted;
  sav_variable* v = by_handle(s, var);
  if (!v) return kNoSuchVariable;
  if (v->width != 0) return kWrongVariableType;
  // Changes only the buffer; the value reaches the file with spssCommitCaseRecord.
  sav_put_number(*v, s->slots, value);
  return kOk;
}

int spssSetValueChar(int handle, double var, const char* value) {
  session* s = find(handle);
  if (!s || !s->writer) return kInvalidHandle;
  if (!s->committed) return kHeaderNotCommitted;
  sav_variable* v = by_handle(s, var);
  if (!v) return kNoSuchVariable;
  if (v->width == 0) return kWrongVariableType;
  sav_put_text(*v, s->slots, value);
  return kOk;
}

int spssCommitCaseRecord(int handle) {
  session* s = find(handle);
  if (!s || !s->writer) return kInvalidHandle;
  if (!s->committed) return kHeaderNotCommitted;
  try {
    // Nothing here resets the buffer, so a caller must set each variable again for the next case
    // or its old value may go out once more.
    s->writer->write_case(s->slots);
  } catch (const common::db_exception&) {
    return kWriteFailed;
  }
  return kOk;
}

}  // namespace tabrix::io::spssio
