/*
 * Presents an SPSS system file as a dataset with one data table and several value-label tables,
 * using one handle of the SPSS I/O module. With access mode 0 the constructor loads the whole
 * dictionary and read_row then pulls one case at a time; with access mode 1 the variables and
 * label rows collect in memory until commit_header hands them to the module. open_ steers nearly
 * every call: -1 is no table, 0 the data table, k > 0 label table k. The first data row commits
 * the header, so the variables, the file label and the label tables must be complete before it.
 * Values pass between the caller and the file through the cells in row_cells_.
 */
#include "libs/tabrixio/stats/spss_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/spss_io.h"
#include "libs/tabrixio/stats/spss_values.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;
using tabrix::common::upper_ascii;

namespace tabrix::io {

using namespace spssio;

namespace {

// The module's system-missing value, read once per process.
double system_missing() {
  // A function-local static is initialised exactly once, even when several threads get here
  // together.
  static const double value = [] {
    double v = 0;
    spssHostSysmisVal(&v);
    return v;
  }();
  return value;
}

}  // namespace

// The result indexes the four-entry kTypes and kWidths tables below, so it must stay within 0 to
// 3. Codes 31 to 37 count as plain numbers although they lie inside the 20 to 39 block; the codes
// of that block not singled out here are dates. The codes set_var writes come back as the same
// kind: 20 gives 1, 21 gives 2, 22 gives 3.
int32_t spss_format_date_kind(int32_t t) {
  if (t < 20 || t >= 40) return 0;
  if (t == 21) return 2;
  if (t == 22 || t == 25) return 3;
  if (t >= 31 && t <= 37) return 0;
  return 1;
}

// The length limit counts bytes, not characters. The first character must be a letter, so "x_1"
// passes and "_x" does not.
bool spss_name_is_legal(const std::string& name) {
  if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_@#$.", c)) return false;
  static const char* const reserved[] = {"ALL", "NE", "EQ", "TO", "LE", "LT", "BY", "OR", "GT", "AND", "NOT", "GE", "WITH"};
  // Reserved words are refused in any case, "And" as well as "AND".
  const std::string upper = upper_ascii(name);
  for (const char* r : reserved)
    if (upper == r) return false;
  return true;
}

// Create mode 0 demands an existing file and mode 1 a new one; other modes accept both. Only
// access modes 0 and 1 open anything, and open_ok_ records that there is a handle for the
// destructor to close.
SpssFile::SpssFile(const std::string& raw_name, int32_t create_mode, int32_t access_mode)
    : access_(access_mode), name_(trim_spaces(raw_name)) {
  system_missing();
  namespace fs = std::filesystem;
  // With an error_code the filesystem queries return false on failure instead of throwing, so a
  // path that cannot be examined is treated like one that does not exist.
  std::error_code ec;
  if (access_ == 0) {
    if (!fs::is_regular_file(name_, ec)) raise(104, name_);
    if (spssOpenRead(name_.c_str(), &handle_) != kOk) raise(1500, name_);
    open_ok_ = true;
    read_dictionary();
    committed_ = true;
  } else if (access_ == 1) {
    const std::string dir = fs::path(name_).parent_path().string();
    // A bare file name has an empty parent path and means the current directory, so there is
    // nothing to check.
    if (!dir.empty() && !fs::is_directory(dir, ec)) raise(105, dir);
    const bool exists = fs::exists(name_, ec);
    if (create_mode == 0 && !exists) raise(104, name_);
    if (create_mode == 1 && exists) raise(106, name_);
    // The writer replaces an existing file only once the new one is complete.
    if (spssOpenWrite(name_.c_str(), &handle_) != kOk) raise(1505, name_);
    open_ok_ = true;
  }
}

// Closes the handle. A file being written that never received a data row still gets its header
// here, provided there is at least one variable and each is defined.
SpssFile::~SpssFile() {
  if (!open_ok_) return;
  if (access_ == 0) {
    spssCloseRead(handle_);
    return;
  }
  try {
    // The table is closed first because commit_header returns without doing anything while a label
    // table is open.
    close_table();
    const bool defined = std::all_of(vars_.begin(), vars_.end(), [](const spss_var_record& v) { return v.type != -1; });
    if (!committed_ && !vars_.empty() && defined) commit_header();
  } catch (const db_exception& e) {
    // An exception leaving a destructor would end the process, so the error is recorded instead
    // and the handle is still closed below.
    record_error(e);
  }
  spssCloseWrite(handle_);
}

// Fills vars_ and the file's label and time stamp. Much of what is fetched here (system string,
// release, compression, weight, date variables, variable sets, multiple responses) is dropped
// again; those calls only decide whether the file is refused with error 1500.
void SpssFile::read_dictionary() {
  char system[61], id[65], date[10], clock[9], text[256], weight[65];
  int release[8], compression = 0;
  if (spssGetSystemString(handle_, system) != kOk) raise(1500, name_);
  const int r = spssGetReleaseInfo(handle_, release);
  if (r != kOk && r != kNoReleaseInfo) raise(1500, name_);
  if (spssGetTimeStamp(handle_, date, clock) || spssGetCompression(handle_, &compression) || spssGetIdString(handle_, id) ||
      spssGetTextInfo(handle_, text))
    raise(1500, name_);
  const int w = spssGetCaseWeightVar(handle_, weight);
  if (w != kOk && w != kNoWeight) raise(1500, name_);
  creation_date_ = date;
  creation_time_ = clock;
  file_label_ = id;
  int dates = 0;
  long* date_vars = nullptr;
  const int d = spssGetDateVariables(handle_, &dates, &date_vars);
  // The module allocates these lists, so each successful call needs its matching free function,
  // even though the content is not used.
  if (d == kOk) spssFreeDateVariables(date_vars);
  else if (d != kNoDates) raise(1500, name_);
  char* sets = nullptr;
  const int vs = spssGetVariableSets(handle_, &sets);
  if (vs == kOk) spssFreeVariableSets(sets);
  else if (vs != kNoVariableSets && vs != kNoVariableSets - 1) raise(1500, name_);
  char* mr = nullptr;
  const int m = spssGetMultRespDefs(handle_, &mr);
  if (m == kOk) spssFreeMultRespDefs(mr);
  else if (m != kNoMultipleResponse && m != kNoMultipleResponse - 1) raise(1500, name_);
  long count = 0;
  if (spssGetNumberofVariables(handle_, &count) != kOk || count < 0) raise(1500, name_);
  vars_.assign(static_cast<size_t>(count), spss_var_record());
  for (long i = 0; i < count; ++i) {
    spss_var_record& v = vars_[static_cast<size_t>(i)];
    char name[65], label[257];
    if (spssGetVarInfo(handle_, static_cast<int>(i), name, &v.type) != kOk) raise(1500, name_);
    v.name = name;
    // A variable without a label is normal and gets an empty one; other failures refuse the file.
    const int l = spssGetVarLabel(handle_, name, label);
    if (l != kOk && l != kNoLabel) raise(1500, name_);
    v.label = l == kOk ? label : "";
    int print_type = 0;
    // The module passes formats as type, decimals, width, while print and write hold type, width,
    // decimals; hence the index order 0, 2, 1 here and again in commit_header.
    if (spssGetVarMeasureLevel(handle_, name, &v.measure) || spssGetVarColumnWidth(handle_, name, &v.column_width) ||
        spssGetVarAlignment(handle_, name, &v.alignment) ||
        spssGetVarPrintFormat(handle_, name, &v.print[0], &v.print[2], &v.print[1]) ||
        spssGetVarWriteFormat(handle_, name, &v.write[0], &v.write[2], &v.write[1]) || spssGetVarHandle(handle_, name, &v.handle))
      raise(1500, name_);
    print_type = v.print[0];
    v.date_kind = v.type == 0 ? spss_format_date_kind(print_type) : 0;
    // String missing values have at most 8 bytes, plus the terminator. They are copied only when
    // the call succeeds.
    char a[9], b[9], c[9];
    if (v.type == 0) spssGetVarNMissingValues(handle_, name, &v.missing_format, &v.missing[0], &v.missing[1], &v.missing[2]);
    else if (spssGetVarCMissingValues(handle_, name, &v.missing_format, a, b, c) == kOk) v.missing_text[0] = a, v.missing_text[1] = b, v.missing_text[2] = c;
  }
  // Must come last, since it looks labels up by the names and types filled in above.
  group_label_sets();
}

// Turns each variable's labels into one byte string and numbers the distinct strings in order of
// appearance. If q1 and q2 both have 1=Yes, 2=No and q3 has only 1=Yes, they get label_set 0, 0
// and 1, and label_tables_ becomes 2. The order of the pairs counts as well. A variable whose
// labels cannot be fetched keeps label_set -1.
void SpssFile::group_label_sets() {
  // Variables share a label table when their labels are the same, value for value.
  std::vector<std::string> keys;
  for (auto& v : vars_) {
    std::string key;
    int count = 0;
    if (v.type == 0) {
      double* values = nullptr;
      char** labels = nullptr;
      if (spssGetVarNValueLabels(handle_, v.name.c_str(), &values, &labels, &count) != kOk) continue;
      // The leading letter keeps a numeric set from ever matching a string set.
      key = "N";
      for (int i = 0; i < count; ++i) {
        // The value goes in as its 8 raw bytes, so equality is bit for bit and the fixed length
        // needs no separator.
        key.append(reinterpret_cast<const char*>(&values[i]), 8);
        key += labels[i];
        key.push_back('\0');
      }
      spssFreeVarNValueLabels(values, labels, count);
    } else {
      char** values = nullptr;
      char** labels = nullptr;
      if (spssGetVarCValueLabels(handle_, v.name.c_str(), &values, &labels, &count) != kOk) continue;
      key = "C";
      for (int i = 0; i < count; ++i) {
        key += values[i];
        // The zero byte marks where a label ends; without it, different lists could run together
        // into the same key.
        key.push_back('\0');
        key += labels[i];
        key.push_back('\0');
      }
      spssFreeVarCValueLabels(values, labels, count);
    }
    const auto it = std::find(keys.begin(), keys.end(), key);
    // When the key is new, this distance equals keys.size(), which is the index push_back gives it
    // on the next line. It has to be taken before push_back, which may invalidate the iterator.
    v.label_set = static_cast<int32_t>(it - keys.begin());
    if (it == keys.end()) keys.push_back(std::move(key));
  }
  label_tables_ = static_cast<int32_t>(keys.size());
}

bool SpssFile::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  return describe_spss_table(vars_, label_tables_, index, name, description, kind);
}

