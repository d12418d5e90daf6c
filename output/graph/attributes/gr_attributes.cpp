/*
 * Implements the look settings of a graph: the value-to-device mapping of an axis, the base
 * fields, and the list of element styles that sits on top of them. Styles are created on demand,
 * so asking for a high number lengthens the list, while the colour and alpha getters fall back on
 * one shared default object for numbers further out. That object is built on its first use, and a
 * counter marks the time it is under construction. Copies are deep: axis blocks are duplicated and
 * creation options cloned.
 */
#include "output/graph/attributes/gr_attributes.h"

#include <algorithm>
#include <cmath>

#include "output/graph/attributes/gr_attribute_copy.h"
#include "output/graph/objects/line_geometry.h"
#include "platform/tabrixcommon/na.h"

int GrAxisScale::DeviceCoordinate(double value) const {
  const double d = DeviceCoordinateExact(value);
  if (std::isnan(d)) return kMissingPosition;
  return static_cast<int>(std::lround(d));
}

double GrAxisScale::DeviceCoordinateExact(double value) const {
  if (IsNA(value) || std::isinf(value)) return std::nan("");
  if (log) {
    if (value <= 0) return std::nan("");
    value = std::log10(value);
  }
  return offset + factor * value;
}

// log and reversed must be set before the call, and a logarithmic scale needs positive bounds.
// Mapping 0..10 onto 100..600 gives factor 50 and offset 100, so 4 lands on 300; reversed, it
// gives -50 and 600, so 4 lands on 400.
void GrAxisScale::MapOnto(double minimum, double maximum, double from, double to) {
  rangeMin = minimum;
  rangeMax = maximum;
  double lo = log ? std::log10(minimum) : minimum, hi = log ? std::log10(maximum) : maximum;
  if (reversed) std::swap(from, to);
  // A range of one point would divide by zero, so its factor is 0 and every usable value lands
  // midway between from and to.
  factor = hi == lo ? 0 : (to - from) / (hi - lo);
  offset = hi == lo ? (from + to) / 2 : from - factor * lo;
  valid = true;
}

// Written by hand because scaleBlock is uniquely owned and needs its own duplicate. The copy
// constructor runs through here as well, so a field added to the struct has to be added to this
// list.
GrAxisAttr& GrAxisAttr::operator=(const GrAxisAttr& o) {
  if (this == &o) return *this;
  method = o.method; ticks = o.ticks; endPoint = o.endPoint; scaleType = o.scaleType;
  angle = o.angle; angleSpec = o.angleSpec; attr = o.attr; attr2 = o.attr2;
  prefix = o.prefix; suffix = o.suffix; userMax = o.userMax; userMin = o.userMin;
  fontColor = o.fontColor; font = o.font; tickStyle = o.tickStyle; gridMode = o.gridMode;
  gridCount = o.gridCount;
  scaleBlock = o.scaleBlock ? std::make_unique<std::array<double, 15>>(*o.scaleBlock) : nullptr;
  scale = o.scale;
  seriesCount = o.seriesCount;
  return *this;
}

void GrAxisAttr::EnsureScaleBlock() {
  if (scaleBlock) return;
  scaleBlock = std::make_unique<std::array<double, 15>>();
  scaleBlock->fill(0);
  (*scaleBlock)[0] = 1e200;
  (*scaleBlock)[1] = -1e200;
}

// The low four bits of attr2 pick the unit: with 1, dividing 0.25 by 0.01 gives 25; with 3,
// 2500000 becomes 2.5.
double GrAxisAttr::UnitsDivisor() const {
  switch (attr2 & 0x0F) {
    case 1: return 0.01;
    case 2: return 1000;
    case 3: return 1e6;
    case 4: return 1e9;
    case 5: return 1e12;
    default: return 1;
  }
}

BaseGrAttributes::BaseGrAttributes() {
  const GrFont font = DefaultGrFont();
  obsFont = font;
  obsFont.height = -800;
  legend.font = font;
  init.textFont = font;
  for (auto& axis : axes) axis.font = font;
  SetAxisMode(0);
}

// The mode lives in bits 0x10 and 0x02: both for 0, one of them for 1 or 2, neither for other
// values, which GetAxisMode reports as 3. Other bits stay, so 0x52 in mode 1 becomes 0x50.
void BaseGrAttributes::SetAxisMode(int mode) {
  dates.axisAttr &= static_cast<std::uint16_t>(~0x12);
  switch (mode) {
    case 0: dates.axisAttr |= 0x12; break;
    case 1: dates.axisAttr |= 0x10; break;
    case 2: dates.axisAttr |= 0x02; break;
    default: break;
  }
}

