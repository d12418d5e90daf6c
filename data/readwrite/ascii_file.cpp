/*
 * Reads and writes delimited text on behalf of a foreign target. NextItem turns bytes into one
 * item at a time and leaves its text, value and position in members, from which ReadNext stores
 * the cell. Both write methods end in WriteEnding, which derives the separator or newline from the
 * cell position. guess_name_lines drives the same item reader with a target that stores nothing,
 * while scan_delimiters sets delimiter options from the raw bytes before a read. End of input
 * arrives as a pending error, which NextItem clears and turns into a flag.
 */
#include "data/readwrite/ascii_file.h"

#include <cctype>
#include <cstdio>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_white_space;

namespace {

// One column that stores nothing: the name-line guess only looks at the items' rows.
class ScanTarget final : public ForeignTarget {
public:
  int TypeCode() const override { return kTargetGroup; }
  int Columns() const override { return 1; }
  int Rows() const override { return 1; }
  void Fill(double) override {}
  int64_t CellCount(const ForeignFileOptions&) const override { return 0; }
  ForeignPos MapWrite(int64_t, const ForeignFileOptions&) const override { return {}; }
  bool IsDataCell(const ForeignPos&) const override { return false; }
  void StoreNumber(double, const ForeignPos&) override {}
  void StoreText(const std::string&, const ForeignPos&) override {}
  void WriteCell(ForeignFile&, const ForeignPos&, const ForeignFileOptions&) override {}
};

}  // namespace

AsciiFile::AsciiFile(ForeignFileOptions& options, ForeignTarget& target)
    : ForeignFile(options, target), obsCount_(target.Rows()), value_(dNA) {}

uint8_t AsciiFile::GetByte() {
  // One byte can be held back. A negative value means none, so a pushed zero byte is still
  // delivered.
  if (pushed_ >= 0) {
    const int c = pushed_;
    pushed_ = -1;
    return static_cast<uint8_t>(c);
  }
  return ForeignFile::GetByte();
}

bool AsciiFile::IsDelimiter(unsigned char c) const {
  const TextFormatOptions& t = options_.text;
  // In this mode letters separate numbers; the limit of 128 keeps the locale from adding accented
  // characters.
  if (t.alpha && std::isalpha(c) && c < 128) return true;
  if (c == '\r' || c == '\n') return true;
  if (c == '\t' && t.tab) return true;
  if (c == ' ' && t.space) return true;
  if (c == ',' && t.comma) return true;
  return t.custom && c != 0 && t.customChars.find(static_cast<char>(c)) != std::string::npos;
}

// Outside rectangular files a newline is just another delimiter.
bool AsciiFile::IsLineEnd(unsigned char c) const {
  return (c == '\r' || c == '\n') && options_.text.rectangular;
}

// Returns true for NA as well, with the value missing. The order of the steps matters: with "$" as
// currency and both other options on, "$(1,250)" loses the "$", then the comma, then the
// parentheses, and yields -1250.
bool AsciiFile::ParseNumber(const std::string& item, double& value) const {
  const TextFormatOptions& t = options_.text;
  value = dNA;
  if (item == t.naCode || item == "NA") return true;
  std::string s = item;
  if (!t.currencyChars.empty()) {
    while (!s.empty() && t.currencyChars.find(s.front()) != std::string::npos) s.erase(0, 1);
    while (!s.empty() && t.currencyChars.find(s.back()) != std::string::npos) s.pop_back();
  }
  if (t.commasInNumbers) std::erase(s, ',');
  // Accepts Fortran exponents: "1.5D3" is read as 1.5E3, or 1500.
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  bool negate = false;
  if (t.parenNegate && s.size() > 2 && s.front() == '(' && s.back() == ')') {
    s = s.substr(1, s.size() - 2);
    negate = true;
  }
  double v = 0;
  if (!parse_strict_number(s, v)) return false;
  value = negate ? -v : v;
  return true;
}

// Derives the cell from a running count when lines carry no meaning. By observation, with 3
// columns and 1 name line, item 7 gets row 7/3 - 1 = 1 and column 1. A negative row marks a name
// line.
ForeignPos AsciiFile::CellPosition() {
  ForeignPos p;
  const int h = options_.nameLines;
  const int64_t n = runningCount_++;
  if (options_.byObs) {
    const int cols = columns_ > 0 ? columns_ : 1;
    p.row = static_cast<int>(n / cols) - h;
    p.column = static_cast<int>(n % cols);
  } else {
    const int64_t per = static_cast<int64_t>(obsCount_) + h > 0 ? obsCount_ + h : 1;
    p.column = static_cast<int>(n / per);
    p.row = static_cast<int>(n % per) - h;
  }
  return p;
}

