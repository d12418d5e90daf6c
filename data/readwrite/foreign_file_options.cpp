#include "data/readwrite/foreign_file_options.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// An option word as key and value: the key upper-cased, the value unquoted and as typed.
void split_word(const std::string& word, std::string& key, std::string& value, bool& hasValue) {
  const size_t eq = word.find('=');
  hasValue = eq != std::string::npos;
  key = upper_ascii(trim_spaces_and_tabs(hasValue ? word.substr(0, eq) : word));
  value = hasValue ? trim_spaces_and_tabs(word.substr(eq + 1)) : std::string();
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
}

bool parse_int(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int foreign_kind_from_options(const std::vector<std::string>& words, bool& byObs) {
  for (size_t i = 0; i < words.size() && i < 50; ++i) {
    std::string key, value;
    bool hasValue = false;
    split_word(words[i], key, value, hasValue);
    if (!hasValue) {
      if (key == "O" || key == "C") return kForeignText;
      if (key == "S" || key == "R") { byObs = false; return kForeignText; }
      if (key == "W") return kForeignLotus;
      if (key == "X") { byObs = false; return kForeignLotus; }
      if (key == "Y") return kForeignLotus3;
      if (key == "Z") { byObs = false; return kForeignLotus3; }
      if (key == "E") return kForeignExcel;
      if (key == "F") { byObs = false; return kForeignExcel; }
      continue;
    }
    if (key != "T") continue;
    const std::string v = upper_ascii(value);
    if (v == "WKS" || v == "WK1") return kForeignLotus;
    if (v == "WK3") return kForeignLotus3;
    if (v == "XLS") return kForeignExcel;
    if (v == "TXT" || v == "PRN" || v == "DAT" || v == "CSV") return kForeignText;
  }
  return kForeignText;
}

bool has_compound_signature(const std::string& path) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::ifstream in(path, std::ios::binary);
  unsigned char head[8] = {};
  if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
  return std::memcmp(head, kSignature, 8) == 0;
}

int foreign_kind_from_name(const std::string& path) {
  const std::string ext = upper_ascii(std::filesystem::path(path).extension().string());
  if (ext == ".WK3") return kForeignLotus3;
  if (ext == ".WK1" || ext == ".WKS") return kForeignLotus;
  if (ext == ".XLS" || ext == ".XLW") return has_compound_signature(path) ? kForeignWorkbook : kForeignExcel;
  return kForeignText;
}

std::string ensure_foreign_extension(const std::string& name, int kind) {
  if (name.empty() || !std::filesystem::path(name).extension().empty()) return name;
  switch (kind) {
    case kForeignLotus: return name + ".wk1";
    case kForeignLotus3: return name + ".wk3";
    case kForeignExcel:
    case kForeignWorkbook: return name + ".xls";
    default: return name;
  }
}

bool is_cell_reference(const std::string& word) {
  const std::string w = upper_ascii(word);
  size_t letters = 0;
  while (letters < w.size() && w[letters] >= 'A' && w[letters] <= 'Z') ++letters;
  if (letters < 1 || letters > 4) return false;
  const size_t rest = w.size() - letters;
  if (rest < 1 || rest > 6) return false;
  for (size_t i = letters; i < w.size(); ++i)
    if (w[i] >= 'A' && w[i] <= 'Z') return false;
  return true;
}

