// The command-language face of a table: name.proc(arguments) rest, name.@member(arguments) and
// the table's view words.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/display_format_text.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "output/tables/cell_address.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/cell_ranges.h"
#include "output/tables/cell_style_spec.h"
#include "output/tables/custom_date_formats.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"
#include "output/tables/table_save.h"
#include "output/tables/table_commands.h"
#include "output/tables/table_insert_delete.h"
#include "output/tables/table_views.h"
#include "core/objects/view_object.h"
#include "platform/tabrixcommon/na.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

// The procedure codes are compared as ranges in ProcPrintable, MethodOptions and HandleCommand, so
// their order matters: moving one can put it under another test. The member codes reach
// GetAttribute and are matched one by one.
enum TableCode : int {
  kViewTable = 0,
  kProcComment = 202,
  kProcSetIndent = 203,
  kProcSetHeight = 204,
  kProcSetWidth = 205,
  kProcSetJust = 206,
  kProcSetTextColor = 207,
  kProcSetFillColor = 208,
  kProcSetFont = 209,
  kProcSetLines = 210,
  kProcSetMerge = 211,
  kProcSetFormat = 212,
  kProcSave = 213,
  kProcInsertRow = 214,
  kProcInsertCol = 215,
  kProcDeleteRow = 216,
  kProcDeleteCol = 217,
  kProcTitle = 218,
  kProcCopyRange = 219,
  kProcCopyTable = 220,
  kProcSetPrefix = 221,
  kProcSetSuffix = 222,
  kProcInsertCells = 223,
  kProcDeleteCells = 224,
  kProcSort = 225,
  kProcTranspose = 226,
  kProcFixCol = 227,
  kProcFixRow = 228,
  kProcFixRowCol = 229,
  kMemberRows = 1629,
  kMemberCols = 1626,
  kMemberTitle = 1694,
  kMemberVal = 1695,
  kMemberColWidth = 1696,
  kMemberRowHeight = 1697,
  kMemberFind = 1700,
};

constexpr int kReachPastTable = 20;

// Several words share a code, such as SETBKCOLOR with SETFILLCOLOR or INSERTCELL with INSERTCELLS,
// so HandleCommand needs no case for the second spelling.
constexpr KeywordEntry kTableProcs[] = {
    {"TABLE", 0, kViewTable, 0},          {"SHEET", 0, kViewTable, 0},
    {"COMMENT", 0, kProcComment, 0},      {"SETINDENT", 0, kProcSetIndent, 0},
    {"SETHEIGHT", 0, kProcSetHeight, 0},  {"SETWIDTH", 0, kProcSetWidth, 0},
    {"SETJUST", 0, kProcSetJust, 0},      {"SETJUSTIFICATION", 0, kProcSetJust, 2},
    {"SETTEXTCOLOR", 0, kProcSetTextColor, 0}, {"SETFILLCOLOR", 0, kProcSetFillColor, 0},
    {"SETBKCOLOR", 0, kProcSetFillColor, 2},   {"SETFONT", 0, kProcSetFont, 0},
    {"SETLINES", 0, kProcSetLines, 0},    {"SETMERGE", 0, kProcSetMerge, 0},
    {"INSERTROW", 0, kProcInsertRow, 0},  {"INSERTCOL", 0, kProcInsertCol, 0},
    {"DELETEROW", 0, kProcDeleteRow, 0},  {"DELETECOL", 0, kProcDeleteCol, 0},
    {"TITLE", 0, kProcTitle, 0},          {"COPYRANGE", 0, kProcCopyRange, 0},
    {"COPYTABLE", 0, kProcCopyTable, 0},  {"SETPREFIX", 0, kProcSetPrefix, 0},
    {"SETSUFFIX", 0, kProcSetSuffix, 0},  {"INSERTCELL", 0, kProcInsertCells, 2},
    {"INSERTCELLS", 0, kProcInsertCells, 0}, {"DELETECELL", 0, kProcDeleteCells, 2},
    {"DELETECELLS", 0, kProcDeleteCells, 0}, {"SORT", 0, kProcSort, 0},
    {"TRANSPOSE", 0, kProcTranspose, 0},  {"FIXCOL", 0, kProcFixCol, 0},
    {"FIXROW", 0, kProcFixRow, 0},        {"FIXROWCOL", 0, kProcFixRowCol, 0},
    {"SAVE", 0, kProcSave, 0},            {"SETFORMAT", 0, kProcSetFormat, 0},
};
const KeywordTable kTableProcTable{kTableProcs, static_cast<int>(std::size(kTableProcs))};

