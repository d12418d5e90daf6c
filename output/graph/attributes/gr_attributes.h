#pragma once
// Everything about a graph's look that is not a drawn object: frame, legend, observation-axis
// date labels, starting values for new texts and lines, box-plot styles, the four axes, fonts,
// the type words of the layers, creation options, the panel chain and the element styles.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/graph/attributes/gr_elem_style.h"
#include "output/graph/attributes/gr_font.h"

// Axis indexes.
inline constexpr int kAxisLeft = 0, kAxisRight = 1, kAxisBottom = 2, kAxisTop = 3, kAxisNone = 6;
// A missing device position or distance.
inline constexpr int kMissingPosition = -(1 << 28);

// The value-to-device mapping of one axis in effect for the current preparation. The axis code
// (numeric and date scales) fills it when it sets the axis up; the layers read it. Device
// position = offset + factor * t, t the value (or its log10 on a logarithmic scale).
struct GrAxisScale {
  bool valid = false;
  bool log = false;
  bool reversed = false;
  double factor = 1, offset = 0;
  double rangeMin = 0, rangeMax = 1;
  int digits = 0;

  // kMissingPosition for NA and for values <= 0 on a logarithmic scale.
  int DeviceCoordinate(double value) const;
  double DeviceCoordinateExact(double value) const;
  // Sets factor and offset so that [rangeMin, rangeMax] maps onto [from, to] (device units).
  void MapOnto(double minimum, double maximum, double from, double to);
};

struct GrAxisAttr {
  std::uint8_t method = 0, ticks = 0, endPoint = 0, scaleType = 0;
  std::uint8_t angle = 0, angleSpec = 0;
  std::uint8_t attr = 0, attr2 = 0;
  std::uint8_t prefix = 0, suffix = 0;
  double userMax = 0, userMin = 0;
  std::uint32_t fontColor = 0;
  GrFont font;
  std::uint8_t tickStyle = 0;
  std::uint8_t gridMode = 0;  // 0 none, 1 automatic, 2 every gridCount steps
  std::int32_t gridCount = 1;
  // Working block of the axis scale code; [0] and [1] are the initial minimum and maximum.
  std::unique_ptr<std::array<double, 15>> scaleBlock;
  GrAxisScale scale;
  int seriesCount = 0;  // series assigned to the axis by the last axis assignment

  GrAxisAttr() = default;
  GrAxisAttr(const GrAxisAttr& other) { *this = other; }
  GrAxisAttr& operator=(const GrAxisAttr& other);

  void EnsureScaleBlock();
  double UnitsDivisor() const;
};

class GrCreateOpt {
 public:
  virtual ~GrCreateOpt() = default;
  virtual std::unique_ptr<GrCreateOpt> Clone() const = 0;
  virtual std::uint64_t Kind() const = 0;
};

// Frame "attr" bits.
inline constexpr std::uint16_t kFrameAutoAspect = 0x02, kFrameAutoReduce = 0x04, kFrameColour = 0x10,
                               kFrameTransparent = 0x20;
// Legend "attr" bits.
inline constexpr std::uint8_t kLegendShown = 0x01, kLegendShared = 0x02;
// "fill attr" bits.
inline constexpr std::uint16_t kFillLabelsAbove = 0x100, kFillLabelsIn = 0x200, kFillPieLabels = 0x400,
                               kFillOutlineBars = 0x800, kFillOutlineAreas = 0x1000, kFillBarSpace = 0x2000,
                               kFillStackSigned = 0x4000, kFillOutlineBands = 0x8000;

class BaseGrAttributes {
 public:
  BaseGrAttributes();
  virtual ~BaseGrAttributes() = default;

  struct Frame {
    std::uint16_t attr = 0x4036;
    std::int16_t height = 300, width = 500;  // hundredths of an inch
    std::uint8_t axes = 1;
    std::int8_t frameWidth = 2;
    std::int8_t indentH = 0, indentV = 0;
    std::uint32_t backColor = 0xF0F0F0, boxColor = 0xFFFFFF, frameColor = 0x000000, gridColor = 0xCDCDCD;
    std::uint8_t gridPattern = 0, gridWidth = 2, solidLines = 0, patternLines = 0;
  } frame;
  GrFont obsFont;
  std::uint8_t labelUseLineColor = 1;
  std::int32_t labelMode = 0;
  std::string labelString;
  std::int32_t labelPos = 21;
  std::uint16_t fillAttr = 0x3C00;

  struct Legend {
    std::uint8_t attr = kLegendShown;
    std::int16_t x = 0, y = 0;
    std::uint8_t posType = 0, inBox = 1, maxColumns = 0;
    std::uint32_t boxColor = 0xFFFFFF, frameColor = 0x000000, fontColor = 0x000000;
    GrFont font;
  } legend;

  struct Dates {
    std::uint16_t step = 1, tsGridStep = 0;
    std::uint64_t dateFormat = 0xFF0000;
    std::uint16_t axisAttr = 0x0052;
    char align[16] = {};
    char custom[24] = {};
    std::uint8_t method = 0, tsGridMode = 0, sampleBreaks = 0;
  } dates;