void SpssFile::require_table() const {
  if (open_ == -1) raise(1905);
}

// Keeps row_cells_[i] in step with vars_[i], which read_row and write_row rely on. It has to run
// after each change to vars_ while the data table is open. Cells that exist are kept and retyped;
// a variable not yet defined gets type 0.
void SpssFile::build_column_buffers() {
  row_cells_.resize(vars_.size());
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (!row_cells_[i]) row_cells_[i] = std::make_unique<ds_cell>();
    const spss_var_record& v = vars_[i];
    static const int32_t kTypes[4] = {20, 26, 28, 31};
    if (v.type < 0) row_cells_[i]->set_type(0, 0, 0, "");
    else if (v.type > 0) row_cells_[i]->set_type(1, v.type, 0, "");
    else row_cells_[i]->set_type(kTypes[v.date_kind], 0, 0, "");
  }
}

// An empty name or a data table name opens the data table, mode 0 a label table of a file being
// read, and modes 1 and 3 start a new label table. If nothing fits, the call returns with open_
// still -1, and the next call that needs a table raises 1905.
void SpssFile::open_table(const std::string& table, int32_t mode, int32_t) {
  if (open_ != -1) raise(1904);
  const std::string name = trim_spaces(table);
  if (name.empty() || is_data_table_name(name)) {
    build_column_buffers();
    open_ = 0;
    row_ = 0;
    cut_reported_.assign(vars_.size(), false);
    return;
  }
  if (mode == 0) {
    // Label sets count from 0 but open_ uses 0 for the data table, so label tables are numbered
    // from 1.
    const int32_t k = label_set_index(name) + 1;
    if (k < 1 || k > label_tables_ || access_ != 0) return;
    // Any variable of the set would do, because group_label_sets put them together for having
    // identical labels; the first one is taken.
    const spss_var_record* owner = nullptr;
    for (const auto& v : vars_)
      if (v.label_set == k - 1) {
        owner = &v;
        break;
      }
    if (!owner) return;
    label_values_.clear();
    label_keys_.clear();
    label_texts_.clear();
    int count = 0;
    label_numeric_ = owner->type == 0;
    if (label_numeric_) {
      double* values = nullptr;
      char** labels = nullptr;
      if (spssGetVarNValueLabels(handle_, owner->name.c_str(), &values, &labels, &count) == kOk) {
        // The vectors hold copies as std::string and double, so the module's arrays can be freed
        // right after the loop.
        for (int i = 0; i < count; ++i) label_values_.push_back(values[i]), label_texts_.push_back(labels[i]);
        spssFreeVarNValueLabels(values, labels, count);
      }
    } else {
      char** values = nullptr;
      char** labels = nullptr;
      if (spssGetVarCValueLabels(handle_, owner->name.c_str(), &values, &labels, &count) == kOk) {
        for (int i = 0; i < count; ++i) label_keys_.push_back(values[i]), label_texts_.push_back(labels[i]);
        spssFreeVarCValueLabels(values, labels, count);
      }
      label_width_ = owner->type;
    }
    // Stays -1 when the set has no labels; otherwise it is the longest label in bytes and becomes
    // the width of the label column.
    longest_label_ = -1;
    for (const auto& t : label_texts_) longest_label_ = std::max(longest_label_, static_cast<int32_t>(t.size()));
    row_cells_.clear();
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_.push_back(std::make_unique<ds_cell>());
    if (label_numeric_) row_cells_[0]->set_type(20, 0, 0, "");
    else row_cells_[0]->set_type(1, label_width_, 0, "");
    row_cells_[1]->set_type(2, longest_label_, 0, "");
    open_ = k;
    open_mode_ = 0;
    row_ = 0;
    return;
  }
  if (mode == 1 || mode == 3) {
    // The rows stay in memory until commit_header attaches them to variables. write_row appends to
    // the last entry of written_, which is the table opened here.
    written_.push_back(written_table{name, {}});
    ++label_tables_;
    row_cells_.clear();
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_[0]->set_type(20, 0, 0, "");
    // The fixed width of 120 must agree with what get_var reports for a label table being written.
    row_cells_[1]->set_type(2, 120, 0, "");
    open_ = label_tables_;
    open_mode_ = 1;
    row_ = 0;
  }
}

