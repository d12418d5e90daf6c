// Records of colour maps, their specifications and managers (types 150, 151, 154; 152 is read
// only). One writer and one reader serve both file forms: counts and the unnamed filler short of
// a range specification exist only in the binary form, where fields follow each other.
#include "data/workfile/series/color_map_records.h"

#include <memory>
#include <mutex>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/nobject.h"
#include "core/objects/object_transfer.h"
#include "core/objects/record_helpers.h"
#include "data/workfile/series/color_map_manager.h"

namespace {

// Compared with >=, so a file of exactly this version has the three fields.
constexpr int32_t kVersionMapSource = 801075;     // "user object", "delete series", "local data"
// Compared with >, so a file of exactly this version still has the older "use end point" field.
constexpr int32_t kVersionLimitSetting = 801060;  // segments: "limit setting" (greater than)

IOSpecification* spec_of(diskBuffer& b) { return &b.File()->Spec(); }

// Colours are stored as signed integers; the casts here and in get_color keep all 32 bits.
void put_color(diskBuffer& b, uint32_t color, const char* name) { b.PutInt(static_cast<int32_t>(color), name); }
uint32_t get_color(diskBuffer& b, const char* name) { return static_cast<uint32_t>(b.GetInt(name)); }

void put_text(diskBuffer& b, const std::string& text, const char* name) {
  ObjEntry header;
  const vstring value(text);
  b.PutString(header, &value, false, name);
}

// A null text becomes an empty string, because std::string has no null state.
std::string get_text(diskBuffer& b, const char* name) {
  const vstring text = b.GetText(name);
  return text.isNull() ? std::string() : text.str();
}

// The keyed form takes its number of items from the array itself, so the readers ask for a count
// only in the binary form, at this same position.
void put_count(diskBuffer& b, int count, const char* name) {
  if (!b.Keyed()) b.PutShort(static_cast<int16_t>(count), name);
}

void write_record(diskBuffer& b, workIOFile& file, ObjEntry& entry, int type) {
  // After a failed put no entry is written for the incomplete buffer.
  if (ErrorCode()) return;
  // The keyed record has no byte length; its entry only shows that it exists.
  file.WriteEntry(&entry, type, &b, b.Keyed() ? 1 : b.RecordSize(), nullptr, 0, 0, false);
}

// The child record at the buffer's position (binary) or of the current array item (keyed).
std::unique_ptr<object> next_child(diskBuffer& b) {
  // An entry of type 0 or a pending error gives null; otherwise the caller owns the object.
  const ObjEntry e = b.NextEntry();
  if (ErrorCode() || e.type == 0) return nullptr;
  return std::unique_ptr<object>(b.File()->TransferObject(e, nullptr, false));
}

template <typename T>
std::unique_ptr<T> as(std::unique_ptr<object> obj) {
  // Ownership passes on only after the cast has succeeded. An object of another type is still held
  // by obj and is destroyed on return; a null obj gives null.
  T* typed = dynamic_cast<T*>(obj.get());
  if (!typed) return nullptr;
  obj.release();
  return std::unique_ptr<T>(typed);
}

// ---- readers ----

object* read_color_segment(diskBuffer& b, workIOFile& file, bool) {
  auto s = std::make_unique<ColorSegmentObject>();
  ColorSegment& seg = s->segment;
  seg.type = b.GetShort("type");
  seg.start = b.GetDouble("start val");
  seg.end = b.GetDouble("end val");
  seg.startColor = get_color(b, "start color");
  seg.endColor = get_color(b, "end color");
  seg.name = get_text(b, "name");
  seg.ignore = b.GetShort("ignore");
  // Older files hold a yes/no flag instead of the limit bits. A non-zero flag becomes 1, the bit
  // that gives the end value to the segment; the start bit stays clear.
  if (file.Version() > kVersionLimitSetting) seg.limit = b.GetShort("limit setting");
  else seg.limit = b.GetShort("use end point") != 0 ? 1 : 0;
  return ErrorCode() ? nullptr : s.release();
}

object* read_color_map_spec(diskBuffer& b, workIOFile&, bool) {
  // The type comes first in the record because it decides which class reads the remaining fields.
  // A type other than threshold or range gives null, with the rest left unread.
  const int16_t type = b.GetShort("type");
  std::unique_ptr<ColorMapSpec> spec;
  if (type == ColorMapSpec::kThreshold) spec = std::make_unique<ThresholdSpec>();
  else if (type == ColorMapSpec::kRange) spec = std::make_unique<RangeSpec>();
  if (!spec || ErrorCode()) return nullptr;
  spec->name = get_text(b, "name");
  spec->ReadFields(b);
  return ErrorCode() ? nullptr : spec.release();
}

// Reads the fields in the order ColorMap::Write puts them: type, count, expression, NA colour,
// specifications, the kind's own values, then the source fields. In the binary form this order is
// the format, so a change here needs the same change there.
object* read_color_map(diskBuffer& b, workIOFile& file, bool) {
  std::unique_ptr<ColorMap> map = make_color_map_of_type(b.GetShort("type"));
  if (!map || ErrorCode()) return nullptr;
  const int count = b.Keyed() ? 0 : b.GetShort("count");
  map->expression = get_text(b, "series expression");
  map->naColor = get_color(b, "na color");
  {
    IOSpecArrayScope array(spec_of(b), "specs", count, true);
    // The keyed form counts the items of the array it entered, and a missing array counts as 0;
    // the binary form uses the count read above.
    const int64_t total = b.Keyed() ? (array.Entered() ? array.Count() : 0) : count;
    for (int64_t i = 0; i < total && !ErrorCode(); ++i) {
      IOSpecItemScope item(array);
      // A child that cannot be read as a specification is left out and the loop goes on, unless an
      // error is pending.
      if (auto spec = as<ColorMapSpec>(next_child(b))) map->AddSpec(std::move(spec));
    }
  }
  map->ReadFields(b);
  if (file.Version() >= kVersionMapSource) {
    map->sourceName = get_text(b, "user object");
    map->ownsSeries = b.GetShort("delete series") != 0;
    map->localData = b.GetShort("local data") != 0;
    // The series follows only when the flag just read is set, and the map takes ownership of it.
    if (map->localData) map->localSeries.reset(b.GetObject("data series"));
  }
  if (ErrorCode()) return nullptr;
  // Segments are not part of the record. They are computed from the kind's values and the
  // specifications, so this must come after both have been read.
  map->Rebuild();
  return map.release();
}

object* read_color_map_mgr(diskBuffer& b, workIOFile&, bool) {
  std::unique_ptr<ColorMapMgr> mgr = make_color_map_mgr_of_type(b.GetShort("mgr type"));
  if (!mgr || ErrorCode()) return nullptr;
  const int count = b.Keyed() ? 0 : b.GetShort("count");
  // SetActive would ignore this index, because the slots are still empty at this point.
  mgr->SetActiveAsRead(b.GetShort("active map"));
  {
    IOSpecArrayScope array(spec_of(b), "map table", count, true);
    const int64_t total = b.Keyed() ? (array.Entered() ? array.Count() : 0) : count;
    for (int64_t i = 0; i < total && !ErrorCode(); ++i) {
      IOSpecItemScope item(array);
      const int16_t index = b.GetShort("idx");
      // PutMapAt moves the map out only when it stores it; otherwise the map is destroyed at the
      // end of this pass.
      std::unique_ptr<ColorMap> map(dynamic_cast<ColorMap*>(b.GetObject("color map")));
      // A map whose slot is taken already is not stored.
      mgr->PutMapAt(map, index);
    }
  }
  // Only the group manager has extra fields, its two sources, and they follow the map table.
  mgr->ReadExtra(b);
  return ErrorCode() ? nullptr : mgr.release();
}

void register_once() {
  register_record_reader(kRecColorMapMgr, &read_color_map_mgr);
  register_record_reader(kRecColorMap, &read_color_map);
  register_record_reader(kRecColorSegment, &read_color_segment);
  register_record_reader(kRecColorMapSpec, &read_color_map_spec);
}

}  // namespace