AsciiFile::Item AsciiFile::NextItem() {
  const TextFormatOptions& t = options_.text;
  text_.clear();
  value_ = dNA;
  const unsigned char quote = t.singleQuotes ? '\'' : '"';
  // lastCR holds a carriage return until the next byte shows whether it is part of CR LF; either
  // form, or a lone CR, acts as one newline. after is set once a delimiter has closed the item and
  // the next byte has to be examined.
  bool inComment = false, lastCR = false, inQuotes = false, quoteSeen = false;
  bool hasContent = false, after = false, lineEnded = false, done = false;
  std::string raw;
  while (!done && !ErrorCode()) {
    unsigned char c = GetByte();
    if (ErrorCode()) break;
    if (inComment) {
      if (lastCR) {
        lastCR = false;
        if (c != '\n') {
          PushBack(c);
          c = '\n';
        }
      }
      if (c == '\r') lastCR = true;
      else if (c == '\n') inComment = false;
      continue;
    }
    // A comment starts just at the beginning of a line. Its newline does not advance lineIndex_,
    // so comment lines take no row.
    if (!hasContent && !after && !inQuotes && itemIndex_ == 0 && c != 0 &&
        t.commentChars.find(static_cast<char>(c)) != std::string::npos) {
      inComment = true;
      continue;
    }
    if (lastCR) {
      lastCR = false;
      if (c != '\n') {
        PushBack(c);
        c = '\n';
      }
    }
    if (c == '\r') {
      lastCR = true;
      continue;
    }
    if (c == '\n') {
      lineEnded = true;
      // A newline closes an open quote, so a missing quote cannot swallow the following lines.
      inQuotes = quoteSeen = false;
    }
    if (!after) {
      // The byte after a quote decides: a second quote stands for one literal quote, anything else
      // ends the quoted part and is read again.
      if (inQuotes && quoteSeen) {
        quoteSeen = false;
        if (c == quote) {
          raw += static_cast<char>(quote);
          hasContent = true;
        } else {
          PushBack(c);
          inQuotes = false;
        }
        continue;
      }
      if (inQuotes) {
        if (c == quote) quoteSeen = true;
        else {
          raw += static_cast<char>(c);
          hasContent = true;
        }
        continue;
      }
      if (c == quote) {
        inQuotes = true;
        continue;
      }
      if (!IsDelimiter(c)) {
        raw += static_cast<char>(c);
        hasContent = true;
        continue;
      }
      if (IsLineEnd(c)) {
        done = true;
        continue;
      }
      // Leading delimiters, such as indentation, produce no empty item when runs count as one.
      if (t.manyAsOne && t.rectangular && !hasContent && itemIndex_ == 0) continue;
      after = true;
      continue;
    }
    if (!t.manyAsOne) {
      // A newline right after the delimiter is consumed, so "1,2," at a line's end gives two items
      // and no empty third.
      if (c != '\n') PushBack(c);
      done = true;
      continue;
    }
    // Swallows the rest of the delimiter run; in a rectangular file it stops at the line end,
    // which belongs to this item.
    if (IsDelimiter(c) && !IsLineEnd(c)) continue;
    if (!IsDelimiter(c)) PushBack(c);
    done = true;
  }
  Item result;
  if (ErrorCode() == kErrEndOfInput) {
    ClearError();
    result.end = true;
    // A carriage return as the last byte still ends its line.
    if (lastCR) lineEnded = true;
  }
  text_ = trim_white_space(raw);
  const bool number = hasContent && ParseNumber(text_, value_);
  if (!hasContent) value_ = dNA;
  // A dropped string returns without content and without advancing the item index, so the next
  // item on the line takes its place.
  if (t.dropStrings && hasContent && !number) {
    Note("Unrecognized string dropped at line " + std::to_string(lineIndex_ + 1) + ", item " +
         std::to_string(itemIndex_ + 1));
    // The dropped item's line end still ends its line.
    if (lineEnded) {
      itemIndex_ = 0;
      ++lineIndex_;
    }
    return result;
  }
  result.isNumber = number;
  result.hasContent = hasContent;
  if (t.rectangular) {
    if (options_.byObs) {
      position_.row = lineIndex_ - t.skipRows;
      position_.column = itemIndex_ - t.skipColumns;
    } else {
      position_.row = itemIndex_ - t.skipColumns;
      position_.column = lineIndex_ - t.skipRows;
    }
    position_.row -= options_.nameLines;
    position_.third = 0;
  } else if (hasContent || !result.end) {
    position_ = CellPosition();
  }
  if (lineEnded) {
    itemIndex_ = 0;
    ++lineIndex_;
  } else {
    ++itemIndex_;
  }
  return result;
}

