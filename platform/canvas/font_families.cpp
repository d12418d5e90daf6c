/*
 * Maps a font name to one of three DejaVu families by trimming outer spaces and scanning a fixed
 * table of Windows and generic names. The first match wins, and a blank name becomes the sans
 * family. A name absent from the table comes back trimmed, as a string that owns its text.
 */
#include "platform/canvas/font_families.h"

#include <array>

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace canvas {
namespace {

struct FamilyMapping {
  std::string_view windowsFace;
  std::string_view family;
};

constexpr std::string_view kSans = "DejaVu Sans";
constexpr std::string_view kSerif = "DejaVu Serif";
constexpr std::string_view kMono = "DejaVu Sans Mono";

// Names match as a whole, not by prefix, so each variant needs its own row: without the Arial
// Narrow row, that name would pass through unmapped.
constexpr std::array kMappings = {
    FamilyMapping{"Arial", kSans},          FamilyMapping{"Arial Narrow", kSans},
    FamilyMapping{"Arial Black", kSans},    FamilyMapping{"Helvetica", kSans},
    FamilyMapping{"MS Sans Serif", kSans},  FamilyMapping{"Microsoft Sans Serif", kSans},
    FamilyMapping{"Tahoma", kSans},         FamilyMapping{"Verdana", kSans},
    FamilyMapping{"Calibri", kSans},        FamilyMapping{"Segoe UI", kSans},
    FamilyMapping{"Trebuchet MS", kSans},   FamilyMapping{"Century Gothic", kSans},
    FamilyMapping{"Franklin Gothic Medium", kSans}, FamilyMapping{"System", kSans},
    FamilyMapping{"Sans", kSans},           FamilyMapping{"Sans Serif", kSans},
    FamilyMapping{"Times New Roman", kSerif}, FamilyMapping{"Times", kSerif},
    FamilyMapping{"MS Serif", kSerif},      FamilyMapping{"Georgia", kSerif},
    FamilyMapping{"Garamond", kSerif},      FamilyMapping{"Book Antiqua", kSerif},
    FamilyMapping{"Palatino Linotype", kSerif}, FamilyMapping{"Cambria", kSerif},
    FamilyMapping{"Century Schoolbook", kSerif}, FamilyMapping{"Serif", kSerif},
    FamilyMapping{"Courier New", kMono},    FamilyMapping{"Courier", kMono},
    FamilyMapping{"Consolas", kMono},       FamilyMapping{"Lucida Console", kMono},
    FamilyMapping{"Fixedsys", kMono},       FamilyMapping{"Terminal", kMono},
    FamilyMapping{"Monospace", kMono},
};

}  // namespace

// Trimming moves only the ends of the view, and only ASCII spaces count. " arial " therefore finds
// the Arial row and gives "DejaVu Sans".
std::string MapFontFamily(std::string_view face) {
  while (!face.empty() && face.front() == ' ') face.remove_prefix(1);
  while (!face.empty() && face.back() == ' ') face.remove_suffix(1);
  if (face.empty()) return std::string(kSans);
  for (const FamilyMapping& m : kMappings) {
    if (equal_ignoring_case(face, m.windowsFace)) return std::string(m.family);
  }
  return std::string(face);
}

}  // namespace canvas