int BaseGrAttributes::GetAxisMode() const {
  const bool b1 = dates.axisAttr & 0x02, b4 = dates.axisAttr & 0x10;
  if (b1 && b4) return 0;
  if (b4) return 1;
  if (b1) return 2;
  return 3;
}

// Grows the list with zero words up to layer, so a reference taken earlier may dangle afterwards;
// a negative layer means word 0. The const overload returns 0 instead of growing.
std::uint64_t& BaseGrAttributes::TypeWord(int layer) {
  if (layer >= LayerCount()) typeWords.resize(layer + 1, 0);
  return typeWords[std::max(layer, 0)];
}

std::uint64_t BaseGrAttributes::TypeWord(int layer) const {
  return layer >= 0 && layer < LayerCount() ? typeWords[layer] : 0;
}

void BaseGrAttributes::SetLayerCount(int n) { typeWords.resize(std::max(n, 1), 0); }

// ---- GrAttributes ----

namespace {
int g_buildingDefaults = 0;
}

GrAttributes::GrAttributes(int count, bool chain, int preset, bool bold, bool wide, bool english) {
  const int n = std::min(count, kMaxElements);
  for (int i = 0; i < n; ++i) GetElem(i, true);
  if (chain) {
    GrAttributes* tail = this;
    for (int i = 0; i < count; ++i) {
      tail->nextAttr = std::make_unique<GrAttributes>(1, false, 0, false, false, false);
      tail = tail->nextAttr.get();
    }
  }
  if (preset != 0) ApplyPreset(*this, preset, bold, wide, english);
}

GrAttributes::GrAttributes(const GrAttributes& source) : BaseGrAttributes() {
  source.CopyBaseTo(*this);
  renderChecksum = source.renderChecksum;
  mixedInfo = source.mixedInfo;
  mixedLinesLast = source.mixedLinesLast;
}

GrAttributes::GrAttributes() { typeWords.assign(1, 0); }

GrAttributes::~GrAttributes() = default;

// Styles are held by pointer, so one handed out stays valid while the list grows. With extend,
// only a negative n gives null; asking for 5 in a list of two appends 2 to 5.
GrElemStyle* GrAttributes::GetElem(int n, bool extend) {
  if (n < 0) return nullptr;
  if (n >= SeriesCount()) {
    if (!extend) return nullptr;
    ExtendElems(n + 1);
  }
  return elems_[n].get();
}

const GrElemStyle* GrAttributes::GetElem(int n) const {
  return n >= 0 && n < SeriesCount() ? elems_[n].get() : nullptr;
}

void GrAttributes::ExtendElems(int count) {
  while (SeriesCount() < count) {
    const int i = SeriesCount();
    elems_.push_back(std::make_unique<GrElemStyle>(i));
  }
}

GrElemStyle* GrAttributes::TruncateElems(int n) {
  if (n < SeriesCount()) elems_.resize(std::max(n, 0));
  if (usedSeriesCount > SeriesCount()) usedSeriesCount = static_cast<std::int16_t>(SeriesCount());
  return elems_.empty() ? nullptr : elems_.back().get();
}

void GrAttributes::RemoveElem(int n) {
  if (n < 0 || n >= SeriesCount()) return;
  elems_.erase(elems_.begin() + n);
  if (usedSeriesCount > 0) --usedSeriesCount;
}

void GrAttributes::ClearLegendFlags() {
  legend.attr &= static_cast<std::uint8_t>(~kLegendShared);
  for (auto& e : elems_) e->legendFlags = 0;
}

namespace {
// Elements beyond the list come from the defaults (n mod 10); the element just past the end is
// appended.
const GrElemStyle* StyleOrDefault(GrAttributes& a, int n) {
  // The C++ remainder keeps the sign, hence the added 10: -3 takes default 7, and 24 in a short
  // list takes default 4.
  if (n > a.SeriesCount() || n < 0) return DefaultGrAttributes().GetElem(((n % 10) + 10) % 10, true);
  return a.GetElem(n, true);
}
}  // namespace

