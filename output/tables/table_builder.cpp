// Operations through which result tables are built: values, wrapped text, rule rows, lines,
// merges, justification and indents.
#include <algorithm>
#include <ctime>
#include <functional>

#include "core/errors/error_state.h"
#include "output/tables/table.h"

namespace {
using namespace cellflag;
}

// Grows the table if needed and leaves a cell that is not plain untouched. The new text takes the
// table's default justification and indent, so values set earlier on the cell are lost.
void Table::SetCellString(int col, int row, const std::string& text) {
  if (!EnsureCell(col, row, false)) return;
  CellData* found = GetCell(col, row);
  if (!found || !found->IsPlain()) return;
  CellData* cell = StringCellFor(col, row, static_cast<int>(text.size()));
  CellData copy = *cell;
  copy.SetText(text);
  // Only the bits in 0x27 are replaced and the rest survive: flags 0x103 with defaultJust_ 2
  // become 0x102, so borders and merges outside the mask are kept.
  copy.record.flags = (copy.record.flags & ~0x27u) | (static_cast<uint32_t>(defaultJust_) & 0x27u);
  copy.record.indent = static_cast<uint8_t>(defaultIndent_);
  PutCell(col, row, copy);
}

// Follows the same steps as SetCellString, but the value is formatted with defaultFormat_.
void Table::SetCellNumber(int col, int row, double x) {
  if (!EnsureCell(col, row, false)) return;
  CellData* found = GetCell(col, row);
  if (!found || !found->IsPlain()) return;
  CellData copy = *NumberCellFor(col, row);
  copy.SetNumberFormatted(x, defaultFormat_);
  copy.record.flags = (copy.record.flags & ~0x27u) | (static_cast<uint32_t>(defaultJust_) & 0x27u);
  copy.record.indent = static_cast<uint8_t>(defaultIndent_);
  PutCell(col, row, copy);
}

namespace {
// The clock is a local static, so it is built on first use and is ready even when called during
// static initialisation. Returning a reference lets set_table_stamp_clock replace it.
std::function<std::time_t()>& stamp_clock() {
  static std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  return clock;
}
}  // namespace

// An empty function restores the system clock. Supplying one that returns a fixed time makes the
// stamps repeatable.
void set_table_stamp_clock(std::function<std::time_t()> clock) {
  stamp_clock() = clock ? std::move(clock) : [] { return std::time(nullptr); };
}

std::string table_date_stamp() {
  const std::time_t now = stamp_clock()();
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // The result is in local time and takes 28 characters, well within the buffer.
  std::strftime(text, sizeof text, "Date: %m/%d/%y   Time: %H:%M", &local);
  return text;
}

// row is both input and output: it comes in as the first row to write and leaves as the row after
// the header.
void Table::PutSampleHeader(const std::string& sampleText, int observations, int& row, bool rule) {
  PutString(0, row, table_date_stamp(), 0);
  ++row;
  PutWrappedText(row, "Sample: " + sampleText);
  // PutWrappedText leaves row on the last line it wrote, so one more step is needed to reach a
  // free row.
  ++row;
  PutString(0, row, "Included observations: " + std::to_string(observations), 0);
  ++row;
  if (rule) {
    EnsureRow(row, false);
    SetRowLineFlag(row, 1);
    ++row;
  }
}

// Does nothing if an error is already pending. Only the first five entries of sampleLines are
// looked at, and an empty one takes up one of those five places without using a row.
void Table::PutHeaderLines(const std::vector<std::string>& sampleLines, int& row, bool rule, bool wrap) {
  if (ErrorCode() != 0) return;
  PutString(0, row, table_date_stamp(), 0);
  ++row;
  for (size_t i = 0; i < sampleLines.size() && i < 5 && ErrorCode() == 0; ++i) {
    if (sampleLines[i].empty()) continue;
    if (wrap)
      PutWrappedText(row, sampleLines[i]);
    else
      SetText(0, row, sampleLines[i]);
    ++row;
  }
  if (rule) {
    EnsureRow(row, false);
    SetRowLineFlag(row, 1);
    ++row;
  }
}