  struct Init {
    std::uint32_t drawShadeColor = 0xEAEAEA, lineColor = 0;
    std::uint8_t linePattern = 0, lineWidth = 1;
    std::uint32_t textFrameColor = 0, textBoxColor = 0xFFFFFF, textColor = 0;
    GrFont textFont;
  } init;

  std::array<GrAxisAttr, 4> axes;
  std::int16_t panelMethod = 0;
  std::uint64_t locks = 0;

  struct BoxPlots {
    std::uint32_t boxColor = 0, medianColor = 0;
    std::uint8_t boxWidth = 1, medianWidth = 1, boxPattern = 0, medianPattern = 0;
    std::uint32_t nearColor = 0, farColor = 0, meanColor = 0;
    std::uint8_t nearWidth = 1, farWidth = 1, meanWidth = 1;
    std::uint8_t nearSymbol = 0, farSymbol = 3, meanSymbol = 1;
    std::uint8_t nearSize = 2, farSize = 2, meanSize = 0;
    std::uint8_t boxAttr = 1;
  } boxPlots;

  std::uint8_t gridToFront = 0, lineSmooth = 0, contractMethod = 18;
  std::int16_t contractArg = 500;
  std::uint64_t initType = 0;
  std::vector<std::uint64_t> typeWords{0};  // one per layer; "layer count" is its size
  std::string obsLabelSeries;

  void SetAxisMode(int mode);
  int GetAxisMode() const;
  int LayerCount() const { return static_cast<int>(typeWords.size()); }
  std::uint64_t& TypeWord(int layer);
  std::uint64_t TypeWord(int layer) const;
  void SetLayerCount(int n);
};

class GrAttributes : public BaseGrAttributes {
 public:
  static constexpr int kRecordType = 78;
  static constexpr int kMaxElements = 300;

  // With count element styles (at most 300); chain hangs count further objects from nextAttr;
  // preset applies a preset style.
  GrAttributes(int count, bool chain, int preset, bool bold, bool wide, bool english);
  // The base fields, creation options, type words and mixed-layer information of the source;
  // no element styles.
  explicit GrAttributes(const GrAttributes& source);
  // Empty: no element styles, first type word 0.
  GrAttributes();
  ~GrAttributes() override;
  GrAttributes& operator=(const GrAttributes&) = delete;

  // Element styles.
  int SeriesCount() const { return static_cast<int>(elems_.size()); }
  GrElemStyle* GetElem(int n, bool extend);
  const GrElemStyle* GetElem(int n) const;
  void ExtendElems(int count);
  GrElemStyle* TruncateElems(int n);
  void RemoveElem(int n);
  void ClearLegendFlags();
  std::uint32_t GetElemColor(int n);
  std::uint32_t GetElemFillColor(int n);
  int GetElemLineAlpha(int n);
  int GetElemFillAlpha(int n);
  void SetElemStyle(int n, std::uint32_t colour, int pattern, double widthPoints, int symbol, int symbolSize,
                    int alpha);
  void SetElemColor(int n, std::uint32_t colour, int alpha, bool fill);
  GrElemStyle* SetElemPattern(int n, int pattern, bool hide);
  void SetElemWidth(int n, int index);
  void SetElemOpacityMode(int n, int mode, bool line);
  void SetElemSymbol(int n, int symbol, bool hide);
  void SetElemSymbolSize(int n, int size);
  void SetElemLineShown(int n, bool shown);
  void SetElemSymbolShown(int n, bool shown);
  void ApplyPresetStyle(int n, int k);
  void ApplyPresetFillStyle(int n, int k);

  void NormalizeFrameSize();
  bool HasLayerType(std::uint64_t code, int layer) const;
  void SetLayerType(std::uint64_t word, int layer);

  void SetByCreateOpt(const GrCreateOpt* options);
  void SetCreateOpt(const GrCreateOpt* options);
  const GrCreateOpt* ByCreateOpt() const { return byCreateOpt_.get(); }
  const GrCreateOpt* CreateOpt() const { return createOpt_.get(); }

  // Copies the base fields, the creation options and the type words into target.
  void CopyBaseTo(GrAttributes& target) const;
  // A full copy: base fields and element styles (display names only withNames).
  void CopyTo(GrAttributes& target, bool withNames) const;

  std::int16_t usedSeriesCount = 0;
  std::uint16_t renderChecksum = 0;
  std::unique_ptr<GrAttributes> nextAttr;
  // Mixed-layer information: per layer type, the element numbers drawn in it.
  struct MixedLayerEntry {
    std::uint64_t typeWord = 0;
    int priority = -1;
    std::vector<int> elements;
    bool operator==(const MixedLayerEntry&) const = default;
  };
  std::vector<MixedLayerEntry> mixedInfo;
  bool mixedLinesLast = false;

 private:
  std::vector<std::unique_ptr<GrElemStyle>> elems_;
  std::unique_ptr<GrCreateOpt> byCreateOpt_, createOpt_;
};

// The program-wide defaults (30 element styles) every new graph starts from.
GrAttributes& DefaultGrAttributes();
// Whether the defaults exist yet and hold element i (false while they are being built).
bool DefaultGrAttributesHas(int i);