// ---- specifications ----

void ColorMapSpec::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  diskBuffer b(file, kRecColorMapSpec, RecordSize() + kEntryHeader64Bytes);
  // The type goes first, since the reader creates the object from it.
  b.PutShort(static_cast<int16_t>(Kind()), "type");
  put_text(b, name, "name");
  WriteFields(b);
  write_record(b, file, entry, kRecColorMapSpec);
}

namespace {

// Each record's fields are listed once; the writer and the reader walk the same list.
struct FieldWriter {
  diskBuffer& b;
  void Double(const char* name, const double& x) { b.PutDouble(x, name); }
  void Color(const char* name, const uint32_t& c) { put_color(b, c, name); }
  void Short(const char* name, const int32_t& x) { b.PutShort(static_cast<int16_t>(x), name); }
  void Short(const char* name, const int16_t& x) { b.PutShort(x, name); }
};

struct FieldReader {
  diskBuffer& b;
  void Double(const char* name, double& x) { x = b.GetDouble(name); }
  void Color(const char* name, uint32_t& c) { c = get_color(b, name); }
  void Short(const char* name, int32_t& x) { x = b.GetShort(name); }
  void Short(const char* name, int16_t& x) { x = b.GetShort(name); }
};

// The order of these calls is the layout of the binary record, and the names are the keys of the
// keyed one. Moving a line makes existing binary files read into the wrong fields; changing a name
// does the same harm to keyed ones. This holds for the lists below too.
template <typename IO, typename V>
void range_spec_fields(IO& io, V& v) {
  io.Double("lower range", v.lower);
  io.Double("upper range", v.upper);
  io.Color("ins upper color", v.insideUpperColor);
  io.Color("ins lower color", v.insideLowerColor);
  io.Color("below color", v.belowColor);
  io.Color("above color", v.aboveColor);
  io.Short("inside setting", v.insideMode);
  io.Short("below setting", v.belowMode);
  io.Short("above setting", v.aboveMode);
  io.Short("end point setting", v.endPoints);
}

template <typename IO, typename V>
void threshold_spec_fields(IO& io, V& v) {
  // This specification puts the colour below before the one above; threshold_fields, for the map
  // kind, has them the other way round.
  io.Double("threshold", v.threshold);
  io.Color("below color", v.belowColor);
  io.Color("above color", v.aboveColor);
  io.Short("below opt", v.belowMode);
  io.Short("above opt", v.aboveMode);
  io.Short("apply thresh below", v.thresholdBelow);
}

template <typename IO, typename V>
void single_fields(IO& io, V& v) {
  io.Color("color", v.color);
  io.Double("min", v.min);
  io.Double("max", v.max);
}

template <typename IO, typename V>
void threshold_fields(IO& io, V& v) {
  io.Double("threshold", v.threshold);
  io.Double("min", v.min);
  io.Double("max", v.max);
  io.Color("above color", v.aboveColor);
  io.Color("below color", v.belowColor);
}

template <typename IO, typename V>
void range_fields(IO& io, V& v) {
  // The upper limit comes first here, unlike in range_spec_fields.
  io.Double("upper range", v.upper);
  io.Double("lower range", v.lower);
  io.Color("lower color", v.lowerColor);
  io.Color("upper color", v.upperColor);
  io.Color("outside color", v.outsideColor);
  io.Short("end point setting", v.endPoints);
  io.Short("inside setting", v.insideMode);
}

template <typename IO, typename V>
void hilo_fields(IO& io, V& v) {
  io.Double("high", v.high);
  io.Double("low", v.low);
  io.Double("first median", v.firstMedian);
  io.Double("second median", v.secondMedian);
  io.Color("default color", v.defaultColor);
  io.Color("high color", v.highColor);
  io.Color("low color", v.lowColor);
  io.Color("median color", v.medianColor);
}

}  // namespace