// The second field tells whether the member is a number or a text, so it must agree with the
// SetNumber or SetText call that GetAttribute makes for it.
constexpr KeywordEntry kTableMembers[] = {
    {"@ROWS", kMemberNumber, kMemberRows, 0},        {"@COLS", kMemberNumber, kMemberCols, 0},
    {"@TITLE", kMemberText, kMemberTitle, 0},        {"@VAL", kMemberNumber, kMemberVal, 0},
    {"@COLWIDTH", kMemberNumber, kMemberColWidth, 0}, {"@ROWHEIGHT", kMemberNumber, kMemberRowHeight, 0},
    {"@FIND", kMemberText, kMemberFind, 0},
};
const KeywordTable kTableMemberTable{kTableMembers, static_cast<int>(std::size(kTableMembers))};

ClassDescriptor make_descriptor() {
  ClassDescriptor d;
  // Points at the table instead of copying it, so the table needs static lifetime.
  d.viewTable = &kTableProcTable;
  return d;
}
const ClassDescriptor kTableDescriptor = make_descriptor();

std::string unquote(const std::string& s) {
  const std::string t = trim_white_space(s);
  // Removes one outer pair only; blanks inside the quotes stay. A single quote mark is shorter
  // than a pair and comes back unchanged.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  return t;
}

// The argument list split at top-level commas (not inside quotes, brackets or parentheses),
// each word trimmed and upper-cased outside quotes; at most 50 words.
std::vector<std::string> argument_words(const std::string& text) {
  std::vector<std::string> words;
  // Blank text gives no words at all, while empty places between commas count: "1,,2" gives three
  // words, the second empty, and a closing comma adds an empty last one.
  if (trim_white_space(text).empty()) return words;
  std::string word;
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '[')) ++depth;
    if (!quoted && (c == ')' || c == ']')) --depth;
    if (!quoted && depth == 0 && c == ',') {
      words.push_back(upper_outside_quotes(trim_white_space(word)));
      word.clear();
      continue;
    }
    word += c;
  }
  words.push_back(upper_outside_quotes(trim_white_space(word)));
  if (words.size() > 50) words.resize(50);
  return words;
}

// The next blank-separated word of the rest, taken from its front.
std::string next_word(std::string& rest) {
  // Callers take an empty word as the end of the text, which is what further calls give once rest
  // is used up.
  rest = trim_white_space(rest);
  const size_t blank = rest.find_first_of(" \t");
  std::string word = rest.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
  return word;
}

// Takes the whole text or nothing: "12 " gives 12, "12x" fails, and so do infinities and NaN.
// value can be overwritten even when the result is false, so callers must not rely on what it held
// before.
bool read_number(const std::string& text, double& value) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value);
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  // Puts the split words back into one text for the readers that parse a range themselves.
  for (size_t i = 0; i < words.size(); ++i) out += (i ? "," : "") + words[i];
  return out;
}

std::string first_word(const std::vector<std::string>& words) { return words.empty() ? std::string() : words[0]; }

// The growing range policy: whole columns or rows resolve to the table; the range may reach 20
// past the table's size, and the table grows to hold its last cell unless grow is clear.
bool growing_range(Table& t, const std::vector<std::string>& words, int& c1, int& r1, int& c2, int& r2, bool grow) {
  if (!ParseCellRange(words, c1, r1, c2, r2, false)) return false;
  // A pair that is negative at both ends was not named, so a range that names only rows takes all
  // columns, and one that names only columns takes all rows.
  if (c1 < 0 && c2 < 0) {
    c1 = 0;
    c2 = t.Columns() - 1;
  }
  if (r1 < 0 && r2 < 0) {
    r1 = 0;
    r2 = t.Rows() - 1;
  }
  // The limit is on the last cell: with 5 columns, column index 24 is accepted and 25 refused.
  // Testing before EnsureCell keeps a mistyped address from growing the table by more than that.
  if (c1 < 0 || r1 < 0 || c2 >= t.Columns() + kReachPastTable || r2 >= t.Rows() + kReachPastTable) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring(grow ? first_word(words) : "cells specified are outside the range of the table."));
    return false;
  }
  // Without grow the range may still lie past the table, so the caller has to clip it, as
  // proc_indent does.
  return !grow || t.EnsureCell(c2, r2, true);
}

bool bounded_range(Table& t, const std::vector<std::string>& words, int& c1, int& r1, int& c2, int& r2, bool keepOrder) {
  return ParseTableRange(t, words, c1, r1, c2, r2, keepOrder, false, false);
}

// The cells of a general range specification (with its optional condition), growing the table.
bool for_each_spec_cell(Table& t, const std::vector<std::string>& words, const std::function<void(int, int)>& action) {
  return for_each_range_cell(t, joined(words), action);
}