// Writes text into column 0, splitting it over as many rows as the table's width requires. row
// ends on the last line written, not after it, so callers advance it themselves.
void Table::PutWrappedText(int& row, const std::string& input) {
  // Fixed character metrics: every character is one average character wide.
  const int c = TotalWidth(0, -1, false, false) / 10;
  std::string text = input;
  while (true) {
    const int length = static_cast<int>(text.size());
    // The loop below brings d down to at most c - 2 characters. With c = 60 it starts no higher
    // than 95 and stops at 58 for long text, while a text of 50 characters keeps d = 50 and is
    // written whole.
    int d = std::min(length, c * 3 / 2 + 5);
    while (d > 0 && d >= c - 1) --d;
    if (d >= length) {
      SetText(0, row, text);
      return;
    }
    if (d <= 0) d = std::min(length, std::max(c - 1, 1));
    const int e = std::max(d - 15, 10);
    int cut = d;
    // Looks backwards for a break near the end of the line; with d = 58, e is 43 and positions 58
    // to 44 are tried. Without a break there, the text is cut at d in the middle of a word.
    for (int i = d; i > e; --i) {
      const unsigned char ch = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
      // Below '0', the characters not listed here count as breaks: space, *, +, -, / and control
      // characters. The cut falls before the break character, so a hyphen opens the next line.
      const bool isBreak = (ch < '0' && std::string("!\"#$%&'(),.").find(static_cast<char>(ch)) == std::string::npos) || ch >= 128;
      if (isBreak) {
        cut = i;
        break;
      }
    }
    PutString(0, row, text.substr(0, static_cast<size_t>(cut)), 0);
    ++row;
    std::string rest = text.substr(static_cast<size_t>(cut));
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
    // Continuation lines are indented by eight spaces after their own leading spaces are removed.
    // The indent is part of the text and counts towards the next width, so a line of 58 has room
    // for 50 further characters.
    text = std::string(8, ' ') + rest;
  }
}

// Accepts CR, LF and CR LF as line ends, the last counting as one. "a\r\n\nb" gives "a", an empty
// line and "b", whereas a line end closing the text adds no empty line.
void Table::PutTextLines(int& row, const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(line);
      line.clear();
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  for (const std::string& l : lines) {
    PutWrappedText(row, l);
    ++row;
  }
  // Steps back so that row rests on the last line written, as with PutWrappedText. Empty text
  // leaves row as it was.
  if (!lines.empty()) --row;
}

// Columns are limited to those that exist, but row may equal rows_, so a rule can be requested
// directly below the last row. Any kind other than 1 gives a single rule.
void Table::BlankRow(int row, int firstCol, int lastCol, int kind) {
  if (row < 0 || row > rows_) return;
  for (int c = std::max(firstCol, 0); c <= std::min(lastCol, columns_ - 1); ++c)
    PutString(c, row, "", kind == 1 ? kDoubleRule : kSingleRule);
}

// Adds bits to those already set and ignores a cell that GetCell does not find. AddCellLines
// relies on this when it addresses the neighbour at col + 1 without checking the table's edge.
void Table::SetCellFlags(int col, int row, uint32_t bits) {
  CellData* cell = GetCell(col, row);
  if (cell) SetCellFlagsRaw(col, row, cell->record.flags | bits);
}

void Table::ClearCellFlags(int col, int row, uint32_t bits) {
  CellData* cell = GetCell(col, row);
  if (cell) SetCellFlagsRaw(col, row, cell->record.flags & ~bits);
}

void Table::SetRowCellFlags(int row, int firstCol, int lastCol, uint32_t bits) {
  if (row < 0 || row > rows_) return;
  for (int c = std::max(firstCol, 0); c <= std::min(lastCol, columns_ - 1); ++c) SetCellFlags(c, row, bits);
}

// Replaces the entire flag word of each cell, so borders, merge marks and alignment not contained
// in flags are lost. Use SetCellFlags to add bits instead.
void Table::SetColumnFlagWords(int col, uint32_t flags) {
  for (int r = 0; r < rows_; ++r) SetCellFlagsRaw(col, r, flags);
}

void Table::SetRowFlagWords(int row, uint32_t flags) {
  for (int c = 0; c < columns_; ++c) SetCellFlagsRaw(c, row, flags);
}

// Clears all four edges before adding, so the result is exactly lines, and the neighbours' facing
// edges are brought into step as well.
void Table::SetCellLines(int col, int row, uint32_t lines) {
  if (!GetCell(col, row)) return;
  RemoveCellLines(col, row, kEdges);
  AddCellLines(col, row, lines);
}

