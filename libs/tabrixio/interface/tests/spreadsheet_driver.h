#pragma once
// Spreadsheet datasets through the exported interface for the tests: the table list of a
// workbook, a table read back as texts, and a table written from texts.
#include <string>
#include <vector>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {

std::string spreadsheet_data(const std::string& file_name);

struct workbook_tables {
  std::vector<std::string> names;
  std::vector<std::string> descriptions;
  int default_table = -1;
};

// code: 115, 118, 121. False with last_error() set on failure.
bool list_workbook(int code, const std::string& path, workbook_tables& out);
bool read_sheet(int code, const std::string& path, const std::string& options, read_table& out);

struct write_column {
  std::string name;
  int cls = 2;  // 1 text, 2 number, 3 date (texts YYYY-MM-DD)
  std::vector<std::string> values;  // "NA" is missing
};
// Writes one table (disposition 3: create or replace).
bool write_sheet(int code, const std::string& path, const std::string& options,
                 const std::vector<write_column>& columns, int disposition = 3);

}  // namespace tabrixio_test
