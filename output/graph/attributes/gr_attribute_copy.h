#pragma once
// Copying graph attributes by category (templates, option pages, "RESET") and the built-in
// preset styles with their template options (bold, wide, English labels).
#include <cstdint>

class GrAttributes;

// Category bits of the copy mask.
inline constexpr std::uint64_t kCatLayers = 0x3, kCatByOptions = 0x4, kCatFrameStyle = 0x8, kCatFrameSize = 0x10,
                               kCatGrid = 0x20, kCatAxisScaling = 0x40, kCatAxisLabels = 0x80, kCatDates = 0x100,
                               kCatLegend = 0x200, kCatLines = 0x800, kCatFills = 0x1000, kCatFillAttr = 0x2000,
                               kCatBoxPlots = 0x4000, kCatInit = 0x20000, kCatSampleBreaks = 0x100000,
                               kCatPanelMethod = 0x200000, kCatIndents = 0x800000, kCatAxisLayout = 1ULL << 50,
                               kCatWholeTemplate = 1ULL << 51, kCatKeepCommonLegend = 1ULL << 52,
                               kCatNamesIfCommonLegend = 1ULL << 53, kCatLegendFlags = 1ULL << 54,
                               kCatKeepScales = 1ULL << 57, kCatKeepStackSigned = 1ULL << 58;
inline constexpr std::uint64_t kMaskApplyDefault = 0x2000000fffffffULL;
inline constexpr std::uint64_t kMaskReset = 0x42000000fcbfff8ULL;
inline constexpr std::uint64_t kMaskTemplate = 0x82000000fdffff8ULL;

// Copies the categories of mask from source into target, within the target's locks.
void CopyByCategory(GrAttributes& target, const GrAttributes& source, std::uint64_t mask);
// Presets 1-8 ("Tabrix7", "Tabrix6", "Tabrix5", "Modern", "Reverse", "Midnight", "Spartan",
// "Monochrome"); 0 is none. The template options follow.
void ApplyPreset(GrAttributes& attributes, int preset, bool bold, bool wide, bool englishLabels);
void ApplyTemplateOptions(GrAttributes& attributes, bool bold, bool wide, bool englishLabels);
// The preset number of a predefined template name (case-insensitive), 0 when it is none.
int PresetOfTemplateName(const char* name);
