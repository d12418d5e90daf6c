/*
 * Presents an HTML page as a read-only dataset. The constructor reads the whole page and gives it
 * to the scanner, which lists the candidate tables. open_table picks one by name or takes the
 * scanner's default, turns its rows into lines of text and opens them through a formatted_file,
 * which does the rest of the reading. One table can be open at a time, so close_table must come
 * before the next open_table.
 */
#include "libs/tabrixio/text/html_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/text/file_options.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;

namespace tabrix::io {
namespace {

constexpr const char* kTableOptions[] = {"table", "skip", "skiprow", "datefmt", "format", "names", "descriptions",
                                         "colhead", "label", "namepos", "na", "scan", "firstobs", "lastobs",
                                         "badfield", "rawfields", "byrow", "types", "colheadnames"};

// An empty value gives the bare key. A value with a blank or comma is quoted so that it stays one
// option, as in na="n a", unless it starts with a parenthesis.
std::string option_text(const std::string& key, const std::string& value) {
  if (value.empty()) return key;
  if ((value.find(' ') != std::string::npos || value.find(',') != std::string::npos) && value[0] != '(')
    return key + "=\"" + value + "\"";
  return key + "=" + value;
}

// "Table" and the 1-based index in at least two digits.
int32_t table_index_of(const std::string& name) {
  if (name.size() <= 5) return -1;
  for (size_t i = 0; i < 5; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != "table"[i]) return -1;
  const std::string digits = trim_white_space(name.substr(5));
  if (digits.empty()) return -1;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  // Nine digits fit an int32_t, so std::stoi cannot overflow below.
  if (digits.size() > 9) return -1;
  const int32_t n = std::stoi(digits);
  // The digits must be spelled as numbered_name spells them: "Table02" gives index 1, but "Table2"
  // is refused because 2 is written "02".
  return numbered_name("", n) == digits ? n - 1 : -1;
}

}  // namespace

html_file::html_file(const open_request& r) : name_(r.name) {
  // Binary mode leaves line ends as they are; the scanner folds CR LF itself.
  std::ifstream in(r.name, std::ios::binary);
  if (!in) raise(104, r.name);
  std::stringstream page;
  page << in.rdbuf();
  scanner_ = std::make_unique<html_scanner>(r.name, page.str());
}

bool html_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  if (index < 0 || index >= get_table_count()) return false;
  name = numbered_name("Table", index + 1);
  description = scanner_->tables()[static_cast<size_t>(index)].caption;
  *kind = 0;
  return true;
}

void html_file::open_table(const std::string& spec, int32_t mode, int32_t) {
  if (open_) raise(1904);
  if (mode == 1) raise_read_only();
  std::string text = trim_white_space(spec);
  // A spec that is just a data table name holds no options, so the default table is taken.
  if (is_data_table_name(text)) text.clear();
  option_map map;
  split_file_options(map, text);
  for (const auto& [key, value] : map) {
    bool known = false;
    for (const char* k : kTableOptions) known = known || key == k;
    if (!known) raise(1923, value.empty() ? key : key + "=" + value);
  }
  std::string table_name = map.count("table") ? map["table"] : std::string();
  map.erase("table");
  // skiprow stands in for skip when skip itself is not given.
  if (map.count("skiprow") && !map.count("skip")) map["skip"] = map["skiprow"], map.erase("skiprow");
  int32_t index;
  if (table_name.empty()) {
    // The default is -1 when the scanner kept no table, and the range check below then raises
    // 1902.
    index = scanner_->default_table();
    table_name = numbered_name("Table", index + 1);
  } else {
    index = table_index_of(table_name);
  }
  if (index < 0 || index >= get_table_count()) raise(1902, table_name);
  const html_table_entry& entry = scanner_->tables()[static_cast<size_t>(index)];
  std::string rest;
  // Walking the list rather than the map gives the options a fixed order.
  for (const char* k : kTableOptions) {
    const auto it = map.find(k);
    if (it == map.end()) continue;
    if (!rest.empty()) rest += ", ";
    rest += option_text(k, it->second);
  }
  std::string options = "ftype=ascii, rectype=crlf";
  // Rows ahead of the first one with several cells, such as a title, are skipped unless the caller
  // gave skip. One title row gives skip=1.
  if (!map.count("skip") && entry.first_wide_row > 0) options += ", skip=" + std::to_string(entry.first_wide_row);
  options += entry.kind == 6 ? ", delim=tab, quotes=none" : ", delim=space";
  if (!rest.empty()) options += ", " + rest;
  // The table's rows as lines: cells joined by TAB (cells hold no TAB or line break).
  std::string lines;
  for (const auto& row : scanner_->table_rows(index)) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) lines.push_back('\t');
      lines += row[c];
    }
    lines += "\n";
  }
  auto table = std::make_unique<formatted_file>(name_, std::move(lines));
  table->open_table(options, 0, 0);
  std::string detail;
  int32_t unused = 0;
  table->get_open_table_info(detail, &unused);
  // Stored only after the text engine has accepted the options, so a raise above leaves no table
  // open.
  open_ = std::move(table);
  open_info_ = "table=" + table_name;
  if (!rest.empty()) open_info_ += ", " + rest;
  // What was guessed is reported so that the host can reopen the same table.
  const size_t colhead = detail.find(", colhead=");
  // Copies everything from colhead to the end of the engine's text, not colhead alone.
  if (colhead != std::string::npos && !map.count("colhead")) open_info_ += detail.substr(colhead);
}

void html_file::close_table() {
  if (!open_) raise(1905);
  open_.reset();
}

void html_file::get_open_table_info(std::string& text, int32_t* value) {
  text = open_info_;
  *value = -1;
}

formatted_file& html_file::table() {
  if (!open_) raise(1905);
  return *open_;
}

void html_file::raise_read_only() { raise(1900, "HTML file(*.htm, *.html) "); }

void register_html_format() {
  // The same number that html_file::get_format returns.
  register_dataset_constructor(117, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<html_file>(r);
  });
}

}  // namespace tabrix::io
