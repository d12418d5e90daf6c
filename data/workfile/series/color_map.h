#pragma once
// Colour maps: the settings that turn the values of a series expression into text or fill
// colours of a spreadsheet view. A map has a kind (single colour, threshold, range, high-low-
// median, custom) with its parameters, an NA colour, the expression it colours and, for custom
// maps, an ordered list of range and threshold specifications. Colours are 0x00BBGGRR.
// Maps live in colour map managers (color_map_manager.h) and are stored as records 151 and 154
// (color_map_records.cpp); record 152, a colour segment, is only read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/object.h"

class diskBuffer;
class nobject;
class series;
class workfile;

inline constexpr int kRecColorMapMgr = 150;
inline constexpr int kRecColorMap = 151;
inline constexpr int kRecColorSegment = 152;
inline constexpr int kRecColorMapSpec = 154;

// One segment of a map's colour line (read from old files only; maps rebuild their segments).
struct ColorSegment {
  int32_t type = 0;  // 0 linear, 1 logarithmic interpolation
  double start = 0;
  double end = 0;
  uint32_t startColor = 0;
  uint32_t endColor = 0;
  std::string name = "none";
  int32_t ignore = 0;
  int32_t limit = 1;  // bit 0: the end value belongs here; bit 1: the start value does
};

// A colour segment record read back as an object.
class ColorSegmentObject final : public object {
public:
  ColorSegment segment;
  int RecordType() const override { return kRecColorSegment; }
};

