#pragma once
// The type word of a graph layer: its low byte (with bits 20-23 and 28-35) is the layer's type
// code; higher bits are flags and variants.
#include <cstdint>

inline constexpr std::uint64_t kTypeCodeMask = 0xff0f000ffULL;
inline constexpr std::uint64_t kTypeHasTypeMask = 0xff0f090ffULL;

inline constexpr std::uint64_t kTypeXY = 1;
inline constexpr std::uint64_t kTypePie = 3;
inline constexpr std::uint64_t kTypeLine = 16;
inline constexpr std::uint64_t kTypeBar = 32;
inline constexpr std::uint64_t kTypeArea = 48;
inline constexpr std::uint64_t kTypeSpike = 64;
inline constexpr std::uint64_t kTypeDot = 80;
inline constexpr std::uint64_t kTypeHighLow = 96;
inline constexpr std::uint64_t kTypeAreaBand = 112;
inline constexpr std::uint64_t kTypeErrorBar = 128;
inline constexpr std::uint64_t kTypeBarVariant = 0x300000;
inline constexpr std::uint64_t kTypeBoxPlot = 0x500000;
inline constexpr std::uint64_t kTypeXYBar = 0x10000001;
inline constexpr std::uint64_t kTypeXYPair = 0x20000001;
inline constexpr std::uint64_t kTypeXYArea = 0x40000001;
inline constexpr std::uint64_t kTypeXYErrorBar = 0x80000001;
inline constexpr std::uint64_t kTypeXYLine = 0x10001;
inline constexpr std::uint64_t kTypeScatter = 0x20001;

inline constexpr std::uint64_t kTypeMixedBit = 0x1000;
inline constexpr std::uint64_t kTypeStackedBit = 0x2000;
inline constexpr std::uint64_t kTypeStepBit = 0x4000;
inline constexpr std::uint64_t kTypeBubbleBit = 0x200;
inline constexpr std::uint64_t kTypeMultipleBit = 0x1000000000ULL;
inline constexpr std::uint64_t kTypeSharedAxesBits = 0x6000000000ULL;
inline constexpr std::uint64_t kTypeHiddenBit = 1ULL << 60;
// ROTATE: the observation axis on the left, values along the bottom.
inline constexpr std::uint64_t kTypeRotatedBit = 1ULL << 55;
// A mixed graph whose layers the program chose (summary bands), not the user's layer list.
inline constexpr std::uint64_t kTypeBuiltMixedBit = 1ULL << 56;

inline constexpr std::uint64_t TypeCodeOf(std::uint64_t word) { return word & kTypeCodeMask; }
inline constexpr bool IsXYWord(std::uint64_t word) { return (word & 0xF) == 1; }
// Bits 20-27: the variant byte.
inline constexpr int VariantOf(std::uint64_t word) { return static_cast<int>((word >> 20) & 0xFF); }
// The variant of lines of series each on its own calendar, placed by date on the date axis.
inline constexpr int kLinkedCalendarVariant = 0x20;
