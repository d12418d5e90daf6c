/*
 * Writes whole tables given as texts through the exported interface and runs other programs on the
 * results. write_table drives a fixed order of calls: open the dataset, let the caller add label
 * tables, open the data table, declare the columns, commit the header, write the rows, then close
 * the table and the dataset. write_cell turns each text into the value its column type needs, with
 * "NA" as the missing value. Reading is handed on to the text driver, and run_python puts a
 * snippet into a script in the process's temporary folder and returns what it prints.
 */
#include "libs/tabrixio/interface/tests/stats_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "libs/common/calendar/calendar_core.h"

namespace tabrixio_test {

std::string sample_path(const std::string& file_name) { return std::string(TABRIXIO_TEST_DATA) + "/" + file_name; }

// The table is opened for writing and closed again here, so it has to run while no other table is
// open on the handle. Column 0 takes the number and column 1 its text, whose width is counted in
// bytes. After a failure the table is left open for the caller to deal with.
bool write_label_table(DsHandle h, const std::string& name, const std::vector<std::pair<double, std::string>>& labels) {
  if (DsOpenTable(h, name.c_str(), 1, 0)) return false;
  for (const auto& [value, label] : labels) {
    int result = 0;
    value_spec number;
    number.type = 20;
    value_spec text;
    text.type = 2;
    text.width = static_cast<int>(label.size());
    if (DsWriteElem(h, &result, 0, &number, &value, 0) || DsWriteElem(h, &result, 1, &text, label.c_str(), 0) || DsWriteRow(h, -1))
      return false;
  }
  return DsCloseTable(h) == 0;
}

namespace {

bool write_cell(DsHandle h, int column, const column_def& c, const std::string& text) {
  int result = 0;
  const bool missing = text == "NA";
  if (c.type == 1 || c.type == 2) {
    value_spec spec;
    spec.type = 2;
    spec.width = static_cast<int>(text.size());
    return DsWriteElem(h, &result, column, &spec, missing ? "" : text.c_str(), missing ? 1 : 0) == 0;
  }
  value_spec spec;
  double v = 0;
  // The codes 24 to 32 are treated as dates: the text is split into year, month and day and passed
  // as a day number under type 30. Other columns that are not texts go through strtod as type 20.
  if (c.type >= 24 && c.type <= 32) {
    spec.type = 30;
    if (!missing) {
      int y = 0, m = 0, d = 0;
      std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d);
      tabrix::cal::CalDate date;
      tabrix::cal::date_from_ymd(date, y, m, d, -1);
      v = date.day;
    }
  } else {
    spec.type = 20;
    if (!missing) v = std::strtod(text.c_str(), nullptr);
  }
  // For a missing value v stays 0 and the state 1 marks the cell as missing.
  return DsWriteElem(h, &result, column, &spec, &v, missing ? 1 : 0) == 0;
}

}  // namespace

bool write_table(int code, const std::string& path, const std::string& version, const std::vector<column_def>& columns,
                 const std::vector<text_row>& rows, void (*before_data)(DsHandle)) {
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), 3, 1, version.c_str(), "", "", 0, 0, nullptr, 0, 0, 0, 0)) return false;
  bool ok = false;
  // The loop body runs once; break is the way out on failure, so that DsCloseDataset below is
  // reached on every path after a successful open.
  do {
    if (before_data) before_data(h);
    if (DsOpenTable(h, "<data table>", 1, 0)) break;
    if (DsSetVarCount(h, static_cast<int>(columns.size()))) break;
    bool defined = true;
    for (size_t i = 0; i < columns.size() && defined; ++i) {
      value_spec spec;
      spec.type = columns[i].type;
      spec.width = columns[i].width;
      spec.decimals = 0;
      defined = DsSetVar(h, static_cast<int>(i), columns[i].name.c_str(), columns[i].label.c_str(), columns[i].value_map.c_str(), &spec) == 0;
    }
    if (!defined || DsCommitHeader(h)) break;
    bool written = true;
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size() && written; ++i) written = write_cell(h, static_cast<int>(i), columns[i], row[i]);
      if (!written || DsWriteRow(h, -1)) {
        written = false;
        break;
      }
    }
    if (!written) break;
    ok = DsCloseTable(h) == 0;
  } while (false);
  // Closing can fail as well, and a table whose dataset did not close properly counts as not
  // written.
  if (DsCloseDataset(h)) ok = false;
  return ok;
}

std::vector<std::string> column_values(const read_table& t, const std::string& name) {
  std::vector<std::string> out;
  // If two columns share the name, the values of both are returned, one column after the other.
  for (size_t c = 0; c < t.names.size(); ++c)
    if (t.names[c] == name)
      for (const auto& r : t.rows) out.push_back(r[c]);
  return out;
}

bool read_table_named(const std::string& path, const std::string& table, read_table& out) {
  return read_text_table(path, table, out);
}

std::string run_command(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return "SKIP";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string run_python(const std::string& code) {
  if (!std::filesystem::exists("/usr/bin/python3")) return "SKIP";
  // One script per process: CTest runs the tests of this program side by side.
  const std::string script = temp_path("snippet_" + std::to_string(getpid()) + ".py");
  // The prefix imports pandas as pd for the snippets. When it is missing the script prints SKIP
  // and ends normally, and since stderr is merged into the output, a Python error shows up in the
  // failed comparison.
  write_file(script, "import sys\ntry:\n    import pandas as pd\nexcept ImportError:\n    print('SKIP'); sys.exit(0)\n" + code);
  return run_command("/usr/bin/python3 " + script + " 2>&1");
}

bool have_pspp() { return std::filesystem::exists("/usr/bin/pspp"); }

}  // namespace tabrixio_test
