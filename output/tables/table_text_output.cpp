// The fixed-width text form of a table (text output and the table's text view).
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "libs/common/text/text_layout.h"
#include "output/tables/table.h"

namespace {
using tabrix::common::char_display_width;
using tabrix::common::display_width;
using tabrix::common::utf8_char_length;

inline constexpr int kMaxLineWidth = 1024;

// A line laid out by display columns: each column holds the bytes of the character shown there
// (a wide character fills its column and leaves the next one empty; a combining mark joins the
// character before it), so texts after "Zürich" or "東京" keep their columns.
class ColumnLine {
public:
  ColumnLine(int width, char fill) : cells_(static_cast<size_t>(std::max(width, 0)), std::string(1, fill)),
                                     widths_(cells_.size(), 1) {}

  void Put(int x, std::string_view text) {
    size_t col = static_cast<size_t>(std::max(x, 0));
    for (size_t at = 0; at < text.size();) {
      const size_t n = utf8_char_length(text, at);
      const std::string_view ch = text.substr(at, n);
      at += n;
      const int w = char_display_width(ch);
      if (w == 0 && col > 0) {
        cells_[col - 1 - (widths_[col - 1] == 0 ? 1 : 0)] += ch;
        continue;
      }
      Set(col, ch, std::max(w, 1));
      col += static_cast<size_t>(std::max(w, 1));
    }
  }
  bool Blank(int x) const { return x >= 0 && static_cast<size_t>(x) < cells_.size() && cells_[static_cast<size_t>(x)] == " "; }
  // Columns from .. to - 1 move one column left; the last of them becomes blank.
  void ShiftLeft(int from, int to) {
    for (int i = from; i < to; ++i) {
      cells_[static_cast<size_t>(i) - 1] = cells_[static_cast<size_t>(i)];
      widths_[static_cast<size_t>(i) - 1] = widths_[static_cast<size_t>(i)];
    }
    cells_[static_cast<size_t>(to) - 1] = " ";
    widths_[static_cast<size_t>(to) - 1] = 1;
  }
  // The line without trailing blanks.
  std::string Text() const {
    std::string out;
    for (const std::string& cell : cells_) out += cell;
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }

private:
  void Set(size_t col, std::string_view ch, int w) {
    if (cells_.size() < col + static_cast<size_t>(w)) {
      cells_.resize(col + static_cast<size_t>(w), " ");
      widths_.resize(cells_.size(), 1);
    }
    // A wide character cut in half by the new one leaves a blank.
    if (widths_[col] == 0 && col > 0) Clear(col - 1);
    const size_t last = col + static_cast<size_t>(w) - 1;
    if (widths_[last] == 2 && last + 1 < cells_.size()) Clear(last + 1);
    cells_[col] = std::string(ch);
    widths_[col] = static_cast<uint8_t>(w);
    if (w == 2) {
      cells_[col + 1].clear();
      widths_[col + 1] = 0;
    }
  }
  void Clear(size_t col) {
    cells_[col] = " ";
    widths_[col] = 1;
  }