std::uint32_t GrAttributes::GetElemColor(int n) { return StyleOrDefault(*this, n)->lineColor; }
std::uint32_t GrAttributes::GetElemFillColor(int n) { return StyleOrDefault(*this, n)->fillColor; }
int GrAttributes::GetElemLineAlpha(int n) { return StyleOrDefault(*this, n)->LineAlpha(); }
int GrAttributes::GetElemFillAlpha(int n) { return StyleOrDefault(*this, n)->FillAlpha(); }

void GrAttributes::SetElemStyle(int n, std::uint32_t colour, int pattern, double widthPoints, int symbol,
                                int symbolSize, int alpha) {
  GrElemStyle* e = GetElem(n, true);
  if (!e) return;
  e->lineColor = colour;
  if (alpha != -1) e->SetLineOpacity(alpha / 255.0f);
  // Any value but 128 is wrapped into 0..10: 13 becomes 2 and -1 becomes 10.
  e->pattern = static_cast<std::uint8_t>(pattern == 128 ? 128 : ((pattern % 11) + 11) % 11);
  if (widthPoints >= 0) {
    const int code = WidthCode(widthPoints);
    if (code <= 23) e->lineWidth = static_cast<std::uint8_t>(code);
  }
  e->symbol = static_cast<std::uint8_t>(symbol);
  if (symbolSize >= 0 && symbolSize <= 15) e->symbolSize = static_cast<std::uint8_t>(symbolSize);
}

void GrAttributes::SetElemColor(int n, std::uint32_t colour, int alpha, bool fill) {
  // For this type in layer 0 the colour belongs to the box plots as a whole, and n, alpha and fill
  // have no effect.
  if (HasLayerType(0x500000, 0)) {
    boxPlots.boxColor = colour;
    return;
  }
  GrElemStyle* e = GetElem(n, true);
  if (!e) return;
  if (fill) {
    e->fillColor = colour;
    if (alpha != -1) e->SetFillOpacity(alpha / 255.0f);
  } else {
    e->lineColor = colour;
    if (alpha != -1) e->SetLineOpacity(alpha / 255.0f);
  }
}

// Hiding the line sets only its hidden bit, which keeps the pattern number, and unhides the symbol
// so that the two are not both hidden. SetElemSymbol does the reverse.
GrElemStyle* GrAttributes::SetElemPattern(int n, int pattern, bool hide) {
  GrElemStyle* e = GetElem(n, true);
  if (!e) return nullptr;
  if (hide) {
    e->pattern |= kHiddenBit;
    e->symbol &= static_cast<std::uint8_t>(~kHiddenBit);
  } else {
    e->pattern = static_cast<std::uint8_t>(pattern);
  }
  return e;
}

void GrAttributes::SetElemWidth(int n, int index) {
  if (GrElemStyle* e = GetElem(n, true); e && index >= 0 && index <= 23) e->lineWidth = static_cast<std::uint8_t>(index);
}

void GrAttributes::SetElemOpacityMode(int n, int mode, bool line) {
  if (GrElemStyle* e = GetElem(n, true)) (line ? e->lineOpacityMode : e->fillOpacityMode) = mode;
}

void GrAttributes::SetElemSymbol(int n, int symbol, bool hide) {
  GrElemStyle* e = GetElem(n, true);
  if (!e) return;
  if (hide) {
    e->symbol |= kHiddenBit;
    e->pattern &= static_cast<std::uint8_t>(~kHiddenBit);
  } else {
    e->symbol = static_cast<std::uint8_t>(symbol);
  }
}

void GrAttributes::SetElemSymbolSize(int n, int size) {
  GrElemStyle* e = GetElem(n, true);
  if (!e || size < 0 || size > 15) return;
  e->symbolSize = static_cast<std::uint8_t>(size);
  e->symbol &= static_cast<std::uint8_t>(~kHiddenBit);
}

void GrAttributes::SetElemLineShown(int n, bool shown) {
  if (n > SeriesCount()) return;
  if (GrElemStyle* e = GetElem(n, true))
    e->pattern = static_cast<std::uint8_t>(shown ? (e->pattern & ~kHiddenBit) : (e->pattern | kHiddenBit));
}

void GrAttributes::SetElemSymbolShown(int n, bool shown) {
  if (n > SeriesCount()) return;
  if (GrElemStyle* e = GetElem(n, true))
    e->symbol = static_cast<std::uint8_t>(shown ? (e->symbol & ~kHiddenBit) : (e->symbol | kHiddenBit));
}

