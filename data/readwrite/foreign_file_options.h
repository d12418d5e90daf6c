#pragma once
// The options of one READ or WRITE run: which file, which kind of file, where the data sits in
// it, and how a text file is cut into items. Filled from the command (file name, series list,
// option words), from the file's name and, for text reads, from a first scan of the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/command_options.h"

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

// 1 to 4 letters, then 1 to 6 characters without a letter (B2, IV16384).
bool is_cell_reference(std::string_view word);

// The option words of READ and WRITE (and of the matrix procedures of those names). A bare cell
// reference ("B2") names the first data cell of a worksheet: the table's parser test takes any
// word of that shape, which a text file leaves alone.
inline constexpr OptionSpec kForeignFileOptionSpecs[] = {
    // The kind of file: TYPE (or T) a kind word, else the first of the letters written, in
    // this order: O and C text, S and R text with series in rows, W and X Lotus WKS or WK1, Y
    // and Z WK3, E and F Excel (the second of each pair: series in rows).
    {.name = "type", .spellings = "t", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "wks wk1 wk3 xls txt prn dat csv"},
    {.name = "o"}, {.name = "c"}, {.name = "s"}, {.name = "r"}, {.name = "w"},
    {.name = "x"}, {.name = "y"}, {.name = "z"}, {.name = "e"}, {.name = "f"},
    {.name = "t"},  // series in rows
    // Of two words of a pair the second wins, whichever was written first.
    {.name = "report"}, {.name = "noreport"}, {.name = "debug"},
    {.name = "breakrowwrite"}, {.name = "nobreakrowwrite"},
    {.name = "mult"}, {.name = "nomult"},
    {.name = "rect"}, {.name = "norect"},
    {.name = "dates", .spellings = "id"}, {.name = "nodates", .spellings = "noid"},
    {.name = "bycross"}, {.name = "byper", .spellings = "per"},
    {.name = "negparen"}, {.name = "allowcomma"}, {.name = "singlequote"}, {.name = "dropstrings"},
    {.name = "names"}, {.name = "nonames"},
    {.name = "label", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "dates", .spellings = "id", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "first last"},
    {.name = "na", .form = OptionForm::Value},
    {.name = "comment", .form = OptionForm::Value},
    {.name = "currency", .form = OptionForm::Value},
    {.name = "custom", .form = OptionForm::Value},
    {.name = "skipcol", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "skiprow", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "cell", .form = OptionForm::Value},  // a cell reference, checked by the reader
    {.name = "s", .form = OptionForm::Value},     // the sheet
    {.name = "d", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "s c t a"},
};
inline constexpr OptionTable kForeignFileOptions{kForeignFileOptionSpecs, {}, is_cell_reference};

struct ForeignFileOptions {
  std::string fileName;
  std::string sheetName;
  std::string seriesList;
  CommandOptions words;                  // filled against kForeignFileOptions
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
  // The option words over everything the file name and the scan decided; errors 267, 276, 277,
  // and 1401 for a CELL value that is no cell reference.
  void ApplyKeywords();
  // The option list of the equivalent command ("t=txt,d=c,names").
  std::string ToOptionString() const;
  // The head of the read report (READ.LOG).
  void WriteReport(std::vector<std::string>& lines) const;
};

// The kind the option words name (kText when none; see kForeignFileOptionSpecs); the kind
// letters of series in rows clear byObs.
int foreign_kind_from_options(const CommandOptions& words, bool& byObs);
// The kind the file name's extension gives (".XLS"/".XLW": a workbook when the file is a
// compound document, else a plain BIFF file); other extensions give text.
int foreign_kind_from_name(const std::string& path);
// Adds the extension of the kind when the name has none (".wk1", ".wk3", ".xls"; text none). The
// name keeps its case.
std::string ensure_foreign_extension(const std::string& name, int kind);
// Whether the bytes start with the compound-document signature.
bool has_compound_signature(const std::string& path);
