#pragma once
// Helpers of the statistics-package tests: sample files shipped beside the tests, writing a
// table through the exported interface, and running Debian's readers of these formats.
#include <string>
#include <utility>
#include <vector>

#include "libs/tabrixio/interface/tabrixio.h"
#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {

std::string sample_path(const std::string& file_name);

struct column_def {
  column_def(std::string n, int t, int w = 0, std::string l = std::string(), std::string map = std::string())
      : name(std::move(n)), type(t), width(w), label(std::move(l)), value_map(std::move(map)) {}
  std::string name;
  int type;   // field type of the column
  int width;  // texts
  std::string label;
  std::string value_map;
};

// One row of texts: "NA" is a missing value; numbers in decimal; dates as YYYY-MM-DD.
using text_row = std::vector<std::string>;

// Writes `rows` into the data table of a dataset of `code` created or replaced at `path`; false
// with the error recorded.
// `before_data` runs on the open dataset before the data table is opened (value-label tables).
bool write_table(int code, const std::string& path, const std::string& version, const std::vector<column_def>& columns,
                 const std::vector<text_row>& rows, void (*before_data)(DsHandle) = nullptr);
// Writes a two-column label table (numbers and their labels) on an open dataset.
bool write_label_table(DsHandle h, const std::string& name, const std::vector<std::pair<double, std::string>>& labels);

// Reads one table of a dataset opened by file name; `table` is the table name ("" for data).
bool read_table_named(const std::string& path, const std::string& table, read_table& out);
// The texts of the named column of a table read, top to bottom (none when no column has the name).
std::vector<std::string> column_values(const read_table& t, const std::string& name);

// Runs a Python snippet with Debian's interpreter; its standard output, or "SKIP" when pandas
// (or the interpreter) is missing.
std::string run_python(const std::string& code);
bool have_pspp();
std::string run_command(const std::string& command);

}  // namespace tabrixio_test
