#pragma once
// The observation axis of a time-series graph: which calendar periods get tick marks, which get
// labels, whether labels come in two rows (months above years), where grid lines fall, and the
// label texts and positions along the axis. The finest calendar step whose labels still fit
// wins: steps move from the data's own unit towards coarser units and then to decimal multiples
// of years. Fixed intervals chosen by the user replace that search; axes that cannot count dates
// count observations instead.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/freq_spec.h"
#include "output/graph_commands/date_label_formats.h"

class GraphDC;
class ObsSlotMap;
class vsample;

// Date-label methods of the graph attributes.
enum DateLabelMethod {
  kDateLabelAuto = 0,
  kDateLabelEnds = 1,
  kDateLabelAll = 2,
  kDateLabelObs = 3,
  kDateLabelYear = 4,
  kDateLabelQuarter = 5,
  kDateLabelMonth = 6,
  kDateLabelDay = 7,
  kDateLabelHour = 8,
  kDateLabelNone = 20,
};

// What the graph tells the axis before it is laid out.
struct CalendarAxisSetup {
  const vsample* sample = nullptr;
  double obsStep = 10;       // pixels from one observation slot to the next
  double firstSlotPos = 0;   // pixel position of the first slot
  int slotsPerObs = 1;
  double slotGroupWidth = 0;
  int method = kDateLabelAuto;
  int step = 0;
  std::uint64_t formatWord = kDateFormatDefault;
  std::string customFormat;
  std::string anchorText;
  bool noMinorTicks = false;  // axis-attribute bit 3
  bool dualLevel = false;     // DUALLEVEL
  int gridMode = 0;           // 0 none, 1 automatic, 2 every g obs, 3 years, 4 quarters, 5 months, 6 days, 7 count
  int gridStep = 0;
  bool padBreaks = false;
  // Where the observations stand (the graph's observation axis map); null: one slot each.
  const ObsSlotMap* slots = nullptr;
  int tickPlacement = 0;  // 0 automatic, 1 ticks on observations, 2 between, 3 trim
  bool areaGraph = false;
  bool barGraph = false;
  bool turned = false;     // observation axis on the left
  bool obsLabels = false;  // custom observation labels replace dates
  const std::vector<std::string>* customLabels = nullptr;  // their texts, one per observation
  int workingAngle = 0;    // label angle code of the axis record (0 automatic)
  int minTickSpacing = 6;  // pixels
  int dateOrder = 0;       // program date-order setting
};

struct CalendarLevel {
  int mode = 3;  // 0 off, 1 long ticks, 2 short ticks, 3 normal ticks
  FreqSpec spec;
};

// One tick or grid line of a level.
struct CalendarTick {
  int level = 0;
  int mode = 3;
  int position = 0;
};

// One label of a label row.
struct CalendarLabel {
  int row = 0;  // 0 one row, 1 lower, 2 upper
  int centre = 0;
  int obs = 0;
  std::string text;
};

class CalendarAxis {
 public:
  static constexpr int kLevels = 5;
  enum Level { kMinor = 0, kUnit = 1, kLabels = 2, kUpperLabels = 3, kGrid = 4 };

  // Chooses the levels, the label formats and the label angle for a device that measures text.
  void Layout(const CalendarAxisSetup& setup, GraphDC& dc);
  // The ticks, grid positions and labels of the laid-out axis, in drawing order.
  void Collect(GraphDC& dc, std::vector<CalendarTick>* ticks, std::vector<CalendarLabel>* labels) const;

  const CalendarLevel& LevelAt(int k) const { return levels_[k]; }
  bool DualLevel() const { return dualLevel_; }
  int LabelShift() const { return labelShift_; }
  int WorkingAngle() const { return workingAngle_; }
  bool CalendarLabels() const { return calendarLabels_; }
  const DateLabelFormats& Formats() const { return formats_; }
  // The widest label text for the current formats.
  std::string WidestLabel(GraphDC& dc) const;
  // Room of the widest label along the axis (pixels); padded adds room between labels.
  int LabelExtent(GraphDC& dc, bool padded) const;
  // The label of an observation in a row (0 one row, 1 lower, 2 upper).
  std::string LabelText(int obs, int row) const;
  // The side the axis stands on: the bottom, or the left when turned.
  int Side() const;
  // Degrees of the labels of a row: the axis angle, but the upper of two rows runs along the
  // axis (level under a horizontal axis, turned beside a vertical one).
  int RowDegrees(int row) const;

 private:
  void BuildFormats(int unit, bool fourDigitYears, bool withYear);
  DatePair AnchorDate() const;
  void SetLevel(int k, int unit, int mult);
  void SetLevelAt(int k, int unit, int mult, DatePair anchor);
  int PeriodsWithData(const FreqSpec& spec) const;
  double Ratio(int unit, int mult) const;
  bool NextCoarserStep(int& unit, int& mult, bool locked) const;
  void RefineIntradayStep(int& unit, int upper, int& mult, bool locked) const;
  static int UpperUnit(int unit);
  bool DualLevelAllowed() const;
  double FitStep(int level, bool horizontal, bool loose, GraphDC& dc);
  void AutoLevels(GraphDC& dc);
  void ObsCountLevels(GraphDC& dc);
  void GridLevel();
  void SetLabelInterval(int unit, int mult, bool horizontal, GraphDC& dc);
  bool AlignTicksToLabels();
  void ChooseAngleForLabels(bool horizontal, int unit);
  // Room of a label along the axis at an angle, in whole device units.
  int LabelRoom(GraphDC& dc, const std::string& text, int degrees) const;
  // Four-digit years fit in a period of this width.
  bool FullYearsFit(double width, GraphDC& dc) const;
  int ResolvedPlacement() const;
  void CollectLevel(int k, GraphDC& dc, std::vector<CalendarTick>* ticks, std::vector<CalendarLabel>* labels) const;
  int ObsPeriod(const FreqSpec& spec, int obs) const;

  CalendarAxisSetup setup_;
  CalendarLevel levels_[kLevels];
  DateLabelFormats formats_;
  bool dualLevel_ = false;
  bool calendarLabels_ = true;
  int labelShift_ = 0;
  int workingAngle_ = 0;
  int sampleUnit_ = 0;
  int sampleMult_ = 1;
  int dayUnit_ = 11;
  bool irregularWeek_ = false;
  bool endOfPeriod_ = false;
  bool centuries_ = false;  // the data span a century: years are written with four digits
};
