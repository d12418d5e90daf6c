/*
 * Drives spreadsheet datasets through the exported C interface, so that tests can state tables as
 * plain texts. Listing and writing each open their own handle and close it before they return, so
 * no state passes between calls. Reading goes to the shared read_dataset_table. Writing follows
 * the order the interface expects: open the table, set the variable count, describe each variable,
 * write the elements row by row, then close the table and the dataset.
 */
#include "libs/tabrixio/interface/tests/spreadsheet_driver.h"

#include "libs/common/calendar/calendar_core.h"
#include "libs/tabrixio/interface/tabrixio.h"

namespace tabrixio_test {

std::string spreadsheet_data(const std::string& file_name) {
  return std::string(TABRIXIO_TEST_DATA) + "/" + file_name;
}

bool list_workbook(int code, const std::string& path, workbook_tables& out) {
  // Clears what an earlier call left, so a failed open returns an empty list. A failure in the
  // loop can leave a partial one.
  out = workbook_tables();
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return false;
  int count = 0;
  bool ok = DsGetTableCount(h, &count) == 0 && DsGetDefaultTable(h, &out.default_table) == 0;
  for (int i = 0; ok && i < count; ++i) {
    char name[300], description[300];
    int kind = 0;
    ok = DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i) == 0;
    out.names.push_back(name);
    out.descriptions.push_back(description);
  }
  DsCloseDataset(h);
  return ok;
}

bool read_sheet(int code, const std::string& path, const std::string& options, read_table& out) {
  return read_dataset_table(code, path, options, out);
}

bool write_sheet(int code, const std::string& path, const std::string& options,
                 const std::vector<write_column>& columns, int disposition) {
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, code, path.c_str(), disposition, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return false;
  bool ok = false;
  // A loop that runs once: each break leads to the single DsCloseDataset below, with ok still
  // false.
  do {
    if (DsOpenTable(h, options.c_str(), 1, 0)) break;
    if (DsSetVarCount(h, static_cast<int>(columns.size()))) break;
    bool failed = false;
    for (size_t i = 0; i < columns.size() && !failed; ++i) {
      value_spec spec;
      // Text is declared 64 wide; dates and numbers are passed as 8-byte doubles.
      spec.type = columns[i].cls == 1 ? 2 : columns[i].cls == 3 ? 30 : 20;
      spec.width = columns[i].cls == 1 ? 64 : 8;
      failed = DsSetVar(h, static_cast<int>(i), columns[i].name.c_str(), "", "", &spec) != 0;
    }
    if (failed) break;
    // The first column sets the row count, so every other column needs at least as many values.
    const size_t rows = columns.empty() ? 0 : columns[0].values.size();
    for (size_t r = 0; r < rows && !failed; ++r) {
      for (size_t i = 0; i < columns.size() && !failed; ++i) {
        const std::string& v = columns[i].values[r];
        value_spec spec;
        int result = 0;
        // The text "NA" is the missing mark in text columns too, so it cannot be written as a
        // value.
        const int state = v == "NA" ? 1 : 0;
        if (columns[i].cls == 1) {
          spec.type = 2;
          spec.width = static_cast<int>(v.size());
          failed = DsWriteElem(h, &result, static_cast<int>(i), &spec, v.c_str(), state) != 0;
        } else {
          double x = 0;
          if (state == 0 && columns[i].cls == 3) {
            tabrix::cal::CalDate d;
            // Fixed positions are cut out: "2024-01-31" gives 2024, 1 and 31. The text has to be
            // in YYYY-MM-DD form, as std::stoi throws when it finds no number.
            tabrix::cal::date_from_ymd(d, std::stoi(v.substr(0, 4)), std::stoi(v.substr(5, 2)),
                                       std::stoi(v.substr(8, 2)), 0);
            x = d.day;
          } else if (state == 0) {
            x = std::stod(v);
          }
          spec.type = columns[i].cls == 3 ? 30 : 20;
          spec.width = 8;
          failed = DsWriteElem(h, &result, static_cast<int>(i), &spec, &x, state) != 0;
        }
      }
      if (!failed) failed = DsWriteRow(h, 0) != 0;
    }
    if (failed) break;
    ok = DsCloseTable(h) == 0;
  } while (false);
  // Closing the dataset can still fail after all rows were accepted, so its result counts as well.
  if (DsCloseDataset(h)) ok = false;
  return ok;
}

}  // namespace tabrixio_test
