/*
 * Turns the option words and command text of a table save into the fields of TableSaveOptions, and
 * those fields back into command text. Parse resets the object, passes the words to ParseWord,
 * then takes the file name and settles the file type from the option, the extension or a default.
 * The table of file types links codes, words and extensions for both directions. Parse also keeps
 * the starting layout, so that OptionText can write just the layout settings that differ from it.
 */
#include "output/tables/table_save_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/cell_ranges.h"
#include "output/tables/table.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// The words must be in lower case, because lookups lower the typed word before comparing.
struct FileType {
  int code;
  const char* description;
  const char* extension;
  std::vector<const char*> words;
};

// Order matters where a word occurs twice: "txt" belongs to codes 1 and 15, and a lookup by word
// finds 1. Code 0 has no words, so no word can select it.
const std::vector<FileType>& FileTypes() {
  static const std::vector<FileType> types = {
      {0, "None", "", {}},
      {1, "Tab Delimited Text - ASCII(*.*)", "txt", {"txt", "text"}},
      {2, "Rich Text Format(*.rtf)", "rtf", {"rtf"}},
      {3, "Web page(*.html)", "html", {"htm", "html"}},
      {4, "Comma Separated Value(*.csv)", "csv", {"csv"}},
      {5, "Enhanced Metafile(*.emf)", "emf", {"emf"}},
      {6, "Portable Document Format(*.pdf)", "pdf", {"pdf"}},
      {7, "Excel 97 - 2003 file(*.xls)", "xls", {"xls"}},
      {8, "LaTeX(*.tex)", "tex", {"tex"}},
      {9, "Portable Network Graphics(*.png)", "png", {"png"}},
      {10, "Bitmap(*.bmp)", "bmp", {"bmp"}},
      {11, "Graphics Interchange Format(*.gif)", "gif", {"gif"}},
      {12, "Joint Photographics Expert Group(*.jpeg)", "jpeg", {"jpg", "jpeg"}},
      {13, "Markdown(*.md)", "md", {"md"}},
      {14, "Excel file(*.xlsx)", "xlsx", {"excelxml", "xlsx"}},
      {15, "Space Delimited Text - ASCII(*.*)", "txt", {"txt"}},
  };
  return types;
}

