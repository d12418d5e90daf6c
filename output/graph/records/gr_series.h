#pragma once
// The data of one plotted series of a graph layer, held as 64-bit codes relative to the series'
// range (0 .. 7*2^60, missing 0xF000000000000000) with its summary statistics, and optionally its
// raw values. Stored in records as 16-bit codes (0 .. 61439, missing 61440).
#include <cstdint>
#include <vector>

#include "output/graph/core/graph_object.h"

class GraphLayer;
class GrElemStyle;
struct GrAxisAttr;
class vsample;
class diskBuffer;

inline constexpr std::uint64_t kCodeRange = 0x7000000000000000ULL;
inline constexpr std::uint64_t kCodeMissing = 0xF000000000000000ULL;
inline constexpr std::uint16_t kCode16Max = 61439, kCode16Missing = 61440;
// A missing device coordinate.
inline constexpr int kMissingCoordinate = static_cast<int>(0xF0000000u);

inline constexpr bool IsNACode(std::uint64_t code) { return code == kCodeMissing; }
inline constexpr bool IsNA16(std::uint16_t code) { return code == kCode16Missing; }
inline constexpr bool IsNAPosition(std::int32_t position) { return position == kMissingCoordinate; }

// Range step of the 64-bit codes: (max - min) / 7*2^60, or 1 when that is NA, infinite or not positive.
double CodeStep(double min, double max);
std::uint64_t EncodeValue(double x, double min, double step);
std::uint16_t Code16FromValue(double x, double min, double max);
std::uint16_t Code16FromCode(std::uint64_t code);
std::uint64_t CodeFromCode16(std::uint16_t code);

class GrSeries : public GraphObject {
 public:
  static constexpr int kRecordType = 48;

  GrSeries(GraphObject* parent, GraphLayer* layer, int index);
  ~GrSeries() override;

  int GetKind() const override { return kKindSeries; }
  bool CanDelete() override;
  DeviceRect GetBoundsRect(bool inflate) const override;

  // Fills statistics and codes from values by observation of the layer's sample (n of them), one row
  // per included observation; keepRaw keeps the doubles of the rows.
  void FillFromValues(const double* values, int n, bool keepRaw);
  void CopyFrom(const GrSeries& source);
  // Binds the series to its style's axis; sets the decoding and mapping.
  void BindStyle();

  // The readers take an observation of the layer's sample and find its row with the read cursor
  // (Seek). An excluded observation reads as missing: no layer draws it.
  bool IsMissing(int t) const;
  // The value at observation t as drawn: stacked over the earlier series of the layer on the same
  // axis when bound stacked (a missing own value then counts as 0; NA when nothing is there at
  // all), positive and negative values in two stacks on plain bar layers with STACKPOSNEG.
  double StackedValue(int t) const;
  // Where the series' piece of the stack starts at t: the stacked value less its own value.
  double StackBase(int t) const;
  // The unstacked value at t.
  double RawValue(int t) const;
  // The device position of the value as drawn at t on the series' axis (kMissingCoordinate when
  // missing or unmapped).
  int PositionAt(int t) const;
  // The device position of StackBase (kMissingCoordinate when missing or unmapped).
  int StackBasePositionAt(int t) const;
  // The range the series shows: over its stacked values when stacked, else its own min and max.
  double DisplayMin() const;
  double DisplayMax() const;
  // The row of observation t: an included observation maps to its own row, an excluded one to the
  // row of the last included observation before it. Reading forward costs one step per
  // observation; reading backward restarts from the start of the sample. Without excluded
  // observations rows are observations.
  int Seek(int t) const;
  bool Included(int t) const;
  double Min() const { return min; }
  double Max() const { return max; }

  // Records (gr_series_record.cpp).
  void WriteRecord(workIOFile& file, ObjEntry& entry);
  // Reads the fields and codes from a buffer attached to a type-48 record.
  bool ReadRecord(diskBuffer& buffer, workIOFile& file);

  GrAxisAttr* axisRecord = nullptr;
  int index = 0;
  int midPeriod = 1;
  int obs = 0;   // observations of the layer's sample range
  int rows = 0;  // data rows: one per included observation
  double min, max, mean, stdDeviation = 1;
  double base = 0, step = 1, rawStep = 0;
  double axisScale = 0, axisOffset = 0;
  int isInt = 0;
  int mode = 0;  // 1 stacked, 2 standardised, 4 set from the axis scale object
  std::vector<std::uint64_t> codes;
  std::vector<double> rawData;  // kept only when the series keeps its raw data
  bool keepsRaw = false;
  const vsample* layerSample = nullptr;
  GraphLayer* layer = nullptr;
  GrElemStyle* styleNode = nullptr;
  // Series this one stacks on (earlier series of the layer on the same axis), set by BindStyle.
  std::vector<const GrSeries*> stackBelow;
  // Positive and negative values stack apart (STACKPOSNEG on a plain bar layer), set by BindStyle.
  bool stackBySign = false;

 private:
  static constexpr int kCursorRestart = 120000000;  // past any observation: the first read restarts
  bool Masked() const;
  mutable int cursorObs_ = kCursorRestart;
  mutable int cursorRow_ = 0;
};
