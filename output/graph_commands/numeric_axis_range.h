#pragma once
// Range, major tick step, first tick and label formats of a numeric graph axis. The computation
// reads the axis settings (range mode, user range, method, label angle, decimals and units) and
// what the graph knows about the axis (its data range, its length, the kind of graph) and fills
// the axis's NumericAxisScale so that the labels fit: the number of ticks per inch is bounded by how
// wide the labels are.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "output/graph_commands/numeric_axis_scale.h"

// The settings of one axis record that the scale computation reads and, for the range mode 3,
// the user range and the working label angle, writes.
struct NumericAxisSettings {
  enum Method { kLinear = 0, kLinearZero = 1, kLog = 2, kNormal = 3 };
  enum EndPoint { kAuto = 0, kDataRange = 1, kUserRange = 2, kTakeNextRange = 3 };
  enum AttrBits {
    kLabelsHidden = 1,
    kZeroLine = 2,
    kGrid = 4,
    kInverted = 8,
    kCommaDecimal = 16,
    kNoThousands = 32,
    kLeadingZero = 64,
    kZeroLineFront = 128,
  };
  int method = kLinear;
  int endPoint = kAuto;
  int position = 0;  // 0 left, 1 right, 2 bottom, 3 top
  int workingAngle = 0;
  int angleSpec = 0;  // 0 automatic, k in 1..13 means (7 - k) × 15 degrees
  int attr = 0;
  int attr2 = 0;  // low nibble units code, high nibble decimal places + 1 (0 automatic)
  char prefix = 0;
  char suffix = 0;
  double userMax = 0;
  double userMin = 0;
  int fontHeight = -1000;  // -(points × 100)

  bool Horizontal() const { return position == 2 || position == 3; }
  // Label values are divided by this before formatting.
  double UnitsDivisor() const;
  // Decimal places asked for, or -1 for automatic.
  int FixedDecimals() const { return (attr2 >> 4) > 0 ? (attr2 >> 4) - 1 : -1; }
  // Tick labels run along the axis (horizontal text on a horizontal axis, turned text on a
  // vertical one).
  bool LabelsAlongAxis() const;
};

// What the graph contributes to the computation of one axis.
struct NumericAxisContext {
  // Range of the data of the elements drawn against the axis (hasData false when there are none).
  double dataMin = 0;
  double dataMax = 0;
  bool hasData = false;
  bool allIntegers = true;
  // No element's values rule out a logarithmic scale (Graph::LogScaleAllowed).
  bool logAllowed = true;
  // Line and shade objects placed by value on this axis: their low and high values (NA ignored).
  std::vector<std::pair<double, double>> valueObjects;
  bool xyGraph = false;          // type word low nibble 1
  bool xyPadBit = false;         // type word bit 14: pad XY ranges
  bool firstLayerBar = false;    // the first layer is a bar layer
  bool fillAttrBit8 = false;     // "fill attr" bit 8: bar graphs get a 10% margin
  bool indentZero = true;        // the frame indent of the axis direction is 0
  double axisLengthInches = 4;   // Graph::AxisLengthInches
  double deviceScaleY = 96.0 / 7200;  // vertical device units per graph unit
  std::function<bool()> cancelled;  // the drawing cancel check; may be empty
  bool dataOutsideRange = false;    // out: data fall outside a fixed user range
};

// The usable length in inches of an axis over a frame side of frameInches: two value scales in
// one direction without OVERLAP shorten it; twice the inner indent (hundredths of a point) is
// taken off.
double axis_length_inches(double frameInches, bool twoScalesInDirection, bool overlap, int innerIndentUnits);

// ceil(a/c)·c − a + (b − floor(b/c)·c): how far the rounded-out ends lie beyond a (top) and
// b (bottom) for step c.
double tick_rounding_waste(double a, double b, double c);

// Digit counts of a label: integer digits and decimals only grow.
struct LabelDigits {
  int integerDigits = 2;
  int decimals = 0;
};
void count_digits(double x, LabelDigits& digits);
void step_decimals(double x, int h, double g, LabelDigits& digits);
// Mantissa of x in [1, 10] and its decimal exponent (a mantissa of exactly 10 stays 10).
double normalize_mantissa(double x, int* exponent);

class NumericAxisScaler {
 public:
  NumericAxisScaler(NumericAxisSettings& settings, NumericAxisScale& scale, NumericAxisContext& context)
      : settings_(settings), scale_(scale), context_(context) {}

  // Graph::ComputeAxisScale: range, step, first tick and label formats.
  void Compute();
  // The major step; with extend, lo and hi move to tick-aligned ends.
  double NiceTickStep(double& lo, double& hi, double& first, bool extend);
  // The first tick value; fills the logarithmic fields of the scale.
  double LogTickStep(double& lo, double& hi, double& first, bool extend);
  void SetTickLabelFormat(double a, double b, double step, int n);
  void SetLogLabelFormat(double a, double b, int e);

 private:
  bool Stopped() const;
  void ComputeOnce();

  NumericAxisSettings& settings_;
  NumericAxisScale& scale_;
  NumericAxisContext& context_;
};

// Equalises the tick counts of two value scales that share the frame (dual scales with OVERLAP):
// the scale with fewer steps grows, one step at a time, alternately at its top and its bottom,
// never past zero at either end. Both scales must be linear with automatic ranges.
void align_dual_scales(NumericAxisScale& a, NumericAxisScale& b);

// The label text of one tick value (units, thousands separators, decimal mark, the leading zero
// of small labels, prefix and suffix).
vstring format_tick_label(double value, const NumericAxisSettings& settings, const NumericAxisScale& scale);

// The values of the major ticks from the first tick up to the axis max, in drawing order
// (at most 64), as the axis drawing collects them: linear steps, decade steps, or on fine
// logarithmic sequences 1, 2, …, 9, 10, 20, … .
std::vector<double> tick_values(const NumericAxisScale& scale, int limit = 64);

// The label texts of the first and the last tick, for measuring the room labels take at the
// ends of the axis; swapped on an inverted axis.
std::pair<std::string, std::string> end_tick_labels(const NumericAxisSettings& settings,
                                                    const NumericAxisScale& scale);
