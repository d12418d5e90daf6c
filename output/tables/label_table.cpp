/*
 * Builds a two-column grid on demand from an object's label and sends edits back to it. CellTextAt
 * fixes the row layout: GetCell uses it to fill a cell, the constructor to measure column 0 and
 * HideTrailingRows to find the last used row. SetChars repeats the same row arithmetic for
 * writing, so a change of layout has to be made in both. Positions depend on the current attribute
 * and remark counts, which are read from the label again on each call.
 */
#include "output/tables/label_table.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "core/objects/nob_label.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/table_flags.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

constexpr int kExtraRows = 36;
constexpr int kValueWidth = 650;  // the printing width of the value column
constexpr int kAttributeIndent = 6, kValueIndent = 2;
constexpr int kMinAttributeChars = 14, kMaxAttributeChars = 25;

// A null label gives a null list, so callers test one pointer for both cases.
const TextLines* lines_of(const nobLabel* label, TextLines nobLabel::*member) {
  return label ? &(label->*member) : nullptr;
}

}  // namespace

// The size must be set first, because CellTextAt is then run over each row to find the widest text
// of column 0. With "Display Name:" (13 characters) as the widest, 15 characters give a width of
// 150; texts longer than 23 characters stop at the limit of 25, a width of 250.
LabelTable::LabelTable(nobject& shown) : Table(2, 0, 100), shown_(shown) {
  SetSize(2, AttributeCount() + kExtraRows, 100, 10);
  SetRowFlags(0, rowflag::kNotMeasured);
  size_t widest = 0;
  for (int r = 0; r < Rows(); ++r) {
    bool editable = false;
    widest = std::max(widest, CellTextAt(0, r, editable).size());
  }
  const int chars = std::clamp(static_cast<int>(widest) + 2, kMinAttributeChars, kMaxAttributeChars);
  SetColWidth(0, chars * 10);
  SetColWidth(1, kValueWidth);
  HideTrailingRows();
}

// The label is reached through shown_, so the object must still exist when the view is destroyed.
LabelTable::~LabelTable() {
  // Attribute lines left without a value (a name typed and never given one) go.
  nobLabel* label = shown_.GetLabel(false);
  if (!label) return;
  TextLines kept;
  for (const vstring& line : label->attributes)
    if (!attribute_line_name(line).isNull() && !attribute_line_value(line).isNull()) kept.push_back(line);
  label->attributes = kept;
}

int LabelTable::AttributeCount() const {
  const TextLines* lines = lines_of(shown_.GetLabel(false), &nobLabel::attributes);
  return lines ? static_cast<int>(lines->size()) : 0;
}

int LabelTable::RemarkCount() const {
  const TextLines* lines = lines_of(shown_.GetLabel(false), &nobLabel::remarks);
  return lines ? static_cast<int>(lines->size()) : 0;
}

// With 2 attributes and 1 remark, rows 5 and 6 hold the attributes, row 7 is blank for a new name,
// row 8 holds the remark, row 9 is blank for a new remark and the history starts at row 10. The
// column must be 0 or 1, since it indexes headers_ unchecked.
std::string LabelTable::CellTextAt(int col, int row, bool& editable) const {
  editable = false;
  const nobLabel* label = shown_.GetLabel(false);
  const int n = AttributeCount(), r = RemarkCount();
  const TextLines* history = lines_of(label, &nobLabel::history);
  const int h = history ? static_cast<int>(history->size()) : 0;
  if (row == 0) return headers_[col];
  if (col == 0) {
    switch (row) {
      case 1: return "Name:";
      case 2: return "Display Name:";
      case 3: return "Last Update:";
      case 4: return "Description:";
      default: break;
    }
    if (row < 5 + n) {
      editable = true;
      vstring name, value;
      shown_.CustomAttributeAt(row - 5, name, value);
      // The colon is only for display; SetChars strips it again when a name is committed.
      return name.str() + ":";
    }
    if (row == 5 + n) {
      editable = true;
      return std::string();
    }
    if (row == 6 + n) return "Remarks:";
    if (row == 7 + n + r && h > 0) return "History:";
    return std::string();
  }
  switch (row) {
    case 1:
      editable = shown_.CanRename();
      return shown_.GetName().isNull() ? "Untitled" : shown_.GetName().str();
    case 2: editable = true; return label ? label->displayName.str() : std::string();
    case 3: return shown_.UpdateTimeText().str();
    case 4: editable = true; return label ? label->description.str() : std::string();
    default: break;
  }
  if (row < 5 + n) {
    editable = true;
    vstring name, value;
    shown_.CustomAttributeAt(row - 5, name, value);
    return value.str();
  }
  // The value beside the blank name row stays locked: a name has to be entered before it can get a
  // value.
  if (row == 5 + n) return std::string();
  const int line = row - 6 - n;  // remarks, the separator, then history
  if (line < r) {
    editable = true;
    // A line below r means that there are remarks, so label cannot be null here.
    return label->remarks[static_cast<size_t>(line)].str();
  }
  if (line == r) {
    editable = true;
    return std::string();
  }
  const int j = line - r - 1;
  // The test j < h also guards the pointer, because h is 0 when there is no history list.
  return j < h ? (*history)[static_cast<size_t>(j)].str() : std::string();
}

