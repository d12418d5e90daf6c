#pragma once
// The options of one READ or WRITE run: which file, which kind of file, where the data sits in
// it, and how a text file is cut into items. Filled from the command (file name, series list,
// option words), from the file's name and, for text reads, from a first scan of the file.
#include <cstdint>
#include <string>
#include <vector>

// File kinds of READ and WRITE.
enum ForeignKind : int {
  kForeignText = 0,
  kForeignLotus = 1,     // WKS and WK1
  kForeignLotus3 = 2,    // WK3
  kForeignExcel = 3,     // a plain BIFF file
  kForeignWorkbook = 4,  // a BIFF5/BIFF8 workbook inside a compound document
};

// Target type codes.
inline constexpr int kTargetPoolList = 12;
inline constexpr int kTargetGroup = 38;
inline constexpr int kTargetSymmetric = 40;
inline constexpr int kTargetMatrix = 41;
inline constexpr int kTargetVector = 42;
inline constexpr int kTargetCoefVector = 43;
inline bool is_matrix_target(int type) { return type >= kTargetSymmetric && type <= kTargetCoefVector; }

// How a text file is cut into items.
struct TextFormatOptions {
  bool scan = false;          // the first opening of a text read: ScanDelimiters may run
  bool manyAsOne = false;
  bool alpha = false;         // ASCII letters are delimiters
  bool comma = false;
  bool custom = false;
  bool space = false;
  bool tab = false;
  bool breakRowOnWrite = false;
  bool rectangular = true;    // lines are rows
  bool parenNegate = false;
  bool commasInNumbers = false;
  bool singleQuotes = false;
  bool dropStrings = false;
  std::string naCode = "NA";
  std::string customChars;
  std::string commentChars;
  int skipColumns = 0;
  int skipRows = 0;
  std::string currencyChars;
  std::string preview;        // the first bytes of the file (at most 16,383)

  void Reset() { *this = TextFormatOptions(); }
  // The text-format lines of the read report.
  void WriteReport(std::vector<std::string>& lines) const;
};

struct ForeignFileOptions {
  std::string fileName;
  std::string sheetName;
  std::string seriesList;
  std::vector<std::string> optionWords;  // upper case
  std::string upperLeft;                 // first data cell of a worksheet
  bool byObs = true;                     // series in columns
  bool spreadsheet = false;
  bool write = false;
  int kind = kForeignText;
  int targetType = 0;
  std::string sampleText;
  bool namesInFile = false;
  bool writeDates = false;
  bool report = false;
  bool debug = false;
  bool byCross = true;
  int dateConvention = 0;                // 0 the label, 1 first day, 2 last day
  int nameLines = 0;
  TextFormatOptions text;

  void Reset() { *this = ForeignFileOptions(); }
  // The option words over everything the file name and the scan decided; errors 267, 276, 277.
  void ApplyKeywords();
  // The option list of the equivalent command ("t=txt,d=c,names").
  std::string ToOptionString() const;
  // The head of the read report (READ.LOG).
  void WriteReport(std::vector<std::string>& lines) const;
};

// The first option word that names a file kind decides (kText when none); orientation words
// clear byObs.
int foreign_kind_from_options(const std::vector<std::string>& words, bool& byObs);
// The kind the file name's extension gives (".XLS"/".XLW": a workbook when the file is a
// compound document, else a plain BIFF file); other extensions give text.
int foreign_kind_from_name(const std::string& path);
// Adds the extension of the kind when the name has none (".wk1", ".wk3", ".xls"; text none). The
// name keeps its case.
std::string ensure_foreign_extension(const std::string& name, int kind);
// 1 to 4 letters, then 1 to 6 characters without a letter (B2, IV16384).
bool is_cell_reference(const std::string& word);
// Whether the bytes start with the compound-document signature.
bool has_compound_signature(const std::string& path);