void ForeignFileOptions::ApplyKeywords() {
  bool namesSeen = false;
  bool cellTaken = false;
  bool delimiterSeen = false;
  const bool noNamesTarget = targetType == kTargetPoolList || is_matrix_target(targetType);
  for (size_t i = 0; i < optionWords.size() && i < 50 && !ErrorCode(); ++i) {
    if (trim_spaces_and_tabs(optionWords[i]).empty()) continue;
    std::string key, value;
    bool hasValue = false;
    split_word(optionWords[i], key, value, hasValue);
    if (!hasValue) {
      if (key == "T") byObs = false;
      else if (key == "NEGPAREN") text.parenNegate = true;
      else if (key == "ALLOWCOMMA") text.commasInNumbers = true;
      else if (key == "DEBUG") report = debug = true;
      else if (key == "REPORT") report = true;
      else if (key == "NOREPORT") report = false;
      else if (key == "BREAKROWWRITE") text.breakRowOnWrite = true;
      else if (key == "NOBREAKROWWRITE") text.breakRowOnWrite = false;
      else if (key == "SINGLEQUOTE") text.singleQuotes = true;
      else if (key == "DROPSTRINGS") text.dropStrings = true;
      else if (key == "MULT") text.manyAsOne = true;
      else if (key == "NOMULT") text.manyAsOne = false;
      else if (key == "RECT") text.rectangular = true;
      else if (key == "NORECT") text.rectangular = false;
      else if (key == "ID" || key == "DATES") { if (write) writeDates = true; }
      else if (key == "NOID" || key == "NODATES") { if (write) writeDates = false; }
      else if (key == "NONAMES") {
        if (namesSeen && nameLines != 0) { SetError(kErrNamesDisagree); return; }
        nameLines = 0;
        namesSeen = true;
      } else if (key == "NAMES") {
        if (namesSeen && nameLines == 0) { SetError(kErrNamesDisagree); return; }
        if (noNamesTarget) { SetError(kErrMatrixNames); return; }
        nameLines = 1;
        namesSeen = true;
      } else if (key == "BYCROSS") byCross = true;
      else if (key == "BYPER" || key == "PER") byCross = false;
      else if (spreadsheet && !cellTaken && is_cell_reference(key)) {
        upperLeft = key;
        cellTaken = true;
      }
      continue;
    }
    const std::string v = upper_ascii(value);
    int n = 0;
    if (key == "NA") text.naCode = value;
    else if (key == "ID" || key == "DATES") {
      if (write) {
        writeDates = true;
        dateConvention = v == "FIRST" ? 1 : v == "LAST" ? 2 : 0;
      }
    } else if (key == "LABEL") {
      if (!parse_int(value, n)) continue;
      n = std::abs(n);
      if (namesSeen && n != nameLines) { SetError(kErrNamesDisagree); return; }
      if (noNamesTarget) { SetError(kErrMatrixNames); return; }
      nameLines = n;
      namesSeen = true;
    } else if (key == "SKIPCOL" || key == "SKIPROW") {
      if (!parse_int(value, n)) continue;
      if (n < 0) { SetError(kErrSkipNegative); return; }
      (key == "SKIPCOL" ? text.skipColumns : text.skipRows) = n;
    } else if (key == "COMMENT") text.commentChars = value;
    else if (key == "CURRENCY") text.currencyChars = value;
    else if (key == "CUSTOM") { text.custom = true; text.customChars = value; }
    else if (key == "CELL") {
      if (!cellTaken && is_cell_reference(value)) { upperLeft = v; cellTaken = true; }
    } else if (key == "S") sheetName = value;
    else if (key == "D") {
      if (!delimiterSeen) text.space = text.tab = text.alpha = text.comma = false;
      delimiterSeen = true;
      if (v == "S") text.space = true;
      else if (v == "C") text.comma = true;
      else if (v == "T") text.tab = true;
      else if (v == "A") text.alpha = true;
    }
  }
}

std::string ForeignFileOptions::ToOptionString() const {
  std::vector<std::string> items;
  static const char* const kTypes[] = {"t=txt", "t=wk1", "t=wk3", "t=xls", "t=xls"};
  if (kind >= 0 && kind <= 4) items.push_back(kTypes[kind]);
  if (kind != kForeignText) {
    if (!trim_spaces_and_tabs(upperLeft).empty()) items.push_back(lower_ascii(trim_spaces_and_tabs(upperLeft)));
    if (kind == kForeignWorkbook && !trim_spaces_and_tabs(sheetName).empty()) items.push_back("s=" + trim_spaces_and_tabs(sheetName));
  }
  if (!byObs) items.push_back("t");
  if (targetType == kTargetPoolList && !byCross) items.push_back("byper");
  if (kind == kForeignText) {
    if (text.parenNegate) items.push_back("negparen");
    if (text.commasInNumbers) items.push_back("allowcomma");
    if (text.singleQuotes) items.push_back("singlequote");
    if (text.dropStrings) items.push_back("dropstrings");
    if (text.manyAsOne) items.push_back("mult");
    if (!text.rectangular) items.push_back("norect");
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
      if (nameLines >= 2) items.push_back("label=" + std::to_string(nameLines));
    }
  }
  if (report) items.push_back("report");
  if (debug) items.push_back("debug");
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

void ForeignFileOptions::WriteReport(std::vector<std::string>& lines) const {
  lines.push_back("Report for read of file: " + fileName);
  lines.push_back("Requested series to read: " + seriesList);
  lines.push_back("Sample: " + sampleText);
  lines.push_back(byObs ? "Orientation: by observation (Series in columns)" : "Orientation: by series (Series in rows)");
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
  if (naCode != "NA") lines.push_back("NA code: " + naCode);
  if (!currencyChars.empty()) lines.push_back("Currency characters: " + currencyChars);
}
