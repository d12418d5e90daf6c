/*
 * Holds the parts of colour maps that deal with copying, the order of specifications, the source
 * object and the names in an expression. The segments are derived data: changes to the
 * specification list and clones end in Rebuild, which makes the colour line again. The series is
 * likewise not stored but looked up through the source's page.
 */
#include "data/workfile/series/color_map.h"

#include <cctype>
#include <utility>

#include "core/objects/nobject.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// The cast matters because isalnum is undefined for negative char values.
bool name_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '@' || ch == '$'; }

}  // namespace

// LOG(gdp)/2 gives LOG and GDP: function names are included and duplicates are kept. An unclosed
// quote hides the rest of the text.
std::vector<std::string> color_map_expression_names(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      i = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    if (!name_char(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && name_char(text[j])) ++j;
    // The run is consumed whole even when it starts with a digit, so 1e5 is passed over and leaves
    // no name E5 behind.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) words.push_back(upper_ascii(text.substr(i, j - i)));
    i = j;
  }
  return words;
}

std::unique_ptr<ColorMapSpec> RangeSpec::Clone() const {
  auto copy = std::make_unique<RangeSpec>();
  copy->name = name;
  copy->v = v;
  return copy;
}

std::unique_ptr<ColorMapSpec> ThresholdSpec::Clone() const {
  auto copy = std::make_unique<ThresholdSpec>();
  copy->name = name;
  copy->v = v;
  return copy;
}

ColorMap::~ColorMap() = default;

// other must be a different map, since the specification list is cleared before other's is read.
// Segments are not copied, so the caller has to call Rebuild, as CloneAs does.
void ColorMap::CopyCommon(const ColorMap& other) {
  specs_.clear();
  for (const auto& s : other.specs_) specs_.push_back(s->Clone());
  expression = other.expression;
  sourceName = other.sourceName;
  naColor = other.naColor;
  ownsSeries = other.ownsSeries;
  localData = other.localData;
}

void ColorMap::RemoveSpec(int i) {
  if (i < 0 || i >= SpecCount()) return;
  specs_.erase(specs_.begin() + i);
  Rebuild();
}

// The order counts because Rebuild applies the specifications one after another. Index 0 has
// nothing above it and is ignored.
void ColorMap::MoveSpecUp(int i) {
  if (i < 1 || i >= SpecCount()) return;
  std::swap(specs_[static_cast<size_t>(i)], specs_[static_cast<size_t>(i - 1)]);
  Rebuild();
}

void ColorMap::SetSource(nobject* source) {
  source_ = source;
  // An owner that is still being read has no name yet: the name stored with the map stays.
  const std::string name = source ? source->GetName().str() : std::string();
  if (!source || !name.empty()) sourceName = name;
}

// A null source fails both casts and gives null.
workfile* color_map_page_of(const nobject* source) {
  if (const auto* s = dynamic_cast<const series*>(source)) return s->Page();
  if (const auto* g = dynamic_cast<const var_list*>(source)) return g->Page();
  return nullptr;
}

series* ColorMap::GetSeries() {
  workfile* page = color_map_page_of(source_);
  if (!page || expression.find_first_not_of(" \t") == std::string::npos) return nullptr;
  // The named series, or the page's own series computed from the formula, looked up on each
  // use: the page keeps what it computes, and a series that left the page is never reached.
  return page->GetExprSeries(vstring(expression), true, false);
}

// Whole names are compared, so GDP does not match GDPR.
bool ColorMap::ExpressionNames(const std::string& names) const {
  const std::vector<std::string> own = color_map_expression_names(expression);
  for (const std::string& word : color_map_expression_names(names))
    for (const std::string& mine : own)
      if (word == mine) return true;
  return false;
}

// Each kind needs its own override because CloneAs takes the type to create from *this; without
// one, a custom map would come back as a SingleColorMap.
std::unique_ptr<ColorMap> SingleColorMap::Clone() const { return CloneAs(*this); }
std::unique_ptr<ColorMap> CustomColorMap::Clone() const { return CloneAs(*this); }
std::unique_ptr<ColorMap> SingleThresholdColorMap::Clone() const { return CloneAs(*this); }
std::unique_ptr<ColorMap> PosNegColorMap::Clone() const { return CloneAs(*this); }
std::unique_ptr<ColorMap> RangeColorMap::Clone() const { return CloneAs(*this); }
std::unique_ptr<ColorMap> HiLoMedianColorMap::Clone() const { return CloneAs(*this); }

// The new map has no segments until Rebuild is called, and callers must handle null.
std::unique_ptr<ColorMap> make_color_map_of_type(int typeCode) {
  switch (typeCode) {
    case ColorMap::kSingle: return std::make_unique<SingleColorMap>();
    case ColorMap::kPosNeg: return std::make_unique<PosNegColorMap>();
    case ColorMap::kCustom: return std::make_unique<CustomColorMap>();
    case ColorMap::kRange: return std::make_unique<RangeColorMap>();
    case ColorMap::kHiLoMedian: return std::make_unique<HiLoMedianColorMap>();
    default: return nullptr;
  }
}
