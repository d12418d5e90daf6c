#pragma once
// The options of saving a table to a file (tab1.save(t=csv, r=b2:d9) out.csv) and of exporting a
// matrix: the file type (the output-filter format codes), the cell range, the NA text, number
// precision, picture scale, page layout and the LaTeX and Excel choices; read from the option
// words and the command text, and written back as option text for the command log.
#include <string>
#include <vector>

class Table;

// The file type of a type word ("csv", ".xlsx", "excelxml"); -1 for none.
int FileTypeFromWord(const std::string& word);
// Whether a file name may hold a file of the type: true unless its extension names another type.
bool FileNameFitsType(const std::string& file, int code);
// The default extension (without dot) of a type; empty for a code not in the table.
std::string FileTypeExtension(int code);
// The file dialog's filter text of a type; null for a code not in the table.
const char* FileTypeDescription(int code);

struct TablePageLayout {
  bool landscape = false;
  int paperSize = 0;  // 0 letter, 1 legal, 2 A4, 3 custom, 4 invalid
  double width = 8.5, height = 11.0;
  double leftMargin = 1.0, rightMargin = 1.0, topMargin = 1.0, bottomMargin = 1.0;
  friend bool operator==(const TablePageLayout&, const TablePageLayout&) = default;
};

struct TableSaveOptions {
  Table* table = nullptr;
  int type = 0;  // 0: not known yet
  std::string file;
  int firstRow = -1, firstCol = -1, lastRow = -1, lastCol = -1;
  double scale = 1.0;
  bool useRange = false;
  bool fullPrecision = false;
  std::string naText = "NA";
  bool transpose = false;
  bool headers = false;
  int embed = 8;  // LaTeX output: 8 table, 6 PNG, 7 PDF, 5 JPEG image
  bool texspec = true;
  bool clipboard = false;
  TablePageLayout layout;
  TablePageLayout initialLayout;
  std::string rangeWord, strlenWord, modeWord, cellfmtWord;

  // Defaults, then the option words (as typed; upper-cased here) and the command text (file name,
  // and for workbook output a "RANGE=" word). With reportErrors parsing goes on after an error and
  // the first one is pending at the end; otherwise it stops at the first. False on an error.
  bool Parse(Table* source, const std::vector<std::string>& optionWords, const std::string& commandText,
             bool reportErrors, bool allowRange);
  // The options as the command would give them ("t=csv,f,n=."); empty for the defaults.
  std::string OptionText() const;
  // verb(options) file [range]: the command that repeats this save.
  std::string CommandText(const std::string& verb) const;
  // Adds the type's extension to a name without one, and the default folder to a bare name.
  void NormaliseFileName();
  void SetStrlen(int n) { strlenWord = "strlen=" + std::to_string(n); }

private:
  bool ParseWord(const std::string& word, bool allowRange);
  bool ParseRangeValue(const std::string& value, const std::string& word);
};