// Column or row numbers of a column-kind or row-kind specification ("@ALL": every one).
bool spec_lines(Table& t, const std::vector<std::string>& words, bool columns, std::vector<int>& out) {
  const std::string text = joined(words);
  out.clear();
  if (upper_ascii(trim_white_space(text)) == "@ALL") {
    for (int i = 0; i < (columns ? t.Columns() : t.Rows()); ++i) out.push_back(i);
    return true;
  }
  // The constructor reports a bad specification through the error state, so that is tested before
  // the range is used.
  CellRangeSpec spec(text, columns, !columns, &t);
  if (ErrorCode() != 0) return false;
  const CellRef& r = spec.Range();
  // A column list must not name rows, nor a row list columns; the other pair stays negative when
  // it was not given.
  const bool namesOther = columns ? (r.firstRow >= 0 || r.lastRow >= 0) : (r.firstCol >= 0 || r.lastCol >= 0);
  const int first = columns ? r.firstCol : r.firstRow;
  const int last = columns ? r.lastCol : r.lastRow;
  if (namesOther || first < 0 || last >= (columns ? t.Columns() : t.Rows())) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring(text));
    return false;
  }
  // Without a condition the whole span counts; with one, only the lines that the specification
  // matches.
  if (spec.Condition().empty()) {
    for (int i = first; i <= last; ++i) out.push_back(i);
  } else if (columns) {
    spec.MatchingColumns(t, out);
  } else {
    spec.MatchingRows(t, out);
  }
  return ErrorCode() == 0;
}

bool proc_comment(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  int c1, r1, c2, r2;
  if (!bounded_range(t, words, c1, r1, c2, r2, false)) return false;
  if (c1 != c2 || r1 != r2) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring("more than 1 cell was specified."));
    return false;
  }
  const std::string text = trim_white_space(rest);
  // The text must be wrapped in double quotes or be missing altogether. A lone quote mark fails
  // the size test, which also keeps the length in the substr below from wrapping. No text, like an
  // empty pair of quotes, sets an empty comment.
  if (!text.empty() && (text.size() < 2 || text.front() != '"' || text.back() != '"')) {
    SetErrorText(kErrUnmatchedQuotes, vstring(), vstring(text));
    return false;
  }
  t.SetCellComment(c1, r1, text.empty() ? std::string() : text.substr(1, text.size() - 2));
  return true;
}

bool proc_indent(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  int c1, r1, c2, r2;
  if (!growing_range(t, words, c1, r1, c2, r2, false)) return false;
  double v = 0;
  // The fraction is dropped before the limits are tested: 30.9 sets 30 and 31 is refused.
  if (!read_number(rest, v) || std::trunc(v) < 0 || std::trunc(v) > 30) {
    SetErrorText(kErrInvalidIndent, vstring(), vstring(trim_white_space(rest)));
    return false;
  }
  // Only the cells that exist: the range is not grown.
  t.SetRangeIndent(c1, r1, std::min(c2, t.Columns() - 1), std::min(r2, t.Rows() - 1), static_cast<int>(v));
  return true;
}

bool proc_size(Table& t, const std::vector<std::string>& words, const std::string& rest, bool width) {
  std::vector<int> lines;
  if (!spec_lines(t, words, width, lines)) return false;
  double v = 0;
  // Both limits are exclusive; widths count characters and heights count lines.
  const double limit = width ? 200 : 100;
  if (!read_number(rest, v) || v <= 0 || v >= limit) {
    SetErrorText(width ? kErrInvalidColumnWidth : kErrInvalidRowHeight, vstring(),
                 vstring(width ? " Value must be >0 and <200." : " Value must be >0 and <100."));
    return false;
  }
  // Sizes are kept in tenths, rounded to the nearest: 12.34 becomes 123.
  const int tenths = static_cast<int>(std::lround(v * 10));
  for (int i : lines) width ? t.SetColWidth(i, tenths) : t.SetRowHeight(i, tenths);
  t.NoteChange();
  return true;
}

// The code of a justification word; -1 for none. vertical tells which kind it is.
int64_t justification_code(const std::string& w, bool& vertical) {
  // The horizontal words are tried first; after them the flag says vertical, also when nothing
  // matches. LEFT and BOTTOM both give 0, so callers have to test for a negative code and not for
  // zero.
  vertical = false;
  if (w == "CENTER" || w == "C") return 4;
  if (w == "RIGHT" || w == "R") return 2;
  if (w == "LEFT" || w == "L") return 0;
  if (w == "AUTO" || w == "A") return 1;
  vertical = true;
  if (w == "TOP" || w == "T") return cellflag::kVAlignTop;
  if (w == "BOTTOM" || w == "B") return 0;
  if (w == "MIDDLE" || w == "M") return cellflag::kVAlignMiddle;
  return -1;
}