// Drops the cells, so pointers to them end here. vars_ and written_ survive, because commit_header
// may still need them.
void SpssFile::close_table() {
  if (open_ == -1) return;
  open_ = -1;
  row_ = 0;
  row_cells_.clear();
}

void SpssFile::get_open_table_info(std::string& text, int32_t* value) {
  require_table();
  text = open_ == 0 ? trim_spaces(file_label_) : std::string();
  int d = 0, y = 0, h = 0, mi = 0, s = 0;
  char month[4] = {};
  *value = 0;
  // All six fields must parse and the month must be known, otherwise the value stays 0. Two-digit
  // years below 50 belong to 2000 and the rest to 1900: 49 becomes 2049, 50 becomes 1950.
  if (std::sscanf((creation_date_ + " " + creation_time_).c_str(), "%d %3s %d %d:%d:%d", &d, month, &y, &h, &mi, &s) == 6) {
    const int m = month_from_abbreviation(month);
    if (m > 0) *value = static_cast<int32_t>(local_to_epoch(y < 100 ? (y < 50 ? 2000 + y : 1900 + y) : y, m, d, h, mi, s));
  }
}

// Does nothing while a label table is open. The label is cut to 64 bytes and reaches the file only
// through commit_header, so it has to be set before the first data row.
void SpssFile::set_open_table_info(const std::string& text, int32_t value) {
  require_table();
  if (open_ != 0) return;
  file_label_ = text.substr(0, 64);
  int y, m, d, h, mi, s;
  epoch_to_local(value, y, m, d, h, mi, s);
  char date[16], clock[16];
  // The two-digit year and the field order are those get_open_table_info parses, so a time set
  // here can be read back within 1950 to 2049.
  std::snprintf(date, sizeof date, "%02d %s %02d", d, month_abbreviation(m), y % 100);
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", h, mi, s);
  creation_date_ = upper_ascii(date);
  creation_time_ = clock;
}