// Colours repeat after 10, patterns after 11 and symbols after 12, so 3 and 13 share a colour but
// not a pattern. k = 23 gives colour 3, pattern 1 and symbol 11 + 128 = 139.
void GrAttributes::ApplyPresetStyle(int n, int k) {
  GrElemStyle* e = GetElem(n, true);
  if (!e) return;
  GrAttributes& d = DefaultGrAttributes();
  e->lineColor = d.GetElemColor(k % 10);
  e->SetLineOpacity(d.GetElemLineAlpha(k % 10) / 255.0f);
  e->lineWidth = 2;
  e->symbolSize = 1;
  e->pattern = static_cast<std::uint8_t>(k % 11);
  e->symbol = static_cast<std::uint8_t>((k % 12) + 128);
}

void GrAttributes::ApplyPresetFillStyle(int n, int k) {
  GrElemStyle* e = GetElem(n, true);
  if (!e) return;
  GrAttributes& d = DefaultGrAttributes();
  e->fillColor = d.GetElemFillColor(k % 10);
  e->SetFillOpacity(d.GetElemFillAlpha(k % 10) / 255.0f);
  e->barHatch = 0;
  e->barGray = static_cast<std::uint8_t>(BasicBarGray(k));
}

// Height is settled first because a width below 10 is derived from it at 50:28. A height of 280
// gives 500; from 1680 on, where the formula reaches 3000, the limit is used directly.
void GrAttributes::NormalizeFrameSize() {
  if (frame.height < 10) frame.height = 280;
  if (frame.height > 3000) frame.height = 3000;
  if (frame.width < 10) frame.width = frame.height >= 1680 ? 3000 : static_cast<std::int16_t>(frame.height * 50 / 28);
  if (frame.width > 3000) frame.width = 3000;
}

// Bit 0x1000000000 of the first word overrides the layers: while it is set, every other code is
// answered with false.
bool GrAttributes::HasLayerType(std::uint64_t code, int layer) const {
  const std::uint64_t first = TypeWord(0);
  if (code == 0x1000000000ULL) return first & 0x1000000000ULL;
  if (first & 0x1000000000ULL) return false;
  // Bits outside the mask do not count, so a word of 0x120 matches code 32.
  const std::uint64_t m = TypeWord(layer) & 0xfd0f090ffULL;
  return (code == 32 && m == 0x300000) || m == code;
}

void GrAttributes::SetLayerType(std::uint64_t word, int layer) { TypeWord(layer) = word == 15 ? 32 : word; }

void GrAttributes::SetByCreateOpt(const GrCreateOpt* options) {
  if (options == byCreateOpt_.get()) return;
  byCreateOpt_ = options ? options->Clone() : nullptr;
}

void GrAttributes::SetCreateOpt(const GrCreateOpt* options) {
  if (options == createOpt_.get()) return;
  createOpt_ = options ? options->Clone() : nullptr;
}

void GrAttributes::CopyBaseTo(GrAttributes& target) const {
  static_cast<BaseGrAttributes&>(target) = static_cast<const BaseGrAttributes&>(*this);
  target.byCreateOpt_ = byCreateOpt_ ? byCreateOpt_->Clone() : nullptr;
  target.createOpt_ = createOpt_ ? createOpt_->Clone() : nullptr;
}

void GrAttributes::CopyTo(GrAttributes& target, bool withNames) const {
  // Without this check the clear below would empty the source itself.
  if (&target == this) return;
  CopyBaseTo(target);
  target.elems_.clear();
  for (const auto& e : elems_) target.elems_.emplace_back(e->CopyTo(withNames, nullptr));
  target.usedSeriesCount = usedSeriesCount;
  target.renderChecksum = renderChecksum;
  target.mixedInfo = mixedInfo;
  target.mixedLinesLast = mixedLinesLast;
}

GrAttributes& DefaultGrAttributes() {
  // Kept on the heap and not deleted, so the defaults remain usable while other static objects are
  // destroyed at exit.
  static GrAttributes* defaults = [] {
    ++g_buildingDefaults;
    auto* a = new GrAttributes(30, false, 0, false, false, false);
    --g_buildingDefaults;
    return a;
  }();
  return *defaults;
}

bool DefaultGrAttributesHas(int i) {
  // Tested first, since calling DefaultGrAttributes while its static is being initialised would
  // re-enter that initialisation, which C++ leaves undefined.
  if (g_buildingDefaults) return false;
  return DefaultGrAttributes().GetElem(i) != nullptr;
}