// An edge between two cells is recorded in both, as the right border of one and the left border of
// the other, and likewise for bottom and top. This method and RemoveCellLines keep the two sides
// equal, so borders should not be set with SetCellFlags alone.
void Table::AddCellLines(int col, int row, uint32_t lines) {
  SetCellFlags(col, row, lines);
  if ((lines & kLeftBorder) && col > 0) {
    SetCellFlags(col - 1, row, kRightBorder);
    int c = col;
    // When col lies in a merge anchored at its right end, the line is repeated on each inner
    // boundary back to the first cell of that merge. The test for an anchor at c - 1 stops the
    // walk from entering an adjacent merge.
    while (c > 0 && (FlagsAt(c, row) & kMergeRightRun) && !(FlagsAt(c - 1, row) & kMergeAnchor) &&
           (FlagsAt(c - 1, row) & kMergeRightRun)) {
      SetCellFlags(c, row, kLeftBorder);
      --c;
      SetCellFlags(c, row, kRightBorder);
    }
    // The left neighbour may end a merge anchored at its left end, and the line must then reach
    // that anchor. With columns 0 to 2 merged and col = 3, boundaries 1|2 and 0|1 are marked too,
    // giving anchor 0 a right border.
    c = col - 1;
    while (c > 0 && (FlagsAt(c, row) & kMergeLeftRun) && !(FlagsAt(c, row) & kMergeAnchor)) {
      SetCellFlags(c, row, kLeftBorder);
      --c;
      SetCellFlags(c, row, kRightBorder);
    }
  }
  if (lines & kRightBorder) SetCellFlags(col + 1, row, kLeftBorder);
  if (lines & kBottomBorder) SetCellFlags(col, row + 1, kTopBorder);
  if ((lines & kTopBorder) && row > 0) SetCellFlags(col, row - 1, kBottomBorder);
  // The flags are read again because they now combine old and new edges. Where this cell has no
  // edge, the facing edge of its neighbour is cleared, so no half-set line remains.
  const uint32_t now = GetCellFlags(col, row);
  if (!(now & kLeftBorder) && col > 0) ClearCellFlags(col - 1, row, kRightBorder);
  if (!(now & kRightBorder) && col < columns_ - 1) ClearCellFlags(col + 1, row, kLeftBorder);
  if (!(now & kBottomBorder) && row < rows_ - 1) ClearCellFlags(col, row + 1, kTopBorder);
  if (!(now & kTopBorder) && row > 0) ClearCellFlags(col, row - 1, kBottomBorder);
}

// Undoes AddCellLines using the same two walks through merged cells; a change to the walks in one
// method has to be made in the other.
void Table::RemoveCellLines(int col, int row, uint32_t lines) {
  if (lines == 0) return;
  ClearCellFlags(col, row, lines);
  if ((lines & kLeftBorder) && col > 0) {
    ClearCellFlags(col - 1, row, kRightBorder);
    int c = col;
    while (c > 0 && (FlagsAt(c, row) & kMergeRightRun) && !(FlagsAt(c - 1, row) & kMergeAnchor) &&
           (FlagsAt(c - 1, row) & kMergeRightRun)) {
      ClearCellFlags(c, row, kLeftBorder);
      --c;
      ClearCellFlags(c, row, kRightBorder);
    }
    c = col - 1;
    while (c > 0 && (FlagsAt(c, row) & kMergeLeftRun) && !(FlagsAt(c, row) & kMergeAnchor)) {
      ClearCellFlags(c, row, kLeftBorder);
      --c;
      ClearCellFlags(c, row, kRightBorder);
    }
  }
  if (lines & kRightBorder) ClearCellFlags(col + 1, row, kLeftBorder);
  if ((lines & kBottomBorder) && row < rows_ - 1) ClearCellFlags(col, row + 1, kTopBorder);
  if ((lines & kTopBorder) && row > 0) ClearCellFlags(col, row - 1, kBottomBorder);
}