int32_t SpssFile::get_var_count() {
  require_table();
  return open_ == 0 ? static_cast<int32_t>(vars_.size()) : 2;
}

void SpssFile::get_var(ds_variable& out, int32_t index) {
  require_table();
  out.reset();
  // A label table has just two columns, Value and Label. Another index leaves the description
  // reset and raises nothing, unlike the data table, which raises 1911.
  if (open_ != 0) {
    if (index == 0) {
      out.name = "Value";
      const bool numeric = open_mode_ == 1 || label_numeric_;
      out.spec.type = numeric ? 20 : 1;
      out.spec.width = numeric ? 8 : label_width_;
    } else if (index == 1) {
      out.name = "Label";
      out.spec.type = 2;
      out.spec.width = open_mode_ == 1 ? 120 : longest_label_;
    }
    return;
  }
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const spss_var_record& v = vars_[static_cast<size_t>(index)];
  out.name = v.name;
  out.label = v.label;
  static const int32_t kTypes[4] = {20, 26, 28, 31};
  static const int32_t kWidths[4] = {8, 4, 4, 8};
  if (v.type > 0) out.spec.type = 1, out.spec.width = v.type;
  else out.spec.type = kTypes[v.date_kind], out.spec.width = kWidths[v.date_kind];
  // Names the label table to open for this variable; label_set is -1 when it has no labels.
  if (v.label_set >= 0) out.value_map = label_table_name(v.label_set);
}

