#pragma once
// The settings that say how a text, binary, spreadsheet or HTML source is cut into records,
// fields, header rows and columns, and the one-line file option string the dataset library
// takes and reports for them («ftype=ascii, rectype=crlf, fieldtype=delimited, delim=comma,
// colhead=1, namepos=all, eoltype=pad, badfield=NA»).
#include <cstdint>
#include <string>
#include <vector>

// Preview flags of the writer, the reader and the preview.
inline constexpr int kPreviewRawLines = 1;
inline constexpr int kPreviewRawNames = 2;
inline constexpr int kPreviewRawFields = 4;
inline constexpr int kPreviewHexView = 8;

inline constexpr int32_t kIntegerNA = INT32_MIN;

// One option of a file option string from position *pos: its key and value (a quoted text
// without its quotes, a parenthesised list with its parentheses, or the run up to a comma or
// blank; empty for a switch). False at the end or when no key character follows.
bool NextFileOption(const std::string& text, size_t* pos, std::string* key, std::string* value);

struct AsciiSpec {
  AsciiSpec(int fileType, int mode) { Reset(fileType, mode); }
  // Every field to its default.
  void Reset(int fileType, int mode);

  // The option string under the preview flags; the settings are not changed.
  std::string ToOptionString(int flags) const;
  // Applies what it understands of an option string; always clears the fresh mark.
  bool FromOptionString(const std::string& text, int flags);
  // Sizes the header roles to the header count and proposes their defaults by name position.
  void SetHeaderRowRoles(int namePosition, bool restart, int keepIndex);
  void ClearHeaderGiven() { headerGiven[0] = headerGiven[1] = headerGiven[2] = 0; }
  void ClearTypes();

  // The skip and header pairs of the current field type.
  int PairIndex() const { return fieldType == 1 ? 1 : fieldType == 2 ? 2 : 0; }
  int& SkipGiven() { return skipGiven[PairIndex()]; }
  int& SkipCount() { return skipCount[PairIndex()]; }
  int& HeaderGiven() { return headerGiven[PairIndex()]; }
  int& HeaderCount() { return headerCount[PairIndex()]; }
  int SkipGiven() const { return skipGiven[PairIndex()]; }
  int SkipCount() const { return skipCount[PairIndex()]; }
  int HeaderGiven() const { return headerGiven[PairIndex()]; }
  int HeaderCount() const { return headerCount[PairIndex()]; }

  int fileType = 113;
  int fresh = 1;
  int binary = 0;
  int recordType = 0;  // 0 lines, 1 fixed, 2 streamed
  int linesPerRecord = 1;
  int dropEmptyLines = 1;
  int recordLength = 80;
  int fieldsPerRecord = 1;
  int fieldType = 0;  // 0 delimited, 1 fixed, 2 streamed, 3 undivided
  int skipGiven[3] = {0, 0, 0};
  int skipCount[3] = {0, 0, 0};
  int headerGiven[3] = {0, 0, 0};
  int headerCount[3] = {0, 0, 0};
  int commentOn = 0;
  std::string commentMarker;
  int tabWidth = 8;
  int quotes = 2;  // 0 single, 1 double, 2 both, 3 none
  std::string naText;
  int delimiterGiven = 0;
  int customDelimiter = 0;
  int delimiter = 2;  // 0 comma, 1 tab, 2 space, 3 dblspace, 4 white, 5 dblwhite
  std::string customCharacters;
  int multipleAsOne = 0;
  int widthsGiven = 0;
  std::vector<int> widths;
  std::vector<uint8_t> newLineMarks;
  int typesGiven = 0;
  std::vector<char> typeLetters;
  int littleEndian = 1;
  int stringStorage = 1;  // 0 nullterm, 1 nullpad, 2 spacepad
  int floatStorage = 0;   // 0 ieee, 1 ibm, 2 msb
  int formatKind = 3;     // 0 format, 1 fformat, 2 cformat, 3 rformat
  std::string formatString;
  int rangeAsText = 1;
  std::string rangeText;
  int byRow = 0;
  int namePosition = 0;  // 0 all ... 8 custom
  int namesGiven = 0;
  std::vector<std::string> names;
  int descriptionsGiven = 0;
  std::vector<std::string> descriptions;
  int headerRolesGiven = 0;
  std::vector<std::string> headerRoles;
  std::vector<std::string> defaultHeaderRoles;
  int endOfLine = 2;  // 0 error, 1 not written, 2 pad, 3 warn, 4 flow
  int badField = 1;   // 0 error, 1 NA, 2 partial, 3 warn
  int scanRows = 0;
  int firstObs = 0;
  int lastObs = 0;
  int mode = 0;
  uint8_t newTarget = 1;
  std::string targetName = "Untitled";
  std::string displayName;
  uint8_t replaceTarget = 0;

private:
  AsciiSpec() = default;
};