// Adds or removes lines over a range. Bit 0x1 of spec means the whole outline, 0x4 the vertical
// lines inside the range and 0x8 the horizontal ones inside, while the border flags select single
// outer sides. With whole set, the range and spec are replaced by all inner lines of the table,
// leaving its outline alone.
void Table::ApplyLines(int c1, int r1, int c2, int r2, uint32_t spec, bool whole, bool add) {
  auto apply = [&](int c, int r, uint32_t lines) {
    if (add)
      AddCellLines(c, r, lines);
    else
      RemoveCellLines(c, r, lines);
  };
  if (whole) {
    c1 = 0;
    r1 = 0;
    c2 = columns_ - 1;
    r2 = rows_ - 1;
    spec = 0xC;
  } else if (spec & 0x1) {
    ApplyLines(c1, r1, c2, r2, kEdges, false, add);
  } else {
    for (int c = c1; c <= c2; ++c) {
      if (spec & kTopBorder) apply(c, r1, kTopBorder);
      if (spec & kBottomBorder) apply(c, r2, kBottomBorder);
    }
    for (int r = r1; r <= r2; ++r) {
      if (spec & kLeftBorder) {
        // If the range starts inside a merge anchored at its right end, the anchor gets the left
        // border as well as c1. The right side below does the same in the other direction.
        if (FlagsAt(c1, r) & kMergeRightRun) {
          int a = c1;
          while (a < columns_ - 1 && !(FlagsAt(a, r) & kMergeAnchor)) ++a;
          apply(a, r, kLeftBorder);
        }
        apply(c1, r, kLeftBorder);
      }
      if (spec & kRightBorder) {
        if (FlagsAt(c2, r) & kMergeLeftRun) {
          int a = c2;
          while (a > 0 && !(FlagsAt(a, r) & kMergeAnchor)) --a;
          apply(a, r, kRightBorder);
        }
        apply(c2, r, kRightBorder);
      }
    }
  }
  if (spec & 0x4)
    for (int r = r1; r <= r2; ++r) {
      int c = c1;
      while (c < c2) {
        const int f = FlagsAt(c, r);
        // A merge gets one line after its last column instead of lines through it. For columns 0
        // to 4 with 1 and 2 merged, lines go to the right of 0, 2 and 3; column 4 is the range's
        // edge and belongs to the outline.
        if (f & kMergeLeftRun) {
          while (c + 1 < columns_ && (FlagsAt(c + 1, r) & kMergeLeftRun) && !(FlagsAt(c + 1, r) & kMergeAnchor)) ++c;
          if (c < c2) apply(c, r, kRightBorder);
        } else if (f & kMergeRightRun) {
          while (c < columns_ - 1 && !(FlagsAt(c, r) & kMergeAnchor)) ++c;
          if (c < c2) apply(c, r, kRightBorder);
        } else {
          apply(c, r, kRightBorder);
        }
        ++c;
      }
    }
  if (spec & 0x8)
    for (int c = c1; c <= c2; ++c)
      for (int r = r1; r < r2; ++r) apply(c, r, kBottomBorder);
}

// Works only on cells that exist and never grows the table. Additions run before removals, so a
// bit given in both specs ends up removed.
void Table::SetLines(int c1, int r1, int c2, int r2, uint32_t addSpec, uint32_t removeSpec) {
  if (!GetCell(c2, r2)) return;
  if (addSpec & 0x708d) ApplyLines(c1, r1, c2, r2, addSpec & 0x708d, false, true);
  if (removeSpec & 0x708d) ApplyLines(c1, r1, c2, r2, removeSpec & 0x708d, false, false);
}

// Finds the merge that contains the cell. A left run is anchored at its first column and a right
// run at its last, so farEnd can be smaller than anchor: columns 1 to 3 give 1 and 3 for a left
// run, but 3 and 1 for a right run. An unmerged cell returns false with both set to col.
bool Table::MergedRange(int col, int row, int& anchor, int& farEnd) {
  anchor = farEnd = col;
  const uint32_t f = GetCellFlags(col, row);
  if (f & kMergeLeftRun) {
    int a = col;
    while (a > 0 && !(GetCellFlags(a, row) & kMergeAnchor) && (GetCellFlags(a - 1, row) & kMergeLeftRun)) --a;
    int e = a;
    while (e + 1 < columns_ && (GetCellFlags(e + 1, row) & kMergeLeftRun) && !(GetCellFlags(e + 1, row) & kMergeAnchor)) ++e;
    anchor = a;
    farEnd = e;
    return true;
  }
  if (f & kMergeRightRun) {
    int a = col;
    while (a + 1 < columns_ && !(GetCellFlags(a, row) & kMergeAnchor) && (GetCellFlags(a + 1, row) & kMergeRightRun)) ++a;
    int e = a;
    while (e > 0 && (GetCellFlags(e - 1, row) & kMergeRightRun) && !(GetCellFlags(e - 1, row) & kMergeAnchor)) --e;
    anchor = a;
    farEnd = e;
    return true;
  }
  return false;
}