void SpssFile::set_var_count(int32_t count) {
  require_table();
  if (open_ != 0) return;
  if (count < 0) raise(1906, "2147483647");
  // Variables already defined below the new count are kept. Added ones start with type -1 and must
  // go through set_var, or commit_header raises 1911.
  vars_.resize(static_cast<size_t>(count));
  build_column_buffers();
  cut_reported_.assign(vars_.size(), false);
}

void SpssFile::set_var(const ds_variable& var, int32_t index) {
  require_table();
  if (open_ != 0) return;
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const std::string name = trim_spaces(var.name);
  if (!spss_name_is_legal(name)) raise(1908, name + ";" + format_description(101));
  // The record is built aside and moved into vars_ only at the end, so an unsupported type raises
  // 1909 and leaves the old definition untouched.
  spss_var_record v;
  v.name = name;
  v.label = var.label.substr(0, 256);
  const int32_t t = var.spec.type;
  // Shared by the numeric types: print and write formats are the same, and kind decides how cell
  // values are converted when rows are written.
  auto numeric = [&](int32_t type, int32_t width, int32_t decimals, int32_t kind) {
    v.type = 0;
    v.measure = 3;
    v.print[0] = v.write[0] = type;
    v.print[1] = v.write[1] = width;
    v.print[2] = v.write[2] = decimals;
    v.column_width = width;
    v.alignment = 1;
    v.date_kind = kind;
  };
  if (t == 1 || t == 2) {
    // The stored width may reach 32767, but the display format and the column width stop at 255.
    const int32_t w = std::clamp(var.spec.width, 1, 32767);
    v.type = w;
    v.measure = 1;
    v.print[0] = v.write[0] = 1;
    v.print[1] = v.write[1] = std::min(w, 255);
    v.column_width = std::min(w, 255);
    v.missing_format = 1;
  } else if (t == 6) numeric(5, 1, 0, 0);
  else if (t == 7 || t == 8) numeric(5, 4, 0, 0);
  else if (t == 9 || t == 10) numeric(5, 6, 0, 0);
  else if (t == 11 || t == 12) numeric(5, 11, 0, 0);
  else if (t == 13 || t == 14) numeric(5, 16, 0, 0);
  else if (t >= 15 && t <= 17) {
    // The type counts the digits of the scaled integer; the display also needs the point, a
    // leading zero, the sign, and the zeros of a negative scale (F3.2 would show 2.25 as 2.3).
    const int32_t decimals = std::clamp(var.spec.decimals, -16, 16);
    const int32_t shown = std::max(decimals, 0);
    // Digits before the point, at least one. Width 3 with 2 decimals gives 1, and 3 with -2
    // decimals gives 5, since the scale adds two zeros.
    const int32_t whole = std::max(std::max(var.spec.width, 1) - decimals, 1);
    // Width 3 with 2 decimals gives 1 + 2 + 1 = 4, enough for 2.25, and type 15 adds one more for
    // 5. Width 2 with 4 decimals gives 1 + 4 + 1 = 6, enough for 0.0012.
    numeric(5, std::clamp((t == 15 ? 1 : 0) + whole + (shown > 0 ? shown + 1 : 0), 1, 40), shown, 0);
  }
  else if (t >= 19 && t <= 23) numeric(5, 10, 2, 0);
  else if (t == 4 || t == 5) numeric(5, 40, 16, 0);
  else if (t == 26 || t == 27) numeric(20, 15, 0, 1);
  else if (t == 28 || t == 29) numeric(21, 12, 0, 2);
  else if (t == 24 || t == 25 || (t >= 30 && t <= 32)) numeric(22, 20, 0, 3);
  else raise(1909, name + ";" + format_description(101));
  // Only the name is kept; commit_header matches it to a label table, which may therefore be
  // written before or after this call.
  v.value_label_name = trim_spaces(var.value_map);
  vars_[static_cast<size_t>(index)] = std::move(v);
  build_column_buffers();
}

