#pragma once
// Bits of the cell flag word, of the row attribute word and the cell kinds. The two words share
// some values with different meanings (0x400: a right-anchored merge member in a cell, a single
// rule in a row), so each has its own namespace.
#include <cstdint>

namespace cellflag {
inline constexpr uint32_t kJustMask = 0x7;
inline constexpr uint32_t kJustLeft = 0x0;
inline constexpr uint32_t kJustAuto = 0x1;
inline constexpr uint32_t kJustRight = 0x2;
inline constexpr uint32_t kJustCentre = 0x4;
inline constexpr uint32_t kDoubleRule = 0x8;      // "=" line across the cell
inline constexpr uint32_t kUnderLine = 0x10;      // line under the cell
inline constexpr uint32_t kUnderlined = 0x20;     // underlined text
inline constexpr uint32_t kParens = 0x40;         // number in parentheses
inline constexpr uint32_t kRightBorder = 0x80;
inline constexpr uint32_t kMergeAnchor = 0x100;
inline constexpr uint32_t kMergeLeftRun = 0x200;   // member of a run anchored at its left end
inline constexpr uint32_t kMergeRightRun = 0x400;  // member of a run anchored at its right end
inline constexpr uint32_t kLeftBorder = 0x1000;
inline constexpr uint32_t kTopBorder = 0x2000;
inline constexpr uint32_t kBottomBorder = 0x4000;
inline constexpr uint32_t kEdges = 0x7080;
inline constexpr uint32_t kVAlignTop = 0x8000;
inline constexpr uint32_t kVAlignMiddle = 0x10000;
inline constexpr uint32_t kVAlignMask = 0x18000;
inline constexpr uint32_t kLocked = 0x20000;
inline constexpr uint32_t kMarked = 0x40000;
inline constexpr uint32_t kShowPrompt = 0x80000;
inline constexpr uint32_t kPromptWhenLocked = 0x100000;
inline constexpr uint32_t kSingleRule = 0x200000;  // "-" line across the cell
}  // namespace cellflag

namespace rowflag {
inline constexpr uint16_t kDoubleRule = 0x4;
inline constexpr uint16_t kHidden = 0x10;
inline constexpr uint16_t kNotMeasured = 0x20;
inline constexpr uint16_t kNotInWindow = 0x40;
inline constexpr uint16_t kNotInOutput = 0x80;
inline constexpr uint16_t kSingleRule = 0x400;
}  // namespace rowflag

// Display modes of the row operations.
inline constexpr int kRowModeWindow = 0;
inline constexpr int kRowModeOutput = 1;
inline constexpr int kRowModeAll = 2;

enum CellKind : uint8_t {
  kCellNone = 0,
  kCellLongText = 1,
  kCellMatrix = 2,
  kCellNumber = 3,
  kCellGraph = 4,
  kCellInlineText = 5,
  kCellTextRef = 6,
  kCellCombo = 7,
};

// Table type codes.
inline constexpr int kTableDense = 1;
inline constexpr int kTableGroupSheet = 2;
inline constexpr int kTableSeriesSheet = 3;
inline constexpr int kTableMatrix = 4;
inline constexpr int kTableSheet = 12;
inline constexpr int kTablePlain = 16;

inline constexpr int kInlineTextMax = 9;
// Nine significant digits.
inline constexpr uint16_t kDefaultCellFormat = 0x19;
