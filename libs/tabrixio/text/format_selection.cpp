/*
 * Settles the format text of a table and compiles it. The option map is first reduced to a single
 * format entry where the layout needs one; a reader without one asks for a default by layout, and
 * a writer has one built from its columns. compile_table_format comes last: it turns the text into
 * the program and hands field count, lines and length back to the layout.
 */
#include "libs/tabrixio/text/format_selection.h"

#include <algorithm>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/framework/value_cell.h"
#include "libs/tabrixio/text/format_converters.h"

namespace tabrix::io {
namespace {

[[noreturn]] void bad_settings(const std::string& text) { raise(1925, text); }

bool has(const option_map& map, const char* key) { return map.count(key) != 0; }

std::string parenthesised(const std::string& text) {
  if (!text.empty() && text.front() != '(') return "(" + text + ")";
  return text;
}

}  // namespace

void convert_record_format(option_map& map, text_layout& L, bool reading) {
  for (const char* key : {"fformat", "cformat"}) {
    if (!has(map, key)) continue;
    if (has(map, "format")) bad_settings(std::string(key) + " and format options cannot be used together");
    if (L.is_binary) bad_settings(std::string(key) + " option not allowed with binary files");
    std::string format;
    const std::string& statement = map.at(key);
    const bool ok = key[0] == 'f' ? fortran_to_format(format, statement, reading)
                                  : c_format_to_format(format, statement, reading);
    if (!ok) bad_settings(std::string(key) + " string invalid");
    // The result replaces the foreign option, so later steps see just format. statement refers
    // into the map, which is why the entry is erased after the conversion.
    map["format"] = format;
    map.erase(key);
    if (L.colhead_auto) L.colhead_count = 0, L.colhead_auto = false;
    break;
  }
  // Column ranges of text files are read by the fixed-column reader; binary records and
  // writing need a format.
  if (!has(map, "fformat") && !has(map, "cformat") && has(map, "rformat") && (L.is_binary || !reading)) {
    if (has(map, "format")) bad_settings("rformat and format options cannot be used together");
    std::string format, names;
    int32_t count = 0;
    if (!rformat_to_format(format, names, count, map.at("rformat"))) bad_settings("rformat string invalid");
    map["format"] = format;
    if (!has(map, "names")) {
      L.names = split_name_list(names, true);
      // count takes in line breaks as well as entries, so the list is stretched or cut to it; a
      // negative count gives an empty list.
      L.names.resize(static_cast<size_t>(std::max<int32_t>(count, 0)));
      map["names"] = names;
      // Mode 3 turns heading rows into descriptions, so they do not compete with the names from
      // the column list.
      if (!has(map, "namepos")) L.namepos_mode = 3;
    }
    map.erase("rformat");
  }
  L.format = has(map, "format") ? map.at("format") : std::string();
  L.types = has(map, "types") ? map.at("types") : std::string();
}

std::string default_read_format(const text_layout& L, bool recfields_given) {
  if (L.is_binary) {
    if (L.fieldtype == 3 && L.reclen > 0) return "A" + std::to_string(L.reclen);
    bad_settings("binary files require an explicit format");
  }
  switch (L.fieldtype) {
    case 2:
      if (!recfields_given) bad_settings("files with streamed fields require an explicit format");
      return std::to_string(L.recfields) + "W";
    case 3: {
      if (L.reclines <= 1) return "1W";
      // The first line is already in place, so the loop adds the others: reclines 3 gives
      // (1W/1W/1W).
      std::string f = "(1W";
      for (uint32_t i = 1; i < L.reclines; ++i) f += "/1W";
      return f + ")";
    }
    case 0:
      // A recfields count of 5 gives 5W when a record is one line. Otherwise the empty result
      // makes compile_table_format raise 1925.
      if (recfields_given && L.reclines == 1) return std::to_string(L.recfields) + "W";
      return std::string();
    default:
      return std::string();
  }
}

std::string build_write_format(std::vector<ds_variable>& columns, const text_layout& L) {
  std::string format;
  if (L.is_binary) {
    for (ds_variable& v : columns) {
      if (!format.empty()) format += ",";
      const int32_t cls = storage_type_class(v.spec.type);
      if (cls == 1) {
        format += "A" + std::to_string(std::max(v.spec.width, 1) + (L.string_format == 2 ? 1 : 0));
      } else if (cls == 3) {
        // The column type follows the field, because open_program_write checks the compiled fields
        // against the column types afterwards.
        v.spec.type = 30, v.spec.width = 8;
        format += "D8";  // a date is written as its day number in an 8-byte double
      } else {
        v.spec.type = 20, v.spec.width = 8;
        format += "F";
      }
    }
    return format;
  }
  if (L.fieldtype == 1) {
    for (const ds_variable& v : columns) {
      // Three numeric columns give F12,X1,F12,X1,F12.
      if (!format.empty()) format += ",X1,";
      const int32_t cls = storage_type_class(v.spec.type);
      if (cls == 1) format += "A" + std::to_string(std::max(v.spec.width, 1));
      else if (cls == 3) format += "D12";
      else format += "F12";
    }
    return format;
  }
  return std::to_string(columns.size()) + "W";
}

void compile_table_format(format_program& p, text_layout& L, const std::string& format, bool reading) {
  if (format.empty()) bad_settings("insufficient information to determine file format");
  p.field_count = 0;
  p.text = parenthesised(format);
  if (!compile_format(p, L, reading, false)) raise(1921, "bad format string '" + format + "'");
  L.recfields = p.field_count;
  // max_line counts from zero: a format reaching a third line has max_line 2 and needs reclines 3.
  // A larger reclines from the options is kept.
  L.reclines = std::max<uint32_t>(L.reclines, static_cast<uint32_t>(p.max_line + 1));
  if (L.reclen <= 0) L.reclen = p.extent;
  if (!L.types.empty()) {
    p.text = parenthesised(L.types);
    if (!compile_format(p, L, reading, true)) raise(1921, "bad types string '" + L.types + "'");
  }
}

}  // namespace tabrix::io
