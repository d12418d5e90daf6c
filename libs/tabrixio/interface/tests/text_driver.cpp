/*
 * Moves tables between the exported interface and plain texts, so that tests can compare rows as
 * strings. read_dataset_table opens a dataset and a table, collects names and classes of the
 * columns, and passes each cell to cell_text, which picks the format by class. For writing,
 * open_table_for_writing declares the columns and hands the open handle to the caller, who fills
 * cells with put_text and put_number. Files go into a temporary folder of the process, and
 * last_error gives the interface's last error number and message.
 */
#include "libs/tabrixio/interface/tests/text_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "libs/common/calendar/calendar_core.h"

namespace tabrixio_test {

namespace {

// One folder per test process, removed when it ends: tests that run at the same time (CTest runs
// each test as its own process) never share a file.
const std::filesystem::path& process_folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tabrixio_tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(process_folder(), ec);
    });
    return d;
  }();
  return dir;
}

}  // namespace

std::string temp_path(const std::string& file_name) { return (process_folder() / file_name).string(); }

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that is missing or cannot be opened gives an empty string, just like an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string last_error() {
  char buffer[1000];
  int length = 0;
  DsGetErrMsg(buffer, sizeof buffer, &length);
  // The length is capped at 999, so a reported length beyond the buffer does not make the string
  // read past its end.
  return std::to_string(DsGetErrno()) + ": " + std::string(buffer, static_cast<size_t>(std::min(length, 999)));
}

// Class 1 is read as text, class 3 as a date and other classes as a number. A failed read gives
// "ERR" and a missing value "NA", so both show up in the compared rows.
std::string cell_text(DsHandle h, int column, int cls) {
  value_spec spec;
  int result = 0, state = 0;
  if (cls == 1) {
    spec.type = 2;
    spec.width = 200000;
    std::string buffer(200001, '\0');
    if (DsReadElem(h, &result, column, &spec, buffer.data(), &state)) return "ERR";
    if (state != 0) return "NA";
    return std::string(buffer.c_str());
  }
  spec.type = cls == 3 ? 30 : 20;
  spec.width = 8;
  double v = 0;
  if (DsReadElem(h, &result, column, &spec, &v, &state)) return "ERR";
  if (state != 0 || std::isnan(v)) return "NA";
  if (cls == 3) {
    int y = 0, m = 0, d = 0;
    // floor drops the time of day towards the earlier day, also before day zero: -0.25 belongs to
    // day -1, while a plain cast would give 0.
    tabrix::cal::date_ymd(static_cast<int>(std::floor(v)), y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
  }
  char text[64];
  // to_chars picks the shortest text that reads back as the same double, and plain notation on a
  // tie: 1.0 gives "1" and 70000 gives "70000", but 100000 gives "1e+05".
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

DsHandle open_table_for_writing(int code, const std::string& path, const std::string& options,
                                const std::vector<column_decl>& columns) {
  std::filesystem::remove(path);
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0) != 0) {
    ADD_FAILURE() << last_error();
    return nullptr;
  }
  // The handle is returned with the table open and the columns declared, but without
  // DsCommitHeader having been called. On failure it is closed here and the caller gets null, with
  // the test already marked as failed.
  bool ok = DsOpenTable(h, options.c_str(), 1, 0) == 0 && DsSetVarCount(h, static_cast<int>(columns.size())) == 0;
  for (size_t i = 0; ok && i < columns.size(); ++i) {
    value_spec spec;
    spec.type = columns[i].type;
    spec.width = columns[i].width;
    ok = DsSetVar(h, static_cast<int>(i), columns[i].name, "", "", &spec) == 0;
  }
  if (!ok) {
    ADD_FAILURE() << last_error();
    DsCloseDataset(h);
    return nullptr;
  }
  return h;
}

void put_text(DsHandle h, int column, const char* text) {
  value_spec spec;
  spec.type = 2;
  spec.width = static_cast<int>(std::strlen(text));
  int result = -1;
  // ASSERT_EQ leaves just this helper; the calling test goes on after a failure unless it checks
  // for one.
  ASSERT_EQ(DsWriteElem(h, &result, column, &spec, text, 0), 0) << last_error();
}

void put_number(DsHandle h, int column, double v, int state, int type) {
  value_spec spec;
  spec.type = type;
  spec.width = 8;
  int result = -1;
  ASSERT_EQ(DsWriteElem(h, &result, column, &spec, &v, state), 0) << last_error();
}

bool read_dataset_table(int code, const std::string& path, const std::string& options, read_table& out) {
  // Clearing first keeps rows of an earlier read out of the result when a caller uses the same
  // object again.
  out = read_table();
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return false;
  bool ok = false;
  do {
    if (DsOpenTable(h, options.c_str(), 0, 0)) break;
    int count = 0;
    if (DsGetVarCount(h, &count)) break;
    bool failed = false;
    for (int i = 0; i < count; ++i) {
      char name[256];
      value_spec spec;
      failed = DsGetVar(h, i, name, sizeof name, nullptr, 0, nullptr, 0, &spec) != 0;
      if (failed) break;
      int cls = 0, width = 0;
      DsDecodeVarFormat(&cls, &width, &spec);
      out.names.push_back(name);
      out.classes.push_back(cls);
    }
    if (failed) break;
    DsGetColHeadRowCount(h, &out.heading_rows);
    char info[1000];
    int value = 0;
    DsGetOpenTableInfo(h, info, sizeof info, &value);
    out.open_info = info;
    int more = 0;
    // A row is read and its end checked in one condition: when DsReadRow succeeds but sets more to
    // 0, there is no row to collect. failed keeps the difference between that normal end and an
    // error.
    while (!(failed = DsReadRow(h, &more) != 0) && more) {
      std::vector<std::string> row;
      for (int i = 0; i < count; ++i) row.push_back(cell_text(h, i, out.classes[static_cast<size_t>(i)]));
      out.rows.push_back(row);
    }
    if (failed) break;
    ok = DsCloseTable(h) == 0;
  } while (false);
  DsCloseDataset(h);
  return ok;
}

bool read_text_table(const std::string& path, const std::string& options, read_table& out) {
  // The code -1 names no format; the Stata tests read .dta files this way, while their direct
  // calls pass 100.
  return read_dataset_table(-1, path, options, out);
}

}  // namespace tabrixio_test