bool proc_just(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  std::string remaining = rest;
  bool vertical[2] = {};
  int64_t codes[2] = {-1, -1};
  // Up to two words are read, so RIGHT TOP and TOP RIGHT set both directions. The first must be a
  // known word; a second that is missing or unknown keeps -1 and is passed over.
  for (int i = 0; i < 2; ++i) codes[i] = justification_code(upper_ascii(next_word(remaining)), vertical[i]);
  if (codes[0] < 0) {
    SetErrorText(kErrBadJustification, vstring(), vstring(trim_white_space(rest)));
    return false;
  }
  return for_each_spec_cell(t, words, [&](int c, int r) {
    // Horizontal and vertical codes are set in separate calls, because the value 0 occurs in both
    // and only the last argument tells them apart.
    for (int i = 0; i < 2; ++i)
      if (codes[i] >= 0) t.SetJust(c, r, c, r, static_cast<uint32_t>(codes[i]), !vertical[i]);
  });
}

bool proc_color(Table& t, const std::vector<std::string>& words, const std::string& rest, bool text) {
  std::vector<std::string> range;
  bool alternate = false;
  // The options come mixed with the range words, so they are taken out here and the rest goes to
  // growing_range. T= and TYPE= are dropped with their values unread.
  for (const std::string& w : words) {
    const std::string u = upper_ascii(w);
    if (u.rfind("T=", 0) == 0 || u.rfind("TYPE=", 0) == 0) continue;
    if (u.rfind("MODE=", 0) == 0) {
      const std::string mode = u.substr(5);
      if (mode != "ALT" && mode != "ALL") {
        SetErrorText(kErrInvalidFillMode, vstring("\"" + w.substr(5) + "\""), vstring());
        return false;
      }
      alternate = mode == "ALT";
      continue;
    }
    range.push_back(w);
  }
  int c1, r1, c2, r2;
  if (!growing_range(t, range, c1, r1, c2, r2, true)) return false;
  const std::string spec = trim_white_space(rest);
  // Missing text counts as no colour. The parser can fail by a negative value or through the error
  // state, and both end in the same error.
  const int color = spec.empty() ? -1 : ParseColorSpec(spec);
  if (color < 0 || ErrorCode() != 0) {
    // Colour maps are not available to tables here: anything but a colour is refused.
    ClearError();
    SetError(kErrIllegalColor);
    return false;
  }
  return text ? t.SetRangeTextColor(c1, r1, c2, r2, color, false, false)
              : t.SetRangeFillColor(c1, r1, c2, r2, color, alternate, false, false);
}

bool proc_font(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  if (trim_white_space(rest).empty()) {
    SetError(kErrFontOptions);
    return false;
  }
  // Starts from the table's own font when it has one. The text is parsed before growing_range
  // runs, so a refused font leaves the table's size unchanged.
  LogFont font = t.TableFont() ? *t.TableFont() : default_table_font();
  int given = 0;
  if (!ParseFontSpec(trim_white_space(rest), font, given)) return false;
  int c1, r1, c2, r2;
  if (!growing_range(t, words, c1, r1, c2, r2, true)) return false;
  t.SetRangeFont(c1, r1, c2, r2, font, false, given);
  return ErrorCode() == 0;
}

bool proc_lines(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  const std::string text = upper_ascii(trim_white_space(rest));
  if (text.empty()) {
    SetError(kErrInvalidLineOptions);
    return false;
  }
  uint32_t draw = 0, erase = 0;
  int doubleRule = 0;  // 1 draw, -1 erase
  bool any = false;
  // A sign holds for the next letter only, even across blanks, and then falls back to plus: -AT
  // erases 0xD and draws 0x2000.
  char sign = '+';
  for (char ch : text) {
    if (ch == '+' || ch == '-') {
      sign = ch;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(ch))) continue;
    uint32_t bits = 0;
    switch (ch) {
      case 'T': bits = 0x2000; break;
      case 'B': bits = 0x4000; break;
      case 'L': bits = 0x1000; break;
      case 'R': bits = 0x80; break;
      case 'O': bits = 0x1; break;
      case 'V': bits = 0x4; break;
      case 'H': bits = 0x8; break;
      case 'I': bits = 0x4 | 0x8; break;
      case 'A': bits = 0x1 | 0x4 | 0x8; break;
      // The double rule is a cell flag and not one of the line bits, so it is kept apart and set
      // cell by cell after SetLines. With several D letters the last one decides.
      case 'D': doubleRule = sign == '-' ? -1 : 1; break;
      default: break;
    }
    // A letter that means nothing is passed over; the text is refused only when no letter in it is
    // known.
    if (bits || ch == 'D') any = true;
    (sign == '-' ? erase : draw) |= bits;
    sign = '+';
  }
  if (!any) {
    SetErrorText(kErrInvalidLineOptions, vstring(), vstring(trim_white_space(rest)));
    return false;
  }
  int c1, r1, c2, r2;
  if (!growing_range(t, words, c1, r1, c2, r2, true)) return false;
  t.SetLines(c1, r1, c2, r2, draw, erase);
  if (doubleRule)
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c)
        doubleRule > 0 ? t.SetCellFlags(c, r, cellflag::kDoubleRule) : t.ClearCellFlags(c, r, cellflag::kDoubleRule);
  return ErrorCode() == 0;
}