// A specification of a custom map.
class ColorMapSpec : public object {
public:
  enum Kind : int { kThreshold = 1, kRange = 2 };
  explicit ColorMapSpec(std::string specName) : name(std::move(specName)) {}
  virtual int Kind() const = 0;
  virtual std::unique_ptr<ColorMapSpec> Clone() const = 0;
  int RecordType() const override { return kRecColorMapSpec; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  // The fields after "type" and "name", in record order.
  virtual void WriteFields(diskBuffer& b) const = 0;
  virtual void ReadFields(diskBuffer& b) = 0;
  virtual int RecordSize() const { return 28; }
  std::string name;
};

// A range laid over the base colour: mode 0 solid, 1 gradient, 2 transparent; end points 0 both
// limits inside, 1 both outside, 2 lower inside, 3 upper inside.
class RangeSpec final : public ColorMapSpec {
public:
  RangeSpec() : ColorMapSpec("Range") {}
  int Kind() const override { return kRange; }
  std::unique_ptr<ColorMapSpec> Clone() const override;
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int RecordSize() const override { return 70; }
  struct Values {
    double lower = 0, upper = 0;
    uint32_t insideUpperColor = 0, insideLowerColor = 0, belowColor = 0, aboveColor = 0;
    int32_t insideMode = 0, belowMode = 0, aboveMode = 0, endPoints = 0;
  } v;
};

class ThresholdSpec final : public ColorMapSpec {
public:
  ThresholdSpec() : ColorMapSpec("Threshold") {}
  int Kind() const override { return kThreshold; }
  std::unique_ptr<ColorMapSpec> Clone() const override;
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int RecordSize() const override { return 50; }
  struct Values {
    double threshold = 0;
    uint32_t belowColor = 0, aboveColor = 0;
    int32_t belowMode = 0, aboveMode = 0;
    int32_t thresholdBelow = 0;  // 1 when the threshold value itself belongs below
  } v;
};

class ColorMap : public object {
public:
  enum Type : int { kSingle = 0, kPosNeg = 1, kThresh = 2, kCustom = 4, kRange = 5, kHiLoMedian = 6 };
  ~ColorMap() override;
  virtual int TypeCode() const = 0;
  virtual std::unique_ptr<ColorMap> Clone() const = 0;
  int RecordType() const override { return kRecColorMap; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  // The kind's own fields, in record order.
  virtual void WriteFields(diskBuffer& b) const = 0;
  virtual void ReadFields(diskBuffer& b) = 0;
  virtual int KindRecordSize() const = 0;
  int RecordSize() const;

  // Specifications (custom maps): appended in order without applying them (Rebuild applies
  // them); removing or moving one rebuilds the colour line.
  void AddSpec(std::unique_ptr<ColorMapSpec> spec) { specs_.push_back(std::move(spec)); }
  int SpecCount() const { return static_cast<int>(specs_.size()); }
  const ColorMapSpec& Spec(int i) const { return *specs_[static_cast<size_t>(i)]; }
  void RemoveSpec(int i);
  void MoveSpecUp(int i);

  // ---- the colour line (color_map_segments.cpp) ----
  // The colour of a value: NA takes the NA colour; false, colour unset, without segments.
  bool GetColor(double value, uint32_t& colour) const;
  // The kind's standard segments again, then every specification in order.
  void Rebuild();
  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  const ColorSegment* SegmentAt(int i) const;
  // The end of the first segment and the start of the last: the inner extent.
  double Min() const;
  double Max() const;
  // Moves the inner boundaries of maps of 5 or more segments 5% outwards.
  void FitMargins();
  // The same colour line (segments and NA colour); expressions and specifications aside.
  bool Equals(const ColorMap& other) const;
  virtual bool IsAnchor(double value) const { return false; }
  // The end value of the first segment after index that ends at an anchor; NA when none does.
  double NextAnchor(int index) const;

  // The source object the map belongs to (not owned) and its name.
  void SetSource(nobject* source);
  nobject* Source() const { return source_; }
  // The series the expression names or computes on the source's page; null when there is none.
  series* GetSeries();
  // Whether the expression reads one of the blank-separated names (case folded).
  bool ExpressionNames(const std::string& names) const;

  std::string expression;
  std::string sourceName;
  uint32_t naColor = 0;
  bool ownsSeries = false;
  bool localData = false;
  // The map's own copy of its data (record "data series"), kept as read so it is written back.
  std::unique_ptr<object> localSeries;

protected:
  ColorMap() = default;
  virtual void BuildSegments() = 0;
  // Inserts a segment where the order test puts it; its index, or -1 when the overlap test
  // refuses it.
  int AddSegment(const char* name, double start, double end, uint32_t startColor, uint32_t endColor, int limit);
  // Copies the common members and clones the specifications; the source, its series and the
  // local copy stay behind.
  void CopyCommon(const ColorMap& other);
  // Clone of a kind: the common members and the kind's values.
  template <typename Kind>
  std::unique_ptr<ColorMap> CloneAs(const Kind& self) const {
    auto copy = std::make_unique<Kind>();
    copy->CopyCommon(*this);
    copy->v = self.v;
    copy->Rebuild();
    return copy;
  }

private:
  bool Accepts(const ColorSegment& n, int skip) const;
  int Insert(const ColorSegment& n);
  int SplitAt(int index, double x);
  void Extend(double x);
  void MergeRemove(int index);
  void SetStartColor(int index, uint32_t colour, bool both);
  void SetEndColor(int index, uint32_t colour, bool both);
  void ApplyThreshold(const ThresholdSpec& spec);
  void ApplyRange(const RangeSpec& spec);

  std::vector<std::unique_ptr<ColorMapSpec>> specs_;
  std::vector<ColorSegment> segments_;
  nobject* source_ = nullptr;
};

class SingleColorMap : public ColorMap {
public:
  int TypeCode() const override { return kSingle; }
  std::unique_ptr<ColorMap> Clone() const override;
  void BuildSegments() override;
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int KindRecordSize() const override { return 20; }
  struct Values {
    uint32_t color = 0;
    double min = 0, max = 0;
  } v;
};

// A single base colour with range and threshold specifications laid over it.
class CustomColorMap final : public SingleColorMap {
public:
  int TypeCode() const override { return kCustom; }
  std::unique_ptr<ColorMap> Clone() const override;
};

class SingleThresholdColorMap : public ColorMap {
public:
  int TypeCode() const override { return kThresh; }
  std::unique_ptr<ColorMap> Clone() const override;
  void BuildSegments() override;
  bool IsAnchor(double value) const override { return value == v.threshold; }
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int KindRecordSize() const override { return 32; }
  struct Values {
    double threshold = 0, min = 0, max = 0;
    uint32_t aboveColor = 0, belowColor = 0;
  } v;
};

// Positive values in one colour, negative in another: the threshold stays 0.
class PosNegColorMap final : public SingleThresholdColorMap {
public:
  int TypeCode() const override { return kPosNeg; }
  std::unique_ptr<ColorMap> Clone() const override;
};

class RangeColorMap final : public ColorMap {
public:
  int TypeCode() const override { return kRange; }
  std::unique_ptr<ColorMap> Clone() const override;
  void BuildSegments() override;
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int KindRecordSize() const override { return 32; }
  struct Values {
    double upper = 0, lower = 0;
    uint32_t lowerColor = 0, upperColor = 0, outsideColor = 0;
    int32_t endPoints = 0, insideMode = 0;
  } v;
};

class HiLoMedianColorMap final : public ColorMap {
public:
  int TypeCode() const override { return kHiLoMedian; }
  std::unique_ptr<ColorMap> Clone() const override;
  void BuildSegments() override;
  void WriteFields(diskBuffer& b) const override;
  void ReadFields(diskBuffer& b) override;
  int KindRecordSize() const override { return 48; }
  struct Values {
    double high = 0, low = 0, firstMedian = 0, secondMedian = 0;
    uint32_t defaultColor = 0, highColor = 0, lowColor = 0, medianColor = 0;
  } v;
};

// The names an expression reads (upper case; quoted texts passed over).
std::vector<std::string> color_map_expression_names(const std::string& text);
// The page of a map's source (a series or group); null for other sources.
workfile* color_map_page_of(const nobject* source);

// A blank map of the record type code, or null for a code no reader makes (2 included).
std::unique_ptr<ColorMap> make_color_map_of_type(int typeCode);
