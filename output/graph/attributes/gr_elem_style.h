#pragma once
// The look of one drawn element (series) of a graph: line colour, pattern, width and opacity,
// symbol and size, fill colour, shade, hatch and opacity, bubble settings and the legend text.
// Element n of a graph is style n of its attribute object.
#include <cstdint>
#include <memory>
#include <string>

class Graph;

// Opacity modes: automatic (only when more than one series is drawn), always, never.
inline constexpr int kOpacityAuto = 0, kOpacityAlways = 1, kOpacityNever = 2;
inline constexpr int kHiddenBit = 0x80;  // in the pattern and symbol bytes

// Default palettes; a negative index gives 0 (black for the colour palettes).
std::uint32_t BasicLineColor(int i);
std::uint32_t BasicFillColor(int i);
int BasicBarGray(int i);
std::uint32_t PresetLineColorA(int i);
std::uint32_t PresetLineColorB(int i);
std::uint32_t PresetFillColor(int i);

// While set, line opacities read as 1 (PDF pages draw lines opaque). Process-wide.
void SetPdfDrawing(bool on);
bool PdfDrawing();

class SymbolColourMap;

class GrElemStyle {
 public:
  // The default style of element i: a copy of element i mod 30 of the defaults when they hold it,
  // else the built-in palette values.
  explicit GrElemStyle(int index);

  std::uint32_t lineColor = 0;
  std::uint32_t fillColor = 0;
  int lineOpacityMode = kOpacityAuto;
  float lineOpacity = 0.75f;
  int fillOpacityMode = kOpacityAuto;
  float fillOpacity = 0.75f;
  std::uint8_t pattern = 0;     // bits 0-6 pattern 0-10, bit 7 line hidden
  std::uint8_t symbol = 128;    // bits 0-6 symbol, bit 7 symbol hidden
  std::uint8_t lineWidth = 3;   // width index
  std::uint8_t barGray = 3;
  std::uint8_t barHatch = 0;
  std::uint8_t symbolSize = 2;
  std::uint8_t axis = 0;        // 0 left, 1 right, 2 bottom, 3 top (set by the layer code)
  std::uint8_t scaleSelect = 0;
  std::uint8_t inUse = 1;       // 1 data, 0 unused, 2 bubble sizes
  std::uint8_t legendFlags = 0;
  std::uint8_t scatFlags = 0;   // bit 4: step lines
  std::string displayName;
  std::int32_t symbolSeries = -1;
  std::int32_t bubbleVisible = 1;
  std::int32_t bubbleScale = 0;
  std::int32_t bubbleSize = 2;
  std::int32_t showNegative = 0;
  std::int32_t bubbleMethod = 0;
  std::int32_t autoSize = 1;
  // Colours the element's symbols by value (SETELEMMAP); none: the line colour.
  std::shared_ptr<const SymbolColourMap> colourMap;

  bool LineHidden() const { return pattern & kHiddenBit; }
  bool SymbolHidden() const { return symbol & kHiddenBit; }
  float LineOpacity() const;
  int LineOpacityMode() const;
  int LineAlpha() const { return static_cast<int>(LineOpacity() * 255); }
  float FillOpacity() const { return fillOpacity; }
  int FillAlpha() const { return static_cast<int>(fillOpacity * 255); }
  // Opacity in effect in a graph: automatic mode applies only when it draws more than one series.
  float EffectiveLineOpacity(const Graph* graph) const;
  int EffectiveLineAlpha(const Graph* graph) const { return static_cast<int>(EffectiveLineOpacity(graph) * 255); }
  float EffectiveFillOpacity(const Graph* graph) const;
  int EffectiveFillAlpha(const Graph* graph) const { return static_cast<int>(EffectiveFillOpacity(graph) * 255); }
  // 0 line only, 1 symbols only, 2 both.
  int DrawKind() const;
  void SetLineOpacity(float x);
  void SetFillOpacity(float x);

  void Assign(const GrElemStyle& source);
  // Copies into target (a new node when null, returned); the display name only withName.
  GrElemStyle* CopyTo(bool withName, GrElemStyle* target) const;
  GrElemStyle* CopyFillStyleTo(GrElemStyle* target) const;
  GrElemStyle* CopyLineStyleTo(GrElemStyle* target) const;

 private:
  struct Blank {};
  explicit GrElemStyle(Blank) {}
  float EffectiveOpacity(const Graph* graph, int mode, float opacity) const;
};
