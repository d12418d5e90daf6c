/*
 * Decides how a foreign file is read or written and describes that decision again as text. The
 * kind comes from the option words or from the file name's extension, with a look at the first
 * bytes for Excel names. ApplyKeywords then lays the words over fields that already hold defaults
 * or earlier findings, so it has to run after whatever filled them. ToOptionString and the two
 * WriteReport methods only read the resulting fields, the first as a comma-separated option list,
 * the others as report lines.
 */
#include "data/readwrite/foreign_file_options.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// One pair of enclosing double or single quotes removed.
std::string unquoted(std::string value) {
  // The size test keeps a lone quote character from counting as both ends of a pair. Mismatched
  // quotes stay, and only the outer pair goes: ""a"" becomes "a".
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Succeeds only when the number runs to the end of the text, so "12x" fails, as does an empty
// text; out is then untouched. Callers use that failure to treat an absent option as not given.
bool parse_int(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// A type word beats every kind letter, and a type that is not a worksheet word means text. byObs
// is only ever cleared here, so the caller must set it to true beforehand.
int foreign_kind_from_options(const CommandOptions& words, bool& byObs) {
  const std::string type = upper_ascii(words.Value("type"));
  if (type == "WKS" || type == "WK1") return kForeignLotus;
  if (type == "WK3") return kForeignLotus3;
  if (type == "XLS") return kForeignExcel;
  if (!type.empty()) return kForeignText;
  static const struct {
    const char* letter;
    int kind;
    bool byObs;
  } kLetters[] = {{"o", kForeignText, true},    {"c", kForeignText, true},    {"s", kForeignText, false},
                  {"r", kForeignText, false},   {"w", kForeignLotus, true},   {"x", kForeignLotus, false},
                  {"y", kForeignLotus3, true},  {"z", kForeignLotus3, false}, {"e", kForeignExcel, true},
                  {"f", kForeignExcel, false}};
  // Table order decides, not the order written: with both "w" and "r" given, "r" is met first and
  // the result is text with series in rows.
  for (const auto& l : kLetters) {
    // "s=" names the sheet, not the kind.
    if (!words.Has(l.letter) || (l.letter[0] == 's' && !words.Value("s").empty())) continue;
    if (!l.byObs) byObs = false;
    return l.kind;
  }
  return kForeignText;
}

bool has_compound_signature(const std::string& path) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::ifstream in(path, std::ios::binary);
  unsigned char head[8] = {};
  // A file that cannot be opened or holds fewer than 8 bytes counts as having no signature.
  if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
  return std::memcmp(head, kSignature, 8) == 0;
}

int foreign_kind_from_name(const std::string& path) {
  const std::string ext = upper_ascii(std::filesystem::path(path).extension().string());
  if (ext == ".WK3") return kForeignLotus3;
  if (ext == ".WK1" || ext == ".WKS") return kForeignLotus;
  // Only these two extensions cause the file to be opened; one that is missing or too short falls
  // to the plain Excel kind.
  if (ext == ".XLS" || ext == ".XLW") return has_compound_signature(path) ? kForeignWorkbook : kForeignExcel;
  return kForeignText;
}

std::string ensure_foreign_extension(const std::string& name, int kind) {
  // Any extension counts, not just a known one, so "data.v2" stays as it is for every kind.
  if (name.empty() || !std::filesystem::path(name).extension().empty()) return name;
  switch (kind) {
    case kForeignLotus: return name + ".wk1";
    case kForeignLotus3: return name + ".wk3";
    case kForeignExcel:
    case kForeignWorkbook: return name + ".xls";
    default: return name;
  }
}

bool is_cell_reference(std::string_view word) {
  const std::string w = upper_ascii(std::string(word));
  size_t letters = 0;
  while (letters < w.size() && w[letters] >= 'A' && w[letters] <= 'Z') ++letters;
  // A word of letters only, such as "rect", fails the next length test because nothing follows its
  // letters; "A1B2" fails the loop below because of the B after the 1.
  if (letters < 1 || letters > 4) return false;
  const size_t rest = w.size() - letters;
  if (rest < 1 || rest > 6) return false;
  for (size_t i = letters; i < w.size(); ++i)
    if (w[i] >= 'A' && w[i] <= 'Z') return false;
  return true;
}

// A word that is absent leaves its field alone, which is how earlier findings survive. An error
// returns at once, and the fields set before it keep their new values.
void ForeignFileOptions::ApplyKeywords() {
  if (ErrorCode()) return;
  const CommandOptions& o = words;
  const bool noNamesTarget = targetType == kTargetPoolList || is_matrix_target(targetType);
  if (o.Has("t")) byObs = false;
  if (o.Has("negparen")) text.parenNegate = true;
  if (o.Has("allowcomma")) text.commasInNumbers = true;
  // Debug switches the report on as well, but the later test for "noreport" can still switch it
  // off while debug stays set.
  if (o.Has("debug")) report = debug = true;
  if (o.Has("report")) report = true;
  if (o.Has("noreport")) report = false;
  if (o.Has("breakrowwrite")) text.breakRowOnWrite = true;
  if (o.Has("nobreakrowwrite")) text.breakRowOnWrite = false;
  if (o.Has("singlequote")) text.singleQuotes = true;
  if (o.Has("dropstrings")) text.dropStrings = true;
  if (o.Has("mult")) text.manyAsOne = true;
  if (o.Has("nomult")) text.manyAsOne = false;
  if (o.Has("rect")) text.rectangular = true;
  if (o.Has("norect")) text.rectangular = false;
  if (write && o.Has("dates")) {
    const std::string convention = upper_ascii(o.Value("dates"));
    writeDates = true;
    dateConvention = convention == "FIRST" ? 1 : convention == "LAST" ? 2 : 0;
  }
  if (write && o.Has("nodates")) writeDates = false;
  if (o.Has("bycross")) byCross = true;
  if (o.Has("byper")) byCross = false;
  // The names words (NAMES, NONAMES, LABEL=) must agree on the count of name lines.
  int names = -1;
  // The first count is kept and each later one must equal it: "nonames" with "label=2" compares 0
  // with 2 and fails. Words that ask for names are also refused for pool lists and matrix targets,
  // while "nonames" is accepted there.
  const auto name_lines = [&](int n, bool named) {
    if (names >= 0 && names != n) {
      SetError(kErrNamesDisagree);
      return false;
    }
    if (named && noNamesTarget) {
      SetError(kErrMatrixNames);
      return false;
    }
    names = n;
    return true;
  };
  if (o.Has("nonames") && !name_lines(0, false)) return;
  if (o.Has("names") && !name_lines(1, true)) return;
  for (int i = 1; !o.Value("label", i).empty(); ++i) {
    int n = 0;
    // The sign of a label count is dropped, so "label=-2" asks for 2 name lines.
    if (parse_int(o.Value("label", i), n) && !name_lines(std::abs(n), true)) return;
  }
  // Still -1 when no names word was given, and then the earlier count of name lines stands.
  if (names >= 0) nameLines = names;
  const std::pair<const char*, int*> skips[] = {{"skipcol", &text.skipColumns}, {"skiprow", &text.skipRows}};
  for (const auto& [key, skip] : skips) {
    int n = 0;
    // An absent option has an empty value, which parse_int refuses, so the earlier skip count is
    // kept rather than set to 0.
    if (!parse_int(o.Value(key), n)) continue;
    if (n < 0) {
      SetError(kErrSkipNegative);
      return;
    }
    *skip = n;
  }
  if (o.Has("na")) text.naCode = unquoted(o.Value("na"));
  if (o.Has("comment")) text.commentChars = unquoted(o.Value("comment"));
  if (o.Has("currency")) text.currencyChars = unquoted(o.Value("currency"));
  if (o.Has("custom")) {
    text.custom = true;
    text.customChars = unquoted(o.Value("custom"));
  }
  // Tested by value and not with Has, because a bare "s" is a kind letter and names no sheet.
  if (!o.Value("s").empty()) sheetName = unquoted(o.Value("s"));
  // The first D= clears the delimiters the scan chose; each names one.
  for (int i = 1; !o.Value("d", i).empty(); ++i) {
    // Clearing only on the first pass lets several delimiters add up: "d=c,d=t" clears all four,
    // sets comma, then adds tab. The custom flag is not touched.
    if (i == 1) text.space = text.tab = text.alpha = text.comma = false;
    const std::string d = upper_ascii(o.Value("d", i));
    (d == "S" ? text.space : d == "C" ? text.comma : d == "T" ? text.tab : text.alpha) = true;
  }
  // The first data cell: CELL=, else the first bare cell reference of a worksheet.
  if (const std::string cell = unquoted(o.Value("cell")); !cell.empty()) {
    // An explicit CELL= is checked here since its option form takes any value, whereas bare words
    // have already passed this same test in the option table.
    if (!is_cell_reference(cell)) {
      o.RefuseValue("cell");
      return;
    }
    upperLeft = upper_ascii(cell);
  } else if (spreadsheet) {
    const std::vector<std::string> cells = o.ParserWords();
    if (!cells.empty()) upperLeft = upper_ascii(cells.front());
  }
}

// Mostly lists what differs from the defaults, in a fixed order. A Lotus read from B2 with series
// in rows gives "t=wk1,b2,t".
std::string ForeignFileOptions::ToOptionString() const {
  std::vector<std::string> items;
  static const char* const kTypes[] = {"t=txt", "t=wk1", "t=wk3", "t=xls", "t=xls"};
  // The kind indexes the table directly, so the order of kTypes must follow ForeignKind; both
  // Excel kinds share "t=xls".
  if (kind >= 0 && kind <= 4) items.push_back(kTypes[kind]);
  if (kind != kForeignText) {
    if (!trim_spaces_and_tabs(upperLeft).empty()) items.push_back(lower_ascii(trim_spaces_and_tabs(upperLeft)));
    if (kind == kForeignWorkbook && !trim_spaces_and_tabs(sheetName).empty()) items.push_back("s=" + trim_spaces_and_tabs(sheetName));
  }
  // A bare "t" means series in rows, unlike the "t=" with a value that opens the list.
  if (!byObs) items.push_back("t");
  if (targetType == kTargetPoolList && !byCross) items.push_back("byper");
  if (kind == kForeignText) {
    if (text.parenNegate) items.push_back("negparen");
    if (text.commasInNumbers) items.push_back("allowcomma");
    if (text.singleQuotes) items.push_back("singlequote");
    if (text.dropStrings) items.push_back("dropstrings");
    if (text.manyAsOne) items.push_back("mult");
    if (!text.rectangular) items.push_back("norect");
    // The default code is left out whatever its case, while a code of "." is listed as "na=.".
    if (lower_ascii(trim_spaces_and_tabs(text.naCode)) != "na") items.push_back("na=" + trim_spaces_and_tabs(text.naCode));
    if (text.tab) items.push_back("d=t");
    if (text.comma) items.push_back("d=c");
    if (text.space) items.push_back("d=s");
    if (text.alpha && targetType == kTargetPoolList) items.push_back("d=a");
    if (write) {
      if (text.custom) items.push_back("custom=" + trim_spaces_and_tabs(text.customChars));
      if (text.breakRowOnWrite) items.push_back("breakrowwrite");
    } else {
      if (!trim_spaces_and_tabs(text.commentChars).empty()) items.push_back("comment=" + trim_spaces_and_tabs(text.commentChars));
      if (!trim_spaces_and_tabs(text.currencyChars).empty()) items.push_back("currency=" + trim_spaces_and_tabs(text.currencyChars));
      if (text.skipColumns > 0) items.push_back("skipcol=" + std::to_string(text.skipColumns));
      if (text.skipRows > 0) items.push_back("skiprow=" + std::to_string(text.skipRows));
    }
  }
  if (!is_matrix_target(targetType)) {
    if (write && writeDates) items.push_back(dateConvention == 1 ? "dates=first" : dateConvention == 2 ? "dates=last" : "dates");
    if (namesInFile) {
      items.push_back("names");
      // One name line is already implied by "names", so the count is added from 2 upwards.
      if (nameLines >= 2) items.push_back("label=" + std::to_string(nameLines));
    }
  }
  if (report) items.push_back("report");
  if (debug) items.push_back("debug");
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Appends to lines without clearing them, so the caller decides what stands before the report.
void ForeignFileOptions::WriteReport(std::vector<std::string>& lines) const {
  lines.push_back("Report for read of file: " + fileName);
  lines.push_back("Requested series to read: " + seriesList);
  lines.push_back("Sample: " + sampleText);
  lines.push_back(byObs ? "Orientation: by observation (Series in columns)" : "Orientation: by series (Series in rows)");
  // The plural s sits in the second piece, so 0 and 2 give "lines" and only 1 gives "line".
  lines.push_back("Names expected " + std::to_string(nameLines) + " line" +
                  (nameLines == 1 ? " before series data" : "s  before series data"));
  lines.push_back(namesInFile ? "Names in file will be used if the offset is greater than zero"
                              : "Names in file will be ignored");
  if (!sheetName.empty()) lines.push_back("Spreadsheet name:\t" + sheetName);
  lines.push_back("Pools grouped by cross section");
  lines.push_back(dateConvention == 1   ? "Dates based on first day in period"
                  : dateConvention == 2 ? "Dates based on last day in period"
                                        : "Dates based on Tabrix date format");
  if (kind == kForeignText) text.WriteReport(lines);
}

void TextFormatOptions::WriteReport(std::vector<std::string>& lines) const {
  lines.push_back("Delimiters:");
  if (manyAsOne) lines.push_back("\tMany as one");
  if (alpha) lines.push_back("\tAlpha");
  if (comma) lines.push_back("\tComma");
  if (space) lines.push_back("\tSpace");
  if (tab) lines.push_back("\tTab");
  if (custom) lines.push_back("\tCustom:" + customChars);
  lines.push_back("");
  // Comment signs and skipped rows or columns are listed only when lines are rows.
  if (rectangular) {
    lines.push_back("Formatted read");
    if (!commentChars.empty()) lines.push_back("\tComment sign: " + commentChars);
    if (skipColumns) lines.push_back("\t" + std::to_string(skipColumns) + " columns skipped");
    if (skipRows) lines.push_back("\t" + std::to_string(skipRows) + " lines skipped");
  }
  if (parenNegate) lines.push_back("Parens negate numbers");
  if (commasInNumbers) lines.push_back("ignore commas in numbers");
  if (singleQuotes) lines.push_back("Use single quotes");
  if (dropStrings) lines.push_back("Ignore unrecognized strings");
  // An exact comparison, so a code of "na" is reported here although ToOptionString omits it.
  if (naCode != "NA") lines.push_back("NA code: " + naCode);
  if (!currencyChars.empty()) lines.push_back("Currency characters: " + currencyChars);
}