// The result points to the single member cell_, so the next call overwrites it; a caller that
// needs two cells at once must copy the first.
CellData* LabelTable::GetCell(int col, int row) {
  if (col < 0 || col > 1 || row < 0 || row >= Rows()) return nullptr;
  bool editable = false;
  cell_ = CellData();
  cell_.SetText(CellTextAt(col, row, editable));
  uint32_t flags = cell_.record.flags & ~cellflag::kJustMask;
  if (!editable) flags |= cellflag::kLocked;
  flags |= row == 0 ? cellflag::kJustCentre : cellflag::kJustLeft;
  cell_.record.flags = flags;
  cell_.record.indent = static_cast<uint8_t>(col == 0 ? kAttributeIndent : kValueIndent);
  return &cell_;
}

// Branches that change the label fall through to the common steps at the end, while header edits
// and refused cells return before the object is marked as modified.
void LabelTable::SetChars(int col, int row, const char* chars) {
  if (ErrorCode() != 0 || col < 0 || col > 1 || row < 0 || row >= Rows()) return;
  const std::string text = chars ? chars : "";
  const int n = AttributeCount(), r = RemarkCount();
  if (row == 0) {
    headers_[col] = text;
    return;
  }
  if (col == 1) {
    if (row == 1) {
      if (!shown_.CanRename()) return;
      // Object names are stored in upper case without quotes or outer blanks, so "gdp" typed with
      // its quotes becomes GDP.
      std::string name;
      for (char c : text)
        if (c != '"') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      shown_.Rename(vstring(trim_spaces_and_tabs(name)), true, true);
    } else if (row == 2) {
      shown_.SetDisplayName(vstring(text));
    } else if (row == 4) {
      shown_.SetDescription(vstring(text));
    } else if (row >= 5 && row < 5 + n) {
      // SetAttribute takes name and value together, so the current name is fetched to keep it
      // unchanged.
      vstring name, value;
      shown_.CustomAttributeAt(row - 5, name, value);
      shown_.SetAttribute(row - 5, name, vstring(text), false, false, false);
    } else if (row >= 6 + n && row <= 6 + n + r) {
      // A remark typed as "[Source] Census" becomes the attribute Source with the value Census,
      // added after the existing ones; the remark list is left alone.
      const size_t open = text.find('['), close = text.find(']');
      if (open != std::string::npos && close != std::string::npos && open < close) {
        shown_.SetAttribute(AttributeCount(), vstring(trim_spaces_and_tabs(text.substr(open + 1, close - open - 1))),
                            vstring(trim_spaces_and_tabs(text.substr(close + 1))), false, false, false);
      } else {
        nobLabel* label = shown_.GetLabel(true);
        const size_t line = static_cast<size_t>(row - 6 - n);
        if (line < label->remarks.size()) {
          // Clearing a remark removes its line and moves the later ones up; text in the blank row
          // after the last remark appends one.
          if (text.empty())
            label->remarks.erase(label->remarks.begin() + static_cast<long>(line));
          else
            label->remarks[line] = vstring(text);
        } else if (!text.empty()) {
          label->remarks.push_back(vstring(text));
        }
      }
    } else {
      return;  // the update time and the history are not written
    }
  } else if (row >= 5 && row <= 5 + n) {
    // Without removing the colon, each edit of a displayed name would add another one to the
    // stored name.
    std::string name = trim_spaces_and_tabs(text);
    while (!name.empty() && name.back() == ':') name.pop_back();
    if (row < 5 + n) {
      vstring old, value;
      shown_.CustomAttributeAt(row - 5, old, value);
      if (name.empty())
        shown_.RemoveAttribute(old);
      else
        shown_.RenameAttribute(old, vstring(name));
    } else if (!name.empty()) {
      // The attribute starts without a value; if none follows, the destructor drops it.
      shown_.SetAttribute(AttributeCount(), vstring(name), vstring(), false, false, false);
    }
  } else {
    return;
  }
  // The count is read again because the edit may have added an attribute: going from 2 to 3 raises
  // the need from 38 rows to 39. The table never shrinks here.
  if (AttributeCount() + kExtraRows > Rows()) SetSize(2, AttributeCount() + kExtraRows, 100, 10);
  shown_.MarkModified();
  HideTrailingRows();
}

// Rows 0 to 6 always stay visible, even for an empty label. The scan runs from the bottom and
// stops at the first row with text in either column, so blank rows between filled ones remain
// shown.
void LabelTable::HideTrailingRows() {
  int last = 6;
  for (int row = Rows() - 1; row > 6; --row) {
    bool editable = false;
    if (!CellTextAt(1, row, editable).empty() || !CellTextAt(0, row, editable).empty()) {
      last = row;
      break;
    }
  }
  for (int row = 0; row < Rows(); ++row) {
    // Only the hidden bit changes, which keeps other flags such as the one set on the header row.
    const uint16_t flags = RowFlags(row);
    SetRowFlags(row, row > last ? static_cast<uint16_t>(flags | rowflag::kHidden)
                                : static_cast<uint16_t>(flags & ~rowflag::kHidden));
  }
}
