/*
 * Answers two kinds of question from one constant table: what a format code means, and which
 * format a file name stands for. Lookups by index or code hand out pointers into the table, which
 * live as long as the program. identify_format cleans the name, then either asks
 * identify_data_source when there is no dot or compares the extension with the filter patterns row
 * by row. The first row that matches wins, so the order of the rows is part of the behaviour.
 */
#include "libs/tabrixio/framework/format_table.h"

#include <sstream>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/dataset_factory.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;

namespace tabrix::io {
namespace {

// Rows are searched from the top, so shared extensions depend on position: 104 and 113 both list
// *.dat, and 104 gets the first try. The closing row with code -1 is the end mark that
// format_count looks for; new rows go before it.
constexpr ds_format_record kFormats[] = {
    {100, "Stata file", "stata", "dta", "*.dta", "v5;v6;v7;v7/SE", "File Name", "", 0x8201, nullptr},
    {101, "SPSS file", "spss", "sav", "*.sav", "", "File Name", "", 0x6601, nullptr},
    {102, "SPSS Portable file", "spssport", "por", "*.por", "", "File Name", "", 0x6601, nullptr},
    {103, "SAS Transport (XPORT) file", "sasxport", "xpt", "*.xpt; *.stx; *.tpt", "", "File Name", "", 0x101, nullptr},
    {104, "Gauss Dataset file", "gauss", "dat", "*.dat", "", "File Name", "", 0x1, nullptr},
    {120, "vOVUR file", "vovur", "dbf", "*.dbf", "", "File Name", "", 0x50001, nullptr},
    {115, "Excel 97-2003 file", "excel", "xls", "*.xls", "", "File Name", "", 0x1001, "Biff8;Biff5;Biff4;Biff3;Biff"},
    {118, "Lotus 123 file", "lotus", "wk1", "*.wk1; *.wk3; *.wks", "", "File Name", "", 0x41001, nullptr},
    {113, "Text file", "text;txt", "txt", "*.txt; *.csv; *.prn; *.dat", "", "File Name", "", 0xa1001, "Text;CSV"},
    {114, "Binary file", "binary", "bin", "*.bin", "", "File Name", "", 0x21001, nullptr},
    {117, "HTML file", "html", "htm", "*.htm; *.html", "", "File Name", "", 0x31001, nullptr},
    {116, "SAS Program file", "sasprog", "sas", "*.sas", "", "File Name", "", 0x10701, nullptr},
    {105, "Access file", "access", "mdb", "*.mdb; *.accdb", "", "File Name", "", 0x909, nullptr},
    {106, "SAS file", "SAS", "sd2", "*.ssd; *.sd2; *.sd7; *.ssd01; *.ssd04; *.sas7bdat", "", "File Name", "", 0x50901, nullptr},
    {110, "SQL Server database", "sqlserver", "", "", "", "Database Name", "Server", 0x91e, nullptr},
    {111, "Oracle database", "oracle", "", "", "", "Schema Name", "Service Name", 0x90e, nullptr},
    {112, "DB2 database", "db2", "", "", "", "Schema Name", "Database Alias", 0x90e, nullptr},
    {107, "ODBC Dsn file", "dsn", "dsn", "*.dsn", "", "File Name", "", 0x901, nullptr},
    {108, "ODBC Query file", "msquery", "dqy", "*.dqy", "", "File Name", "", 0x10001, nullptr},
    {109, "ODBC Data Source", "odbc", "", "", "", "Data Source", "", 0x908, nullptr},
    {121, "Excel file", "excelxml", "xlsx", "*.xlsx; *.xlsm", "", "File Name", "", 0x81001, nullptr},
    {122, "SAS file", "SAS", "sd2", "*.sd2; *.sas7bdat", "", "File Name", "", 0x10001, nullptr},
    {124, "Tableau Data Extract", "TDE", "tde", "*.tde", "", "File Name", "", 0x301001, nullptr},
    {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr},
};

}  // namespace

// The rows are counted on the first call and the result is kept; the end row is not included.
int32_t format_count() {
  static const int32_t count = [] {
    int32_t n = 0;
    while (kFormats[n].code != -1) ++n;
    return n;
  }();
  return count;
}

// The upper bound is the count without the end row, so a caller can step through indexes from 0
// until null comes back and never sees that row's null strings.
const ds_format_record* format_by_index(int32_t index) {
  return index >= 0 && index < format_count() ? &kFormats[index] : nullptr;
}

// Asking for -1 gives null as well, because the loop stops before the end row.
const ds_format_record* format_by_code(int32_t code) {
  for (int32_t i = 0; i < format_count(); ++i)
    if (kFormats[i].code == code) return &kFormats[i];
  return nullptr;
}

std::string format_description(int32_t code) {
  const ds_format_record* r = format_by_code(code);
  return r ? r->description : "???";
}

// Trimming happens once, before the quotes go, so blanks inside the quotes stay. The second scan
// stops at a, which makes a name of nothing but quotes come out empty.
std::string clean_dataset_name(const std::string& name) {
  std::string s = trim_spaces(name);
  size_t a = 0, b = s.size();
  while (a < b && s[a] == '"') ++a;
  while (b > a && s[b - 1] == '"') --b;
  return s.substr(a, b - a);
}

// The length 29 is the 12 characters of the prefix, 16 characters that are not examined, and the
// closing bracket.
bool is_data_source_name(const std::string& name) {
  if (equal_ignoring_case(name, "<clipboard>")) return true;
  return name.size() == 29 && equal_ignoring_case(name.substr(0, 12), "<dataobject:") && name.back() == '>';
}

// The code is set to 113 before any test, so a caller that ignores a false result still holds a
// usable format.
bool identify_format(const std::string& raw_name, int32_t* code) {
  *code = 113;
  const std::string name = clean_dataset_name(raw_name);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    if (!is_data_source_name(name)) return false;
    const int32_t found = identify_data_source(name);
    if (found < 0) return false;
    *code = found;
    return true;
  }
  const std::string extension = trim_spaces(name.substr(dot + 1));
  for (int32_t i = 0; i < format_count(); ++i) {
    const ds_format_record& r = kFormats[i];
    // Skipped rows leave their extensions to later ones: .sd2 passes over 106, which has this
    // flag, and lands on 122.
    if (r.flags & kFormatNoExtensionMatch) continue;
    std::stringstream patterns(r.filter);
    std::string pattern;
    bool matched = false;
    while (std::getline(patterns, pattern, ';')) {
      // The filters put a blank after each semicolon, as in "*.xpt; *.stx", so the pieces after
      // the first need trimming before the leading "*." is cut off.
      pattern = trim_spaces(pattern);
      if (pattern.size() > 2 && equal_ignoring_case(pattern.substr(2), extension)) matched = true;
    }
    if (!matched) continue;
    // A .dat file is taken as 104 when the probe accepts it; otherwise the search goes on and
    // reaches 113.
    if (r.code == 104 && !probe_format(104, name)) continue;
    *code = r.code;
    return true;
  }
  return false;
}

std::string with_default_extension(const std::string& raw_name, const std::string& extension) {
  std::string name = clean_dataset_name(raw_name);
  const size_t dot = name.rfind('.');
  // Nine or more characters after the last dot count as part of the name: "run.2024results" with
  // "dta" becomes "run.2024results.dta", while "run.csv" and "run." stay as they are.
  if ((dot == std::string::npos || name.size() - dot - 1 >= 9) && !extension.empty()) name += "." + extension;
  return name;
}

}  // namespace tabrix::io
