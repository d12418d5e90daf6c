#pragma once
// A small host of the exported interface for the tests: writes sample files and reads a whole
// table back as texts ("NA" for missing values, dates as YYYY-MM-DD, numbers in shortest form).
#include <string>
#include <vector>

#include "libs/tabrixio/interface/tabrixio.h"

namespace tabrixio_test {

struct read_table {
  std::vector<std::string> names;
  std::vector<int> classes;  // 1 text, 2 number, 3 date
  std::vector<std::vector<std::string>> rows;
  std::string open_info;
  int heading_rows = 0;
};

std::string temp_path(const std::string& file_name);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
std::string last_error();
// Column column of the current row as text: cls 1 text, 2 number, 3 date (YYYY-MM-DD); "NA"
// for a missing value, "ERR" when the read fails.
std::string cell_text(DsHandle h, int column, int cls);

// A column declared for writing: type 2 text, 20 number or 30 date; width -1 leaves it unset.
struct column_decl {
  const char* name;
  int type;
  int width = -1;
};
// Creates (or replaces) the file as a dataset of format `code` and opens a table on it for writing
// with `options` and these columns, the header not committed yet; nullptr, the test failed, when a
// step fails.
DsHandle open_table_for_writing(int code, const std::string& path, const std::string& options,
                                const std::vector<column_decl>& columns);

// One cell of the row being written: a text, or a number (type 20) or date (type 30) with its
// missing state; a failing write fails the test.
void put_text(DsHandle h, int column, const char* text);
void put_number(DsHandle h, int column, double v, int state, int type = 20);

// Opens the file as a dataset of format `code` and reads the table opened with `options`; false
// with the error recorded when a step fails.
bool read_dataset_table(int code, const std::string& path, const std::string& options, read_table& out);
// The same for a text dataset.
bool read_text_table(const std::string& path, const std::string& options, read_table& out);

}  // namespace tabrixio_test