  std::vector<std::string> cells_;
  std::vector<uint8_t> widths_;  // 1 narrow, 2 the left half of a wide character, 0 its right half
};

int columns_of(const std::string& text) { return static_cast<int>(display_width(text)); }

// The last text placed on a line, so that the next one does not run into it.
struct PlacedText {
  int start = -1;  // the left edge of its cell (or run)
  int at = 0;
  int end = -1;
};

// Places text at x; when it would touch the previous text, that text moves one left into its
// own blank margin, else this one moves one right (the stored widths stay as they are).
void place_apart(ColumnLine& line, int x, int cellStart, const std::string& text, PlacedText& last) {
  // A text that starts with blanks keeps its own distance.
  if (x > 0 && x == last.end && !text.empty() && text[0] != ' ') {
    if (last.at > last.start && line.Blank(last.at - 1))
      line.ShiftLeft(last.at, last.end);
    else
      ++x;
  }
  line.Put(x, text);
  last.start = cellStart;
  last.at = x;
  last.end = x + columns_of(text);
}

std::string rstrip(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
}  // namespace

std::vector<std::string> Table::AsText(int c1, int c2, int r1, int r2, bool withHeaders) {
  std::vector<int> cols;
  std::vector<int> rows;
  const bool whole = c1 == -1 || c2 == -1 || r1 == -1 || r2 == -1;
  bool headerRowFirst = false;
  if (whole) {
    for (int c = 0; c < columns_; ++c) cols.push_back(c);
    for (int r = std::max(printRowsSkip_, 0); r < rows_; ++r) rows.push_back(r);
  } else {
    if (withHeaders && c1 > 0) cols.push_back(0);
    for (int c = std::max(c1, 0); c <= std::min(c2, columns_ - 1); ++c) cols.push_back(c);
    if (withHeaders && printHeaderRow_ >= 0 && printHeaderRow_ < r1) {
      rows.push_back(printHeaderRow_);
      headerRowFirst = true;
    }
    for (int r = std::max(r1, 0); r <= std::min(r2, rows_ - 1); ++r) rows.push_back(r);
  }
  // Widths come from stored records too: a negative one counts as 0.
  auto chars = [this](int c) { return std::max(0, GetColWidth(c) / 10); };
  int total = 0;
  for (int c : cols) total += std::max(0, GetColWidth(c));
  const int w = total / 10 <= kMaxLineWidth - 1 ? total / 10 : kMaxLineWidth;

  std::vector<std::string> lines;
  if (!title_.empty()) {
    const int pad = std::max(0, (w - columns_of(title_)) / 2);
    lines.push_back(rstrip(std::string(static_cast<size_t>(pad), ' ') + title_));
    lines.push_back(std::string(static_cast<size_t>(w), '='));
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    const uint16_t word = RowFlags(r);
    if (word & (rowflag::kHidden | rowflag::kNotInOutput)) continue;
    ColumnLine line = (word & rowflag::kDoubleRule)   ? ColumnLine(w, '=')
                      : (word & rowflag::kSingleRule) ? ColumnLine(w, '-')
                                                      : ColumnLine(w + 10, ' ');
    int x = 0;
    PlacedText last;
    for (size_t k = 0; k < cols.size(); ++k) {
      const int c = cols[k];
      const int width = chars(c);
      CellData* found = GetCell(c, r);
      if (!found) {
        x += width;
        continue;
      }
      const CellData cell = *found;
      const uint32_t flags = cell.record.flags;
      // A merged run is laid out across its whole width from its anchor; its members show
      // nothing of their own.
      if ((flags & (cellflag::kMergeLeftRun | cellflag::kMergeRightRun)) && !(flags & cellflag::kMergeAnchor) &&
          (flags & cellflag::kMergeLeftRun)) {
        x += width;
        continue;
      }
      int span = width;
      if ((flags & cellflag::kMergeAnchor) && (flags & cellflag::kMergeLeftRun)) {
        for (size_t n = k + 1; n < cols.size(); ++n) {
          const uint32_t f = GetCellFlags(cols[n], r);
          if (!(f & cellflag::kMergeLeftRun) || (f & cellflag::kMergeAnchor)) break;
          span += chars(cols[n]);
        }
      }
      const bool rightRunMember = (flags & cellflag::kMergeRightRun) != 0;
      if (rightRunMember && !(flags & cellflag::kMergeAnchor)) {
        x += width;
        continue;
      }
      int start = x;
      if (rightRunMember) {
        // The anchor is the run's right end: the run covers the members to its left.
        for (size_t n = k; n-- > 0;) {
          const uint32_t f = GetCellFlags(cols[n], r);
          if (!(f & cellflag::kMergeRightRun) || (f & cellflag::kMergeAnchor)) break;
          const int wn = chars(cols[n]);
          start -= wn;
          span += wn;
        }
      }
      const std::string text = rstrip(cell.Text(this, false, "NA"));
      if (!text.empty()) {
        const int len = columns_of(text);
        int at = start;
        if ((word & (rowflag::kSingleRule | rowflag::kNotMeasured)) && k > 0) {
          at = start + std::max(0, (w - start - len) / 2);
        } else if (len < span) {
          const int j = cell.Justification();
          if (j == 2)
            at = start + (span - len);
          else if (j == 4)
            at = start + (span - len) / 2;
        }
        place_apart(line, at, start, text, last);
      }
      if (flags & cellflag::kDoubleRule) line.Put(start, std::string(static_cast<size_t>(span), '='));
      if (flags & cellflag::kSingleRule) line.Put(start, std::string(static_cast<size_t>(span), '-'));
      x += width;
    }
    lines.push_back(line.Text());
    const bool isHeader = r == printHeaderRow_ && (whole || headerRowFirst);
    if (isHeader) {
      const bool nextIsRule = i + 1 < rows.size() && IsRuleRow(rows[i + 1]);
      if (!nextIsRule) lines.push_back(std::string(static_cast<size_t>(w), '='));
    }
  }
  if (lines.empty() || lines.back().compare(0, 10, "==========") != 0) lines.push_back(std::string(static_cast<size_t>(w), '='));
  return lines;
}