// Returns true when reading should stop, at the end of input or on an error. An item without
// content is not stored, though its position has been counted.
bool AsciiFile::ReadNext() {
  const Item item = NextItem();
  if (ErrorCode()) return true;
  if (options_.debug) {
    std::string line = "Item at row " + std::to_string(position_.row + 1) + ", col " +
                       std::to_string(position_.column + 1) + ", ";
    if (!item.hasContent) {
      line += "invalid cell read or end of file";
    } else if (item.isNumber) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.12g", value_);
      line += std::string("num: ") + (IsNA(value_) ? "NA" : buffer);
    } else {
      line += "str: \"" + text_ + "\"";
    }
    Note(line);
  }
  if (item.hasContent) StoreNumberText(value_, text_, position_);
  return item.end || ErrorCode() != 0;
}

void AsciiFile::WriteEnding(const ForeignPos& p) {
  bool lineEnd;
  // The last column ends a line by observation, the last row otherwise. A group with
  // breakRowOnWrite gets a newline after each cell in the latter layout.
  if (options_.byObs) lineEnd = p.column >= columns_ - 1;
  else lineEnd = p.row >= obsCount_ - 1 || (target_.TypeCode() == kTargetGroup && options_.text.breakRowOnWrite);
  if (lineEnd) {
    PutByte('\n');
    return;
  }
  PutByte(options_.text.tab ? '\t' : options_.text.comma ? ',' : ' ');
}

void AsciiFile::WriteNumber(double value, const ForeignPos& p) {
  if (IsNA(value)) {
    // ParseNumber recognises this same code, so a missing value survives a round trip.
    PutBytes(options_.text.naCode);
  } else {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.16g", value);
    PutBytes(buffer);
  }
  WriteEnding(p);
}

void AsciiFile::WriteText(const std::string& text, const ForeignPos& p) {
  // A quote inside the text is doubled, the form the reader takes back as one quote.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  PutBytes(quoted);
  WriteEnding(p);
}

int guess_name_lines(const std::string& path, const ForeignFileOptions& options) {
  if (options.targetType == kTargetPoolList || is_matrix_target(options.targetType)) return 0;
  if (ErrorCode()) return 0;
  FileByteSource source(path);
  if (!source.Ok()) return 0;
  ForeignFileOptions copy = options;
  // With no name lines assumed, the first line after the skipped ones is row 0, the row under
  // test.
  copy.nameLines = 0;
  ScanTarget target;
  AsciiFile file(copy, target);
  file.AttachInput(&source);
  file.BeginRead(0);
  bool text = false;
  for (int guard = 0; !ErrorCode() && guard < 1000000; ++guard) {
    const AsciiFile::Item item = file.NextItem();
    if (ErrorCode()) break;
    const int row = file.Position().row;
    // Negative rows belong to the skipped part of the file.
    if (row < 0 && !item.end) continue;
    if (row != 0) break;
    // One item that is not a number is enough to take the row for names; NA counts as a number.
    if (item.hasContent && !item.isNumber) text = true;
    if (item.end) break;
  }
  ClearError();
  return text ? 1 : 0;
}

void scan_delimiters(const std::string& path, ForeignFileOptions& options) {
  if (!options.text.scan || ErrorCode()) return;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  bool tab = false, blank = false, comma = false;
  char buffer[16384];
  bool first = true;
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      tab |= buffer[i] == '\t';
      blank |= buffer[i] == ' ';
      comma |= buffer[i] == ',';
    }
    if (first) options.text.preview.assign(buffer, std::min<size_t>(n, 16383));
    first = false;
  }
  std::fclose(f);
  // Comma outranks tab and tab outranks blank, wherever in the file they occur, so "a b, c" is
  // split at the comma. Blanks also turn on manyAsOne, because padded columns would otherwise
  // yield empty items.
  if (comma) options.text.comma = true;
  else if (tab) options.text.tab = true;
  else if (blank) options.text.space = options.text.manyAsOne = true;
  ClearError();
}