// Hands the collected dictionary to the module, once. Repeated calls, calls on a file being read
// and calls while a label table is open return silently. Label tables added after it has run no
// longer reach the file.
void SpssFile::commit_header() {
  if (open_ > 0 || committed_ || access_ != 1) return;
  for (const auto& v : vars_)
    if (v.type == -1) raise(1911);
  spssSetCompression(handle_, 1);
  if (!file_label_.empty()) spssSetIdString(handle_, file_label_.c_str());
  for (const auto& v : vars_) {
    const char* n = v.name.c_str();
    // Creates the variable in the module, so it must precede the attribute calls, which find the
    // variable by name.
    spssSetVarName(handle_, n, v.type);
    if (!v.label.empty()) spssSetVarLabel(handle_, n, v.label.c_str());
    spssSetVarMeasureLevel(handle_, n, v.measure);
    spssSetVarColumnWidth(handle_, n, v.column_width);
    spssSetVarAlignment(handle_, n, v.alignment);
    spssSetVarPrintFormat(handle_, n, v.print[0], v.print[2], v.print[1]);
    spssSetVarWriteFormat(handle_, n, v.write[0], v.write[2], v.write[1]);
    if (v.type == 0) spssSetVarNMissingValues(handle_, n, v.missing_format, v.missing[0], v.missing[1], v.missing[2]);
    else if (v.type <= 8) spssSetVarCMissingValues(handle_, n, v.missing_format, "", "", "");
  }
  // A label table goes to each numeric variable that names it, ignoring case; a table no variable
  // names is left out of the file.
  for (const written_table& t : written_) {
    std::vector<const char*> names;
    for (const auto& v : vars_)
      if (v.type == 0 && equal_ignoring_case(v.value_label_name, t.name)) names.push_back(v.name.c_str());
    if (names.empty()) continue;
    std::vector<double> values;
    std::vector<const char*> labels;
    // The reference binding matters: the pointers must refer to the strings stored in t.rows, as
    // those of a loop copy would dangle.
    for (const auto& [value, label] : t.rows) values.push_back(value), labels.push_back(label.c_str());
    spssSetVarNValueLabels(handle_, names.data(), static_cast<int>(names.size()), values.data(), labels.data(),
                           static_cast<int>(values.size()));
  }
  if (spssCommitHeader(handle_) != kOk) raise(103, name_);
  // write_row addresses variables by these handles, so they are fetched before any case is
  // written.
  for (auto& v : vars_) spssGetVarHandle(handle_, v.name.c_str(), &v.handle);
  committed_ = true;
}

int32_t SpssFile::get_row_count() {
  require_table();
  if (open_ > 0) return open_mode_ == 1 ? row_ : static_cast<int32_t>(label_texts_.size());
  long count = 0;
  spssGetNumberofCases(handle_, &count);
  return static_cast<int32_t>(count);
}

// Decides whether a number read from the file counts as no data, either as system-missing or by
// the variable's own codes.
bool SpssFile::is_missing(const spss_var_record& v, double x) const {
  const double sysmis = system_missing();
  // NaN never equals itself, so the second test is needed in case the module's system-missing
  // value is a NaN.
  if (x == sysmis || (std::isnan(x) && std::isnan(sysmis))) return true;
  // The file's own missing codes are no data either.
  switch (v.missing_format) {
    // The cases fall through, so a count of 3 checks all three values, 2 checks two and 1 only the
    // first.
    case 3: if (x == v.missing[2]) return true; [[fallthrough]];
    case 2: if (x == v.missing[1]) return true; [[fallthrough]];
    case 1: return x == v.missing[0];
    case -2: return x >= v.missing[0] && x <= v.missing[1];
    // An inclusive range plus a single value: with missing = {90, 99, -1}, both 95 and -1 are
    // missing while 89 is data.
    case -3: return (x >= v.missing[0] && x <= v.missing[1]) || x == v.missing[2];
    default: return false;
  }
}