// Removes one pair of quotes and keeps blanks inside them; a lone quote is left alone.
std::string Unquoted(std::string s) {
  s = trim_white_space(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The whole text must be a number: "12x" stops strtod early and gives false. value may have been
// changed even then, so use it only after true.
bool Number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Twelve digits hide rounding noise: 0.07 * 100 is slightly more than 7 in binary, yet prints as
// "7".
std::string G12(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12g", x);
  return buffer;
}

void Raise(int code, const std::string& word) { SetErrorText(code, vstring(word), vstring()); }

}  // namespace

// Accepts a word or an extension with its dot: ".CSV" becomes "csv" and gives 4. Empty and unknown
// words give -1.
int FileTypeFromWord(const std::string& word) {
  std::string w = lower_ascii(trim_white_space(word));
  if (!w.empty() && w.front() == '.') w.erase(0, 1);
  if (w.empty()) return -1;
  for (const FileType& t : FileTypes())
    for (const char* candidate : t.words)
      if (w == candidate) return t.code;
  return -1;
}

bool FileNameFitsType(const std::string& file, int code) {
  const int named = FileTypeFromWord(std::filesystem::path(file).extension().string());
  // A missing or unknown extension conflicts with nothing, so "a.dat" fits any type, while "a.pdf"
  // does not fit code 4.
  if (named <= 0) return true;
  const auto plain = [](int c) { return c == 1 || c == 15; };  // tab- and space-delimited text
  // "txt" always resolves to 1, so without the second test a .txt name would be refused for code
  // 15.
  return named == code || (plain(named) && plain(code));
}

std::string FileTypeExtension(int code) {
  for (const FileType& t : FileTypes())
    if (t.code == code) return t.extension;
  return std::string();
}

// Returns null for an unknown code. The text is a literal, so the pointer stays valid and must not
// be freed.
const char* FileTypeDescription(int code) {
  for (const FileType& t : FileTypes())
    if (t.code == code) return t.description;
  return nullptr;
}

// Sets a zero-based range with both ends included. The fields are assigned after all checks, so a
// rejected range leaves the former one in place; word is used just for the error text.
bool TableSaveOptions::ParseRangeValue(const std::string& value, const std::string& word) {
  if (!table) return false;
  if (upper_ascii(value) == "@ALL") {
    useRange = true;
    firstCol = firstRow = 0;
    lastCol = table->Columns() - 1;
    lastRow = table->Rows() - 1;
    return true;
  }
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  std::vector<std::string> parts;
  std::string part;
  for (char c : value) {
    if (c == ',') {
      parts.push_back(trim_white_space(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(trim_white_space(part));
  if (!ParseCellRange(parts, c1, r1, c2, r2, false)) {
    // Replaces the parser's own error with one that names the whole option word.
    ClearError();
    Raise(kErrInvalidCellRange, word);
    return false;
  }
  // A negative index means that the axis was not given. Both ends must agree on that, or there
  // would be a start without an end.
  if ((c1 < 0) != (c2 < 0) || (r1 < 0) != (r2 < 0)) {
    Raise(kErrInvalidColumn, value);
    Raise(kErrInvalidCellRange, word);
    return false;
  }
  // An axis that was not given covers the whole table: columns -1 to -1 with row 2 in a table of 5
  // columns become columns 0 to 4 of row 2.
  if (c1 < 0) {
    c1 = 0;
    c2 = table->Columns() - 1;
  }
  if (r1 < 0) {
    r1 = 0;
    r2 = table->Rows() - 1;
  }
  if (c2 >= table->Columns() || r2 >= table->Rows()) {
    Raise(kErrInvalidCellRange, word);
    return false;
  }
  useRange = true;
  firstCol = c1;
  firstRow = r1;
  lastCol = c2;
  lastRow = r2;
  return true;
}

// Handles one option word. The order of the branches matters: exact names come before the loose
// tests for F and N, and T means the file type with a value but transposing without one. PROMPT is
// accepted and has no effect. With allowRange false, R= falls through to the error at the end.
bool TableSaveOptions::ParseWord(const std::string& typed, bool allowRange) {
  std::string word = trim_white_space(typed);
  if (word.empty()) return true;
  bool truth = true;
  if (word.front() == '+' || word.front() == '-') {
    // A leading minus turns a switch off, and no sign means on. PORTRAIT is the reverse of
    // LANDSCAPE, so "-portrait" selects landscape.
    truth = word.front() == '+';
    word = trim_white_space(word.substr(1));
  }
  const size_t eq = word.find('=');
  const std::string name = upper_ascii(trim_white_space(word.substr(0, eq)));
  const bool hasValue = eq != std::string::npos;
  // rawValue keeps the typed case for ranges and the NA text, while value is in upper case for
  // comparing with keywords.
  const std::string rawValue = hasValue ? trim_white_space(word.substr(eq + 1)) : std::string();
  const std::string value = upper_ascii(rawValue);
  double number = 0;
  if ((name == "T" || name == "TYPE") && hasValue) {
    type = FileTypeFromWord(value);
    if (type <= 0) {
      // A failed lookup gives -1; it is put back to 0, which stands for no type chosen.
      type = 0;
      Raise(kErrInvalidFileType, word);
      return false;
    }
  } else if (name == "T") {
    transpose = truth;
  } else if (name == "S" && hasValue) {
    if (!Number(value, number)) {
      Raise(kErrScaleValue, word);
      return false;
    }
    // Typed as a percentage and kept as a factor: 50 becomes 0.5. The limits correspond to 5 and
    // 200 percent.
    scale = number / 100;
    if (scale > 2 || scale < 0.05) {
      SetError(kErrScalePercent);
      return false;
    }
  } else if (name == "EMBED" && hasValue) {
    // Another value is accepted without error and leaves embed as it was.
    if (value == "TEX") embed = 8;
    else if (value == "PNG") embed = 6;
    else if (value == "PDF") embed = 7;
    else if (value == "JPEG") embed = 5;
  } else if (name == "R" && hasValue && allowRange) {
    return ParseRangeValue(rawValue, word);
  } else if (name == "PROMPT" && !hasValue) {
  } else if (name == "LANDSCAPE" && !hasValue) {
    layout.landscape = truth;
  } else if (name == "PORTRAIT" && !hasValue) {
    layout.landscape = !truth;
  } else if ((name == "WIDTH" || name == "HEIGHT") && hasValue) {
    double& dimension = name == "WIDTH" ? layout.width : layout.height;
    if (Number(value, number)) {
      // Giving a dimension also selects paper size 3, custom, so "width=8.5" needs no size option.
      // A value that is not a number stores -1 and leaves the paper size alone.
      layout.paperSize = 3;
      dimension = number;
    } else {
      dimension = -1;
    }
  } else if (name == "SIZE" && hasValue) {
    // An unknown size name becomes 4, which OptionText writes as custom, like 3.
    layout.paperSize = value == "LETTER" ? 0 : value == "LEGAL" ? 1 : value == "A4" ? 2 : value == "CUSTOM" ? 3 : 4;
  } else if ((name == "LEFTMARGIN" || name == "RIGHTMARGIN" || name == "TOPMARGIN" || name == "BOTTOMMARGIN") &&
             hasValue) {
    double& margin = name == "LEFTMARGIN"    ? layout.leftMargin
                     : name == "RIGHTMARGIN" ? layout.rightMargin
                     : name == "TOPMARGIN"   ? layout.topMargin
                                             : layout.bottomMargin;
    margin = Number(value, number) ? number : -1;
  } else if (name == "TEXSPEC" && !hasValue) {
    texspec = truth;
  } else if (name == "CLIPBOARD" && !hasValue) {
    clipboard = truth;
  } else if (name == "MODE" && hasValue) {
    // The word is kept whole, as typed, because OptionText puts it back unchanged for type 14.
    modeWord = word;
  } else if (name == "CELLFMT" && hasValue) {
    cellfmtWord = word;
  } else if (name == "H" && !hasValue) {
    headers = truth;
  } else if (name == "STRLEN" && hasValue) {
    // A value such as 8.5 or 0 is passed over without an error.
    if (Number(value, number) && number > 0 && number == static_cast<int>(number)) SetStrlen(static_cast<int>(number));
  } else if (!name.empty() && name.front() == 'F' && !hasValue) {
    fullPrecision = truth;
  } else if ((name == "NA" || name.front() == 'N') && (hasValue || name.size() == 1)) {
    naText = Unquoted(rawValue);
  } else {
    Raise(kErrSaveOption, word);
    return false;
  }
  return true;
}

// With reportErrors, the remaining words are still parsed after a bad one and the first error is
// the one left pending; without it, parsing stops at the first bad word.
bool TableSaveOptions::Parse(Table* source, const std::vector<std::string>& optionWords,
                             const std::string& commandText, bool reportErrors, bool allowRange) {
  *this = TableSaveOptions();
  table = source;
  // Must be taken before the words are parsed, since they change layout.
  initialLayout = layout;
  ErrorState first;
  bool failed = false;
  for (const std::string& word : optionWords) {
    if (ParseWord(word, allowRange)) continue;
    if (!reportErrors) return false;
    if (!failed) SaveError(first);
    failed = true;
    // Clears the error so that the next word starts without one; the first is already saved in
    // first.
    ClearError();
  }
  if (failed) {
    RestoreError(first);
    return false;
  }
  std::string rest = trim_white_space(commandText);
  std::string name;
  if (!rest.empty() && rest.front() == '"') {
    // A quoted name may contain blanks and ends at the next quote, or takes all the text if there
    // is none. What follows the name stays in rest for the range word.
    const size_t close = rest.find('"', 1);
    name = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    rest = close == std::string::npos ? std::string() : trim_white_space(rest.substr(close + 1));
  } else {
    const size_t blank = rest.find_first_of(" \t");
    name = rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : trim_white_space(rest.substr(blank + 1));
  }
  file = trim_white_space(name);
  if (type == 0 && !file.empty()) {
    const std::string extension = std::filesystem::path(file).extension().string();
    // Without a type option the extension decides, and a name without an extension means
    // tab-delimited text: "report.csv" gives 4, "report" gives 1.
    type = extension.empty() ? 1 : FileTypeFromWord(extension);
    if (type <= 0) {
      type = 0;
      Raise(kErrInvalidFileType, file);
      return false;
    }
  } else if (!file.empty() && !FileNameFitsType(file, type)) {
    SetErrorText(kErrNamedMessage,
                 vstring(file + " names another file type than " + FileTypeExtension(type)),
                 vstring());
    return false;
  }
  if (file.empty()) {
    // With neither a name nor a type, the save becomes CSV, named after the table: a table called
    // TAB01 gives "tab01.csv".
    if (type == 0) type = 4;
    file = lower_ascii((table ? table->GetName().str() : std::string("table")) + "." + FileTypeExtension(type));
  }
  if (type == 14 || type == 7) {
    for (size_t at = 0; at < rest.size();) {
      const size_t blank = rest.find(' ', at);
      const std::string w = rest.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
      // Type 14 keeps the word whole, while type 7 keeps what follows the six characters of
      // "RANGE=". If there are several, the last one counts.
      if (upper_ascii(w).rfind("RANGE=", 0) == 0) rangeWord = type == 14 ? w : w.substr(6);
      if (blank == std::string::npos) break;
      at = blank + 1;
    }
  }
  return true;
}

// Writes settings mostly where they differ from their defaults. Text types get no t= item, as
// "txt" is left out.
std::string TableSaveOptions::OptionText() const {
  std::vector<std::string> items;
  const std::string extension = FileTypeExtension(type);
  if (extension != "txt" && !extension.empty()) items.push_back("t=" + extension);
  if (fullPrecision) items.push_back("f");
  if (scale != 1.0) items.push_back("s=" + G12(scale * 100));
  if (naText != "NA") items.push_back("n=" + naText);
  if (useRange) {
    const bool allColumns = table && firstCol == 0 && lastCol == table->Columns() - 1;
    const bool allRows = table && firstRow == 0 && lastRow == table->Rows() - 1;
    if (allColumns && !allRows) {
      items.push_back("r=" + std::to_string(firstRow + 1));
    } else if (allRows && !allColumns) {
      items.push_back("r=" + ColumnLettersOfNumber(firstCol + 1, false));
    } else {
      // Stored indexes start at 0 and typed ones at 1: columns 0 to 2 of rows 1 to 4 give
      // "r=r2c1:r5c3".
      items.push_back("r=r" + std::to_string(firstRow + 1) + "c" + std::to_string(firstCol + 1) + ":r" +
                      std::to_string(lastRow + 1) + "c" + std::to_string(lastCol + 1));
    }
  }
  if (type == 8) {
    if (embed != 8) items.push_back(std::string("embed=") + (embed == 6 ? "png" : embed == 7 ? "pdf" : "jpeg"));
    items.push_back(texspec ? "texspec" : "-texspec");
    items.push_back(clipboard ? "clipboard" : "-clipboard");
  }
  if (type == 6 || type == 8) {
    if (layout.paperSize != initialLayout.paperSize) {
      static const char* const kSizes[] = {"letter", "legal", "A4"};
      // Sizes 0 to 2 index kSizes; other values are written as custom with both dimensions.
      if (layout.paperSize >= 0 && layout.paperSize < 3) {
        items.push_back(std::string("size=") + kSizes[layout.paperSize]);
      } else {
        items.push_back("size=custom");
        items.push_back("width=" + G12(layout.width));
        items.push_back("height=" + G12(layout.height));
      }
    }
    if (layout.landscape != initialLayout.landscape) items.push_back(layout.landscape ? "landscape" : "portrait");
  }
  if (type == 6) {
    if (layout.leftMargin != initialLayout.leftMargin) items.push_back("leftmargin=" + G12(layout.leftMargin));
    if (layout.rightMargin != initialLayout.rightMargin) items.push_back("rightmargin=" + G12(layout.rightMargin));
    if (layout.topMargin != initialLayout.topMargin) items.push_back("topmargin=" + G12(layout.topMargin));
    if (layout.bottomMargin != initialLayout.bottomMargin) items.push_back("bottommargin=" + G12(layout.bottomMargin));
  }
  if (type == 14) {
    for (const std::string* w : {&modeWord, &cellfmtWord, &strlenWord})
      if (!w->empty()) items.push_back(*w);
  }
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// With type 4, full precision and the verb "save", a file "my table.csv" gives: save(t=csv,f) "my
// table.csv". The quotes are needed because Parse ends an unquoted name at the first blank or tab.
std::string TableSaveOptions::CommandText(const std::string& verb) const {
  std::string text = verb;
  const std::string options = OptionText();
  if (!options.empty()) text += "(" + options + ")";
  const bool quote = file.find_first_of(" \t") != std::string::npos;
  text += " " + (quote ? "\"" + file + "\"" : file);
  if (type == 14 && !rangeWord.empty()) text += " " + rangeWord;
  return text;
}

// Needs the type to be settled first, since a name without an extension gets the one of that type.
void TableSaveOptions::NormaliseFileName() {
  vstring path(file);
  if (std::filesystem::path(file).extension().empty()) path.insureExt(FileTypeExtension(type).c_str());
  file = path.addPathIfNone().str();
}