void RangeSpec::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  range_spec_fields(w, v);
  // The binary record ends with one more short.
  if (!b.Keyed()) b.PutShort(0);
}

void RangeSpec::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  range_spec_fields(r, v);
  // The filler must be consumed, or the next binary field would be read two bytes too early.
  if (!b.Keyed()) b.GetShort();
}

void ThresholdSpec::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  threshold_spec_fields(w, v);
}

void ThresholdSpec::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  threshold_spec_fields(r, v);
}

// ---- maps ----

int ColorMap::RecordSize() const {
  // Starts from a size that includes a local series and takes 26 off when there is none. With two
  // specifications and no local data this is 90 + 52 - 26 = 116, plus the kind's own size.
  const int size = 90 + 26 * SpecCount() + KindRecordSize();
  return localData ? size : size - 26;
}

// Puts the fields in the order read_color_map expects. The segments are left out, because Rebuild
// makes them again after reading.
void ColorMap::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  // Room for the fields and the headers of the texts and children (the size hint is less).
  diskBuffer b(file, kRecColorMap, RecordSize() + 4 * kEntryHeader64Bytes);
  b.PutShort(static_cast<int16_t>(TypeCode()), "type");
  put_count(b, SpecCount(), "count");
  put_text(b, expression, "series expression");
  put_color(b, naColor, "na color");
  {
    IOSpecWriteArrayHelper array("specs");
    for (const auto& spec : specs_) {
      array.Begin(spec_of(b));
      ObjEntry header;
      b.PutObject(header, spec.get(), false, nullptr);
    }
  }
  WriteFields(b);
  // The same version test as in the reader; the two must change together, or the binary fields
  // shift.
  if (file.Version() >= kVersionMapSource) {
    // The owner's name as it is now (it may have been renamed since the map was attached).
    const std::string owner = source_ ? source_->GetName().str() : std::string();
    put_text(b, owner.empty() ? sourceName : owner, "user object");
    b.PutShort(ownsSeries ? 1 : 0, "delete series");
    b.PutShort(localData ? 1 : 0, "local data");
    if (localData) {
      ObjEntry header;
      b.PutObject(header, localSeries.get(), false, "data series");
    }
  }
  write_record(b, file, entry, kRecColorMap);
}