// Works as a toggle: if first already belongs to a merge, that merge is undone, otherwise first to
// last are merged. For a new merge the anchor should be first or last, since any value other than
// first makes a right run.
void Table::MergeCells(int first, int last, int anchor, int row) {
  const uint32_t f = GetCellFlags(first, row);
  if (f & kMergeLeftRun) {
    int c = first;
    while (c < columns_ && (GetCellFlags(c, row) & kMergeLeftRun)) {
      ClearCellFlags(c, row, kMergeLeftRun);
      ++c;
      // c has already moved on, so the anchor at first does not stop the loop, but the anchor of a
      // following merge does.
      if (c < columns_ && (GetCellFlags(c, row) & kMergeAnchor)) break;
    }
    ClearCellFlags(anchor, row, kMergeAnchor);
  } else if (f & kMergeRightRun) {
    int c = first;
    while (c > 0 && (GetCellFlags(c - 1, row) & kMergeRightRun) && !(GetCellFlags(c - 1, row) & kMergeAnchor)) --c;
    while (c < columns_ && (GetCellFlags(c, row) & kMergeRightRun)) {
      const bool isAnchor = GetCellFlags(c, row) & kMergeAnchor;
      ClearCellFlags(c, row, kMergeRightRun | (isAnchor ? kMergeAnchor : 0));
      if (isAnchor) break;
      ++c;
    }
  } else {
    if (!EnsureCell(last, row, false)) return;
    SetCellFlags(anchor, row, kMergeAnchor);
    // The anchor's edges are read once before the loop because AddCellLines alters the flags of
    // neighbouring cells as it goes.
    const uint32_t lines = GetCellFlags(anchor, row) & kEdges;
    for (int c = first; c <= last; ++c) {
      if (anchor == first) {
        SetCellFlags(c, row, kMergeLeftRun);
        if (lines & kRightBorder) AddCellLines(c, row, lines);
      } else {
        SetCellFlags(c, row, kMergeRightRun);
        if (lines & kLeftBorder) AddCellLines(c, row, lines);
      }
    }
  }
  MarkTableModified();
}

// Rejects values that do not fit the chosen direction without changing anything. Horizontal
// justification skips cells that are not plain, while vertical alignment applies to every existing
// cell.
void Table::SetJust(int c1, int r1, int c2, int r2, uint32_t just, bool horizontal) {
  if (just != 0 && just != 1 && just != 2 && just != 4 && just != kVAlignTop && just != kVAlignMiddle) return;
  if (horizontal && just > 4) return;
  if (!horizontal && (just & ~kVAlignMask)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      CellData* cell = GetCell(c, r);
      if (!cell) continue;
      if (horizontal) {
        if (!cell->IsPlain()) continue;
        // The old bits are cleared before the new value goes in, since ORing 2 onto an existing 1
        // would leave 3, which is not an accepted value.
        SetCellFlagsRaw(c, r, (cell->record.flags & ~kJustMask) | just);
      } else {
        SetCellFlagsRaw(c, r, (cell->record.flags & ~kVAlignMask) | just);
      }
    }
}

void Table::SetRangeIndent(int c1, int r1, int c2, int r2, int indent) {
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      CellData* found = GetCell(c, r);
      if (!found || !found->IsPlain()) continue;
      CellData cell = *found;
      // The indent is held in eight bits, so it is limited first: 300 becomes 255, where the cast
      // alone would give 44, and negative values become 0.
      cell.record.indent = static_cast<uint8_t>(std::clamp(indent, 0, 255));
      PutCell(c, r, cell);
    }
}

void Table::MarkRange(int c1, int r1, int c2, int r2) {
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) SetCellFlags(c, r, kMarked);
  MarkTableModified();
}