bool proc_merge(Table& t, const std::vector<std::string>& words) {
  int c1, r1, c2, r2;
  if (!bounded_range(t, words, c1, r1, c2, r2, true)) return false;
  if (r1 != r2) {
    SetErrorText(kErrBadRow, vstring(), vstring(" When merging only 1 row can specified at a time."));
    return false;
  }
  // The first two arguments are the span in ascending order, while c1 and r1 stay the first corner
  // as the range reader returned it, which is why keepOrder is set above.
  t.MergeCells(std::min(c1, c2), std::max(c1, c2), c1, r1);
  return ErrorCode() == 0;
}

bool proc_affix(Table& t, const std::vector<std::string>& words, const std::string& rest, bool prefix) {
  int c1, r1, c2, r2;
  if (!growing_range(t, words, c1, r1, c2, r2, true)) return false;
  // HandleCommand passes the text as typed, so an unquoted prefix or suffix keeps its case too;
  // quotes are needed only to keep outer blanks.
  const std::string text = unquote(rest);
  prefix ? t.SetRangePrefix(c1, r1, c2, r2, text) : t.SetRangeSuffix(c1, r1, c2, r2, text);
  t.NoteChange();
  return ErrorCode() == 0;
}

bool editable_sheet(Table& t) { return t.TableType() == kTableSheet; }

bool proc_sort(Table& t, const std::vector<std::string>& words, const std::string& rest) {
  if (words.empty()) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring("cell range was not specified."));
    return false;
  }
  int c1, r1, c2, r2;
  if (!bounded_range(t, words, c1, r1, c2, r2, false)) return false;
  if (trim_white_space(rest).empty()) {
    SetError(kErrSortColumn);
    return false;
  }
  // -1 marks a key that was not given. Keys are column indexes between c1 and c2: -B A gives B
  // descending as the first key and A ascending as the second.
  int keys[3] = {-1, -1, -1};
  bool descending[3] = {};
  std::string remaining = rest;
  for (int i = 0; i < 3; ++i) {
    std::string w = upper_ascii(next_word(remaining));
    if (w.empty()) break;
    if (w.front() == '-') {
      descending[i] = true;
      w.erase(0, 1);
    }
    int col = kRangeUnset, row = kRangeUnset;
    // Only letters pass, so B2 is refused because it also names a row. A minus sign on its own
    // leaves an empty word, which is refused too.
    const bool letters = !w.empty() && std::all_of(w.begin(), w.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
    if (!letters || !ParseAddressWord(w, col, row) || col == kRangeUnset || col < c1 || col > c2) {
      SetErrorText(kErrInvalidColumn, vstring(), vstring(w));
      return false;
    }
    keys[i] = col;
  }
  auto* dense = dynamic_cast<DenseTable*>(&t);
  return dense && dense->SortRange(c1, r1, c2, r2, keys, descending);
}

bool proc_transpose(Table& t, const std::vector<std::string>& words) {
  if (words.empty()) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring("cell range was not specified."));
    return false;
  }
  int c1, r1, c2, r2;
  if (!ParseTableRange(t, words, c1, r1, c2, r2, false, true, true)) return false;
  auto* dense = dynamic_cast<DenseTable*>(&t);
  return dense && dense->TransposeRange(c1, r1, c2, r2);
}

bool fix_one(Table& t, const std::string& word, bool row) {
  double v = 0;
  const int32_t code = row ? kErrBadRow : kErrInvalidColumn;
  // The conditions run from left to right, so FixRowOrCol sees only whole numbers, and its refusal
  // gives the same error as a bad number.
  if (!read_number(word, v) || v != std::trunc(v) || !t.FixRowOrCol(static_cast<int>(v), row, nullptr)) {
    SetErrorText(code, vstring(), vstring(trim_white_space(word)));
    return false;
  }
  return true;
}

bool proc_fix(Table& t, const std::string& rest, int code) {
  std::string remaining = rest;
  if (code == kProcFixCol) return fix_one(t, next_word(remaining), false);
  if (code == kProcFixRow) return fix_one(t, next_word(remaining), true);
  // The row count comes first in the text. Its range is tested before either call, so a count out
  // of range does not leave the columns fixed on their own; the columns are then fixed before the
  // rows.
  const std::string rows = next_word(remaining);
  const std::string cols = next_word(remaining);
  double v = 0;
  if (!read_number(rows, v) || v < 0 || v >= t.Rows()) {
    SetErrorText(kErrBadRow, vstring(), vstring(rows));
    return false;
  }
  return fix_one(t, cols, false) && fix_one(t, rows, true);
}