void SingleColorMap::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  single_fields(w, v);
}

void SingleColorMap::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  single_fields(r, v);
}

void SingleThresholdColorMap::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  threshold_fields(w, v);
}

void SingleThresholdColorMap::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  threshold_fields(r, v);
}

void RangeColorMap::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  range_fields(w, v);
}

void RangeColorMap::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  range_fields(r, v);
}

void HiLoMedianColorMap::WriteFields(diskBuffer& b) const {
  FieldWriter w{b};
  hilo_fields(w, v);
}

void HiLoMedianColorMap::ReadFields(diskBuffer& b) {
  FieldReader r{b};
  hilo_fields(r, v);
}

// ---- managers ----

void ColorMapMgr::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  // The 6 bytes are the type, count and active index, three shorts. Each map adds a short for its
  // slot and an entry header, and a group adds 4 bytes for its two sources.
  diskBuffer b(file, kRecColorMapMgr, (2 + kEntryHeader64Bytes) * MapCount() + ExtraSize() + 6);
  b.PutShort(static_cast<int16_t>(TypeCode()), "mgr type");
  put_count(b, MapCount(), "count");
  b.PutShort(static_cast<int16_t>(active_), "active map");
  {
    IOSpecWriteArrayHelper array("map table");
    // Only occupied slots are written, each with its own index, so gaps survive. Maps in slots 0
    // and 3 give a count of 2 and items with idx 0 and 3.
    for (int i = 0; i < SlotCount(); ++i) {
      ColorMap* map = slots_[static_cast<size_t>(i)].get();
      if (!map) continue;
      array.Begin(spec_of(b));
      IOSpecWriteObjectHelper item(spec_of(b), nullptr);
      b.PutShort(static_cast<int16_t>(i), "idx");
      ObjEntry header;
      b.PutObject(header, map, false, "color map");
    }
  }
  WriteExtra(b);
  write_record(b, file, entry, kRecColorMapMgr);
}

void GroupColorMapMgr::WriteExtra(diskBuffer& b) const {
  b.PutShort(textSource, "map source 1");
  b.PutShort(fillSource, "map source 2");
}

void GroupColorMapMgr::ReadExtra(diskBuffer& b) {
  textSource = b.GetShort("map source 1");
  fillSource = b.GetShort("map source 2");
}

void register_color_map_record_readers() {
  static std::once_flag once;
  // The readers are registered once per process, also when several threads arrive here together,
  // so callers may repeat the call freely.
  std::call_once(once, register_once);
}

void put_color_map_mgr(diskBuffer& b, ColorMapMgr* mgr) {
  // In the binary form a missing manager is a single 0 flag. The keyed form writes nothing, and
  // the reader tests for the member instead.
  if (!b.Keyed()) b.PutChar(mgr ? 1 : 0, "has color map mgr");
  if (!mgr) return;
  ObjEntry header;
  b.PutObject(header, mgr, false, "color map mgr");
}

std::unique_ptr<ColorMapMgr> get_color_map_mgr(diskBuffer& b) {
  // Registration comes first, so that the readers of the manager and its maps are in place when
  // GetObject meets their records.
  register_color_map_record_readers();
  const bool present = b.Keyed() ? spec_of(b)->HasMember("color map mgr") : b.GetChar("has color map mgr") != 0;
  if (!present || ErrorCode()) return nullptr;
  return as<ColorMapMgr>(std::unique_ptr<object>(b.GetObject("color map mgr")));
}