// Delivers the next row into row_cells_ and returns false at the end. Label rows come from the
// copies made by open_table, cases straight from the module. A label table being written and a
// file opened for writing return no rows.
bool SpssFile::read_row() {
  require_table();
  if (open_ > 0) {
    if (open_mode_ == 1 || row_ >= static_cast<int32_t>(label_texts_.size())) return false;
    const size_t r = static_cast<size_t>(row_);
    if (label_numeric_) row_cells_[0]->set_number(label_values_[r]);
    else row_cells_[0]->set_text(label_keys_[r]);
    row_cells_[1]->set_text(label_texts_[r]);
    ++row_;
    return true;
  }
  if (access_ != 0) return false;
  const int r = spssReadCaseRecord(handle_);
  if (r == kEndOfFile) return false;
  if (r != kOk) raise(103, name_);
  for (size_t i = 0; i < vars_.size(); ++i) {
    const spss_var_record& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    // Resets the state first, since the cell may still be marked missing (3) from the previous
    // case.
    c.set_state(0);
    if (v.type > 0) {
      std::vector<char> buffer(static_cast<size_t>(v.type) + 1, '\0');
      spssGetValueChar(handle_, v.handle, buffer.data(), v.type + 1);
      // The cell is filled with blanks to its full width before the text is laid over it, so a
      // short text leaves nothing of the previous row behind.
      std::memset(c.data(), ' ', static_cast<size_t>(c.spec().width));
      std::memcpy(c.data(), buffer.data(), strnlen(buffer.data(), buffer.size()));
      c.data()[c.spec().width] = 0;
      bool missing = false;
      // Runs once per listed value; a zero or negative missing_format gives no pass at all.
      // Trailing blanks are trimmed from the case's text before the comparison.
      for (int k = 0; k < v.missing_format && k < 3; ++k)
        if (trim_right_blanks(buffer.data()) == v.missing_text[k]) missing = true;
      if (missing) c.set_state(3);
      continue;
    }
    double x = 0;
    spssGetValueNumeric(handle_, v.handle, &x);
    if (is_missing(v, x)) {
      c.set_state(3);
      continue;
    }
    store_spss_number(c, v.date_kind, x);
  }
  ++row_;
  return true;
}

// Takes the row from row_cells_. Afterwards the cells are set to state 1, so a column the caller
// does not fill for the next row is not written with the old value.
void SpssFile::write_row(double) {
  require_table();
  if (open_ > 0) {
    if (open_mode_ != 1) return;
    written_table& t = written_.back();
    double value = 0;
    // The cell keeps the number as raw bytes; memcpy reads them without assuming alignment.
    std::memcpy(&value, row_cells_[0]->data(), 8);
    std::string label;
    if (row_cells_[1]->state() == 0) row_cells_[1]->format_text(label);
    t.rows.emplace_back(value, label);
    row_cells_[0]->set_state(1);
    row_cells_[1]->set_state(1);
    ++row_;
    return;
  }
  if (access_ != 1) raise(103, name_);
  // Last moment for the dictionary: all variables must be defined by now, or this raises 1911.
  if (!committed_) commit_header();
  const double sysmis = system_missing();
  for (size_t i = 0; i < vars_.size(); ++i) {
    const spss_var_record& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    if (v.type > 0) {
      std::string text;
      if (c.state() == 0) c.format_text(text);
      // The warning appears once per column, not once per row; open_table and set_var_count reset
      // the flags.
      if (static_cast<int32_t>(text.size()) > v.type && !cut_reported_[i]) {
        cut_reported_[i] = true;
        common::warning_message(("texts of column '" + v.name + "' were cut to " + std::to_string(v.type) + " characters").c_str());
      }
      spssSetValueChar(handle_, v.handle, text.c_str());
    } else {
      // An empty cell and a NaN result are both stored as system-missing, which is_missing
      // recognises on reading.
      double x = sysmis;
      if (c.state() == 0) {
        x = spss_number_of_cell(c, v.date_kind);
        if (std::isnan(x)) x = sysmis;
      }
      spssSetValueNumeric(handle_, v.handle, x);
    }
    c.set_state(1);
  }
  // The values set above become a case only with this call, so it follows the loop over all
  // variables.
  if (spssCommitCaseRecord(handle_) != kOk) raise(103, name_);
  ++row_;
}

}  // namespace tabrix::io