// The table object of the workfile that a copy goes to; error 2009 when there is none.
DenseTable* copy_target(Table& t, const std::string& name) {
  // Names are looked up in upper case, while the error shows the name as it was passed in. A table
  // without a holder finds nothing and ends in the same error.
  ObjectHolder* holder = t.GetHolder();
  nobject* found = holder ? holder->FindObject(vstring(upper_ascii(unquote(name)))) : nullptr;
  auto* target = dynamic_cast<DenseTable*>(found);
  if (!target) SetErrorText(kErrNotATable, vstring(unquote(name)), vstring());
  return target;
}

bool whole_number(const std::string& w, int& out) {
  double v = 0;
  // The upper limit keeps the conversion to int in range, and out is left alone on failure.
  if (!read_number(w, v) || v != std::trunc(v) || v < 1 || v > 1e9) return false;
  out = static_cast<int>(v);
  return true;
}

bool proc_copy_range(Table& t, const std::vector<std::string>& words) {
  // T may stand anywhere and is removed first, because the number of remaining words chooses the
  // form.
  const bool transpose = std::find(words.begin(), words.end(), "T") != words.end();
  std::vector<std::string> args;
  for (const std::string& w : words)
    if (w != "T") args.push_back(w);
  int n[6] = {};
  // Seven words are positions counted from 1, with the table name fifth, and each pair is swapped
  // for the call: 1,2,3,4,TAB,5,6 calls CopyRange with 1, 0, 3, 2, 5, 4. If one of the six is not
  // a whole number, the words fall through to the error.
  if (args.size() == 7 && whole_number(args[0], n[0]) && whole_number(args[1], n[1]) && whole_number(args[2], n[2]) &&
      whole_number(args[3], n[3]) && whole_number(args[5], n[4]) && whole_number(args[6], n[5])) {
    DenseTable* target = copy_target(t, args[4]);
    return target && target->CopyRange(&t, n[1] - 1, n[0] - 1, n[3] - 1, n[2] - 1, n[5] - 1, n[4] - 1, transpose);
  }
  // Four words give the source by two addresses, then the table and the address to copy to.
  if (args.size() == 4) {
    DenseTable* target = copy_target(t, args[2]);
    return target && copy_range_by_address(t, *target, args[3], args[0], args[1], transpose);
  }
  SetErrorText(kErrInvalidCellRange, vstring(), vstring(joined(words)));
  return false;
}

bool proc_copy_table(Table& t, const std::vector<std::string>& words) {
  if (words.empty()) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring());
    return false;
  }
  int col = 0, row = 0;
  // Three words give row and column counted from 1: TAB,3,2 becomes row 2 and column 1. Two words
  // give a cell address, which needs no such shift.
  if (words.size() == 3) {
    if (!whole_number(words[1], row) || !whole_number(words[2], col)) {
      SetErrorText(kErrInvalidCellRange, vstring(), vstring(joined(words)));
      return false;
    }
    --row;
    --col;
  } else if (words.size() != 2 || !ParseCellAddress(words[1], col, row)) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring(joined(words)));
    return false;
  }
  DenseTable* target = copy_target(t, words[0]);
  return target && copy_table_to(t, *target, col, row);
}

// The rest as typed (date patterns are case-sensitive) is a numeric format or a date pattern; a
// text that neither reads is refused before any cell changes.
void proc_format(Table& t, const std::vector<std::string>& words, const std::string& typed) {
  // The static makes the installation run once, on the first format command, before its text is
  // parsed.
  static const bool dateReaderInstalled = (install_custom_date_display_reader(), true);
  (void)dateReaderInstalled;
  const std::string text = unquote(typed);
  FormatCode code = 0;  // no accepted format has neither kind nor digits
  if (!text.empty()) parse_display_format(code, text.c_str());
  // An error from the parser stands as it is; only a text that was read as nothing gets the
  // general error below.
  if (ErrorCode() != 0) return;
  if (code == 0) {
    SetErrorText(kErrInvalidDisplayFormat, vstring(), vstring(typed));
    return;
  }
  set_range_format(t, joined(words), code);
}

}  // namespace

const ClassDescriptor& Table::ClassInfo() const { return kTableDescriptor; }
const KeywordTable* Table::ClassMemberTable() const { return &kTableMemberTable; }

// False for 202 to 212, 214 to 217 and 221 to 224. SAVE, TITLE, the two copies and the codes from
// SORT on lie outside these ranges and give true, so a renumbered code can change sides.
bool Table::ProcPrintable(int code) {
  return !((code >= kProcComment && code <= kProcSetFormat) || (code >= kProcInsertRow && code <= kProcDeleteCol) ||
           (code >= kProcSetPrefix && code <= kProcDeleteCells));
}

namespace {

// The cell procedures' options are the words of a cell range, in one of its forms ("a1:c4",
// "2, 1, 4, 3", "a, 2" ...; COPYRANGE seven words and T), which the range readers check.
constexpr OptionSpec kCellRangeSpecs[] = {
    {.name = "range", .form = OptionForm::Positional, .position = 0},
    {.name = "range", .form = OptionForm::Positional, .position = 1},
    {.name = "range", .form = OptionForm::Positional, .position = 2},
    {.name = "range", .form = OptionForm::Positional, .position = 3},
    {.name = "range", .form = OptionForm::Positional, .position = 4},
    {.name = "range", .form = OptionForm::Positional, .position = 5},
    {.name = "range", .form = OptionForm::Positional, .position = 6},
    {.name = "range", .form = OptionForm::Positional, .position = 7},
};
constexpr OptionTable kCellRangeOptions{kCellRangeSpecs};
// SETTEXTCOLOR and SETFILLCOLOR also take the map type (t=, type=), which tables leave alone,
// and mode=all or mode=alt (alternate rows; another mode is error 2019).
constexpr OptionSpec kColorSpecs[] = {{.name = "t", .spellings = "type", .form = OptionForm::Value},
                                      {.name = "mode", .form = OptionForm::Value}};
// Brings the range positions in beside t and mode, so the colour commands accept both kinds of
// word.
constexpr const OptionTable* kColorIncludes[] = {&kCellRangeOptions};
constexpr OptionTable kColorOptions{kColorSpecs, kColorIncludes};
// SAVE's options (type, range, layout, ...) are those of the table save options, whose reader
// refuses a word it does not take with its own error (TableSaveOptions::ParseWord).
bool table_save_word(std::string_view) { return true; }
constexpr OptionTable kSaveOptions{.accepts = table_save_word};

// The range words as the range readers take them: upper case outside quotes.
std::vector<std::string> range_words(const CommandOptions& options) {
  std::vector<std::string> words;
  for (const std::string& w : options.Words()) words.push_back(upper_outside_quotes(w));
  return words;
}

}  // namespace

const OptionTable& Table::MethodOptions(int code) const {
  // The narrow tests come first, because SAVE, TITLE, the FIX codes and the colour codes all lie
  // inside the range that ends in kCellRangeOptions.
  if (code == kProcSave) return kSaveOptions;
  if (code >= kTableViewInsertDelete && code <= kTableViewPlainText) return kNoOptions;
  if (code == kProcTitle || (code >= kProcFixCol && code <= kProcFixRowCol)) return kNoOptions;
  if (code == kProcSetTextColor || code == kProcSetFillColor) return kColorOptions;
  if (code >= kProcComment && code <= kProcFixRowCol) return kCellRangeOptions;
  return nobject::MethodOptions(code);
}

// Runs one command on the table. Saving and opening a view return early and do not reach the
// modified mark; codes outside the procedure range go to the base class. The procedures report
// failure through the error state, and their return values are not used here. Only the view branch
// and the base class can return an object.
object* Table::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode() != 0) return nullptr;
  if (code == kProcSave) {
    TableSaveAs(*this, range_words(options), text.isNull() ? std::string() : text.str());
    return nullptr;
  }
  // The window menu's views have no keyword of their own; they open like any other view.
  if (code >= kTableViewInsertDelete && code <= kTableViewPlainText) return make_object_view(*this, code, 1);
  if (code < kProcComment || code > kProcFixRowCol)
    return nobject::HandleCommand(code, options, text);
  const std::vector<std::string> words = range_words(options);
  // typed keeps the user's case, for comments, titles, fonts, formats, prefixes and suffixes; rest
  // is upper case outside quotes, for the procedures that read keywords or numbers.
  const std::string typed = text.isNull() ? std::string() : text.str();
  const std::string rest = upper_outside_quotes(typed);
  auto* dense = dynamic_cast<DenseTable*>(this);
  bool changed = true;
  switch (code) {
    case kProcComment: proc_comment(*this, words, typed); break;
    case kProcSetIndent: proc_indent(*this, words, rest); break;
    case kProcSetHeight: proc_size(*this, words, rest, false); break;
    case kProcSetWidth: proc_size(*this, words, rest, true); break;
    case kProcSetJust: proc_just(*this, words, rest); break;
    case kProcSetTextColor: proc_color(*this, words, rest, true); break;
    case kProcSetFillColor: proc_color(*this, words, rest, false); break;
    case kProcSetFont: proc_font(*this, words, typed); break;
    case kProcSetLines: proc_lines(*this, words, rest); break;
    case kProcSetMerge: proc_merge(*this, words); break;
    case kProcTitle: SetTitle(unquote(typed)); break;
    case kProcSetFormat: proc_format(*this, words, typed); break;
    case kProcSetPrefix: proc_affix(*this, words, typed, true); break;
    case kProcSetSuffix: proc_affix(*this, words, typed, false); break;
    // One helper serves all four: the first flag is set for deleting, the second for rows.
    case kProcInsertRow:
    case kProcInsertCol:
    case kProcDeleteRow:
    case kProcDeleteCol:
      if (dense)
        TableInsertDeleteLines(*dense, joined(words), rest, code == kProcDeleteRow || code == kProcDeleteCol,
                               code == kProcInsertRow || code == kProcDeleteRow);
      break;
    case kProcInsertCells:
    case kProcDeleteCells:
      if (dense) TableInsertDeleteCells(*dense, joined(words), rest, code == kProcDeleteCells);
      break;
    case kProcCopyRange: proc_copy_range(*this, words); break;
    case kProcCopyTable: proc_copy_table(*this, words); break;
    case kProcSort:
    case kProcTranspose:
    case kProcFixCol:
    case kProcFixRow:
    case kProcFixRowCol:
      // Result tables that are not editable sheets keep their order and panes.
      if (!editable_sheet(*this)) {
        // Nothing was done, so the table must not be marked modified.
        changed = false;
        break;
      }
      if (code == kProcSort) proc_sort(*this, words, rest);
      else if (code == kProcTranspose) proc_transpose(*this, words);
      else proc_fix(*this, rest, code);
      break;
    default: break;
  }
  if (ErrorCode() == 0 && changed) MarkTableModified();
  return nullptr;
}

MemberResult& Table::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  result.Clear();
  if (ErrorCode() != 0) return result;
  const std::vector<std::string> args = argument_words(argument.isNull() ? std::string() : argument.str());
  int usedRows = 0, usedCols = 0;
  // The used extent is what @ROWS and @COLS give and what bounds @COLWIDTH and @ROWHEIGHT; @VAL is
  // bounded by the table's own size instead.
  UsedExtent(usedRows, usedCols, 0);
  switch (code) {
    case kMemberRows: result.SetNumber(usedRows); return result;
    case kMemberCols: result.SetNumber(usedCols); return result;
    case kMemberTitle: result.SetText(vstring(Title())); return result;
    case kMemberVal: {
      double row = 0, col = 0;
      const std::string rowWord = args.size() > 0 ? args[0] : std::string();
      const std::string colWord = args.size() > 1 ? args[1] : std::string();
      // The arguments are row, then column, but the column is tested first, so it is the one
      // reported when both are bad.
      if (!read_number(colWord, col) || col < 1) {
        SetErrorText(kErrInvalidColumn, vstring(), vstring(colWord));
        return result;
      }
      if (!read_number(rowWord, row) || row < 1) {
        SetErrorText(kErrBadRow, vstring(), vstring(rowWord));
        return result;
      }
      // Fractions are cut and the count from 1 becomes an index: 2.7 reads index 1.
      const int c = static_cast<int>(col) - 1, r = static_cast<int>(row) - 1;
      double value = dNA;
      if (c < Columns() && r < Rows()) {
        CellData* cell = GetCell(c, r);
        // Numbers are returned as they are, and text that reads as a number gives that number, so
        // "12.5" gives 12.5. Other text, missing cells and cells past the table give NA and no
        // error; value is reset because read_number may have overwritten it.
        if (cell && cell->record.kind == kCellNumber) {
          value = cell->record.Number();
        } else if (cell && cell->record.IsText() && !read_number(cell->record.Text(), value)) {
          value = dNA;
        }
      }
      result.SetNumber(value);
      return result;
    }
    case kMemberColWidth: {
      int c = kRangeUnset, r = kRangeUnset;
      const std::string w = args.empty() ? std::string() : args[0];
      double number = 0;
      // A number counts from 1 while a letter word gives an index, so 3 and C both become 2.
      if (read_number(w, number)) c = static_cast<int>(number) - 1;
      else if (!ParseAddressWord(w, c, r)) c = kRangeUnset;
      if (w.empty() || c == kRangeUnset || c < 0 || c >= usedCols) {
        SetErrorText(kErrInvalidColumn, vstring(), vstring(w));
        return result;
      }
      result.SetNumber(GetColWidth(c) / 10);
      return result;
    }
    case kMemberRowHeight: {
      double number = 0;
      const std::string w = args.empty() ? std::string() : args[0];
      // Rows count from 1, so usedRows itself is still valid and reads the last used row.
      if (!read_number(w, number) || number < 1 || number > usedRows) {
        SetErrorText(kErrBadRow, vstring(), vstring(w));
        return result;
      }
      result.SetNumber(GetRowHeight(static_cast<int>(number) - 1) / 10);
      return result;
    }
    case kMemberFind: {
      // The raw argument is used and not the split words, so commas and letter case inside the
      // condition survive. The added "if" makes the text a condition without a range in front.
      CellRangeSpec spec("if " + (argument.isNull() ? std::string() : argument.str()), false, false, this);
      if (ErrorCode() != 0) return result;
      result.SetText(vstring(spec.MatchingCellsText(*this)));
      return result;
    }
    default: return nobject::GetAttribute(result, word, argument, code);
  }
}
