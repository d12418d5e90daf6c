// The records of graphs, graph objects, layers and series, and the reader that rebuilds a graph's
// tree from them.
#include <algorithm>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/object_transfer.h"
#include "core/objects/type_words.h"
#include "output/graph/attributes/gr_attributes_record.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/function_layers.h"
#include "output/graph/objects/fill_obj.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph/records/graph_record_fields.h"
#include "output/graph/records/graph_records.h"
#include "output/graph/attributes/element_colour_map.h"
#include "platform/tabrixcommon/na.h"

using namespace graph_records;

namespace {

// These numbers are stored as the type of each saved entry, and ReadChild and the read callbacks
// choose by them. With a changed value, records already saved would no longer match and would be
// dropped on reading.
constexpr int kRecText = 20;
constexpr int kRecShadeLine = 28;
constexpr int kRecStringArray = 100;
constexpr int kRecDoubleArray = 63;

IOSpecification* SpecOf(diskBuffer& b) { return &b.File()->Spec(); }

// ---- base fields ----

int BaseRecordSize(const GraphObject& o) { return 67 + kReferenceBytes * o.ChildCount(); }

// Write comes first because it fills the entry that PutEntry then stores. A null child still gets
// a slot, holding the entry as constructed, so the number of slots equals the child count and
// later children keep their positions.
void WriteChildSlot(diskBuffer& out, GraphObject* child) {
  ObjEntry entry;
  if (child) child->Write(*out.File(), entry);
  out.PutEntry(entry, true);
}

// The common start of the records of graphs, texts, shade lines and fills; ReadBaseFields must
// take the fields in this same order. The binary size in BaseRecordSize follows from it: 16 bytes
// of numbers including the count, 50 for the font and 1 for "first" make 67, and each child adds
// 26, so three children give 145.
void WriteBaseFields(GraphObject& o, diskBuffer& out) {
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(o.ChildCount()), "child count");
  out.PutInt(o.x, "x");
  out.PutInt(o.y, "y");
  out.PutShort(static_cast<int16_t>(o.w), "w");
  out.PutShort(static_cast<int16_t>(o.h), "h");
  out.PutShort(static_cast<int16_t>(o.displayOption), "display option");
  PutFont(out, o.font.get(), "font");
  // The number of leading children that have no entry in the record. It is 0 here because the loop
  // below writes a slot for each child, null ones included.
  out.PutChar(0, "first");
  IOSpecWriteArrayHelper array("children");
  for (GraphObject* child : o.children) {
    if (ErrorCode()) return;
    array.Begin(SpecOf(out));
    IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
    WriteChildSlot(out, child);
  }
}

// Declared ahead because reading is recursive: ReadBaseFields calls this for each child, and the
// reader chosen here calls ReadBaseFields again for that child's own children.
GraphObject* ReadChild(int type, diskBuffer& in, GraphObject* parent);

// Fills the common part of an object that its caller has just constructed. The version tests
// decide both whether a field is present and how wide it is; in the binary form a wrong choice
// would shift all fields after it.
void ReadBaseFields(GraphObject& o, diskBuffer& in) {
  const int version = in.File()->Version();
  int n = 0;
  if (!in.Keyed()) n = in.GetShort("child count");
  o.x = version >= 800040 ? in.GetInt("x") : in.GetShort("x");
  o.y = version >= 800040 ? in.GetInt("y") : in.GetShort("y");
  o.w = in.GetShort("w");
  o.h = in.GetShort("h");
  o.displayOption = static_cast<std::uint16_t>(in.GetShort("display option"));
  o.font = GetFont(in, "font");
  // Leading slots that become null children without an entry being read. With first = 2 and a
  // total of 5, children 0 and 1 are null and three entries are taken from the buffer.
  const int first = version >= 800491 ? in.GetChar("first") : 0;
  if (ErrorCode()) return;
  // The object owns its children through raw pointers, so those it already has are deleted before
  // the list is refilled; otherwise the recorded children would be added behind them.
  for (GraphObject* c : o.children) delete c;
  o.children.clear();
  IOSpecArrayScope array(SpecOf(in), "children", n, true);
  const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
  for (int i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    if (i < first) {
      o.AddChild(nullptr);
      continue;
    }
    const ObjEntry e = in.NextEntry();
    GraphObject* child = nullptr;
    // Length is tested for binary entries alone, as a keyed entry is recognised by its type. An
    // empty entry, a failed Attach or a kind ReadChild does not know leaves child null, and the
    // null is still added so that later children keep their index.
    if (e.type != 0 && (e.length != 0 || in.Keyed())) {
      diskBuffer cb;
      if (cb.Attach(e, *in.File())) child = ReadChild(e.type, cb, &o);
    }
    o.AddChild(child);
  }
}

// ---- texts and lines ----

void WriteTextObject(GrTextObject& t, workIOFile& file, ObjEntry& entry) {
  diskBuffer out(file, kRecText, BaseRecordSize(t) + kReferenceBytes + 64);
  WriteBaseFields(t, out);
  const vstring text(t.text.c_str());
  ObjEntry te;
  out.PutString(te, &text, false, "text object");
  out.PutShort(static_cast<int16_t>(t.Lines().size()), "lines");
  // Written as a constant to hold its place; the reader takes the value and discards it. The same
  // goes for "virtual length" and "show box indicator" below.
  out.PutShort(0, "virtual length short");
  out.PutShort(static_cast<int16_t>(t.tabStop), "tab stop");
  // The justification code is spread over three flags, one for each of the codes 0, 1 and 2. A
  // centred text (2) writes 0, 0, 1, and ReadTextObject folds the flags back into the code.
  out.PutShort(t.justification == 0, "justified left");
  out.PutShort(t.justification == 1, "justified right");
  out.PutShort(t.justification == 2, "justified center");
  out.PutShort(static_cast<int16_t>(t.boxSize), "box size");
  // The position is stored twice: as five flags here and as the plain code further down. Files
  // from version 801022 on are read by the code, older ones by the flags, so both must be written
  // from the same positionCode.
  out.PutShort(t.positionCode == 3, "position top");
  out.PutShort(t.positionCode == 2, "position bottom");
  out.PutShort(t.positionCode == 0, "position left");
  out.PutShort(t.positionCode == 1, "position right");
  out.PutShort(t.positionCode == 4, "position user");
  out.PutInt(static_cast<int32_t>(t.fillColor), "fill color");
  out.PutInt(static_cast<int32_t>(t.frameColor), "frame color");
  out.PutInt(static_cast<int32_t>(t.textColor), "font color");
  out.PutInt(0, "virtual length");
  out.PutShort(t.initAsTitle, "init as title");
  out.PutShort(static_cast<int16_t>(t.positionCode), "position");
  out.PutShort(0, "show box indicator");
  // A vertical text is stored as an angle of 90 degrees. The reader accepts exactly 90 as vertical
  // and treats any other angle as horizontal.
  out.PutShort(t.vertical ? 90 : 0, "angle");
  file.WriteEntry(&entry, kRecText, &out, out.RecordSize(), nullptr, 0, 0, false);
}

GraphObject* ReadTextObject(diskBuffer& in, GraphObject* parent) {
  auto* t = new GrTextObject(parent);
  ReadBaseFields(*t, in);
  const int version = in.File()->Version();
  t->text = in.GetText("text object").str();
  // Read for its effect on the buffer position: in the binary form fields have no names, so a
  // value that is not needed must still be consumed before the next one.
  in.GetShort("lines");
  in.GetShort("virtual length short");
  t->tabStop = in.GetShort("tab stop");
  const int l = in.GetShort("justified left"), r = in.GetShort("justified right"), c = in.GetShort("justified center");
  t->justification = c ? 2 : r ? 1 : (l ? 0 : 0);
  t->boxSize = in.GetShort("box size");
  // The reads inside the braces run from left to right, as the language guarantees for a braced
  // list, so they follow the order in which the flags were written. Passing the same calls as
  // function arguments would lose that guarantee.
  const int flags[5] = {in.GetShort("position top"), in.GetShort("position bottom"), in.GetShort("position left"),
                        in.GetShort("position right"), in.GetShort("position user")};
  // Position codes in the order of the flags above: top 3, bottom 2, left 0, right 1, user 4. If
  // several flags are set the last one wins; if none is set, the code from the constructor stays.
  const int codes[5] = {3, 2, 0, 1, 4};
  for (int i = 0; i < 5; ++i)
    if (flags[i]) t->positionCode = codes[i];
  // Older files keep the white box with the black frame.
  t->fillColor = 0xFFFFFF;
  t->frameColor = 0;
  // From here on the fields were added version by version, in the order they are written. A record
  // older than a given test lacks that field, and the object keeps the value it has at this point.
  if (version >= 800481) {
    t->fillColor = static_cast<std::uint32_t>(in.GetInt("fill color"));
    t->frameColor = static_cast<std::uint32_t>(in.GetInt("frame color"));
    t->textColor = static_cast<std::uint32_t>(in.GetInt("font color"));
  }
  if (version >= 800488) in.GetInt("virtual length");
  if (version >= 800499) t->initAsTitle = in.GetShort("init as title") != 0;
  // The code found from the flags is passed along as the fallback value, so it must already be
  // settled when this line runs.
  if (version >= 801022) t->positionCode = in.GetShort("position", static_cast<int16_t>(t->positionCode));
  if (version >= 801025) in.GetShort("show box indicator");
  if (version >= 801039) t->vertical = in.GetShort("angle") == 90;
  return t;
}

void WriteShadeLine(ShadeLineObj& s, workIOFile& file, ObjEntry& entry) {
  diskBuffer out(file, kRecShadeLine, BaseRecordSize(s) + 64);
  WriteBaseFields(s, out);
  out.PutDouble(s.low, "low");
  out.PutDouble(s.high, "high");
  out.PutChar(static_cast<uint8_t>(s.isTime), "is time");
  out.PutChar(static_cast<uint8_t>(s.scale), "scale");
  out.PutChar(static_cast<uint8_t>(s.objectType), "object type");
  out.PutChar(static_cast<uint8_t>(s.pattern), "line pattern");
  // The width in points is reduced to a one-byte code, which ReadShadeLine turns back into points.
  // A byte has 256 values at most, so an arbitrary width need not come back exactly.
  out.PutChar(static_cast<uint8_t>(WidthCodeOfPoints(s.width)), "line width");
  // One colour member is stored in two fields. A line puts its colour in "line color" and a fixed
  // light grey here; a shade puts its colour here and 0 in "line color". The reader picks the
  // field by objectType, taking "line color" when it is 1.
  out.PutInt(static_cast<int32_t>(s.IsLine() ? 0xE0E0E0 : s.colour), "shade gray");
  out.PutInt(static_cast<int32_t>(s.IsLine() ? s.colour : 0), "line color");
  // The record has room for two dates, but the range is carried by low and high above. The dates
  // are written as NA, then read and ignored.
  out.PutDate(dNA, "low date");
  out.PutDate(dNA, "high date");
  out.PutChar(static_cast<uint8_t>(s.typeSpec), "obj type spec");
  file.WriteEntry(&entry, kRecShadeLine, &out, out.RecordSize(), nullptr, 0, 0, false);
}

GraphObject* ReadShadeLine(diskBuffer& in, GraphObject* parent) {
  auto* s = new ShadeLineObj(parent, kAxisBottom, 0, 0, true);
  ReadBaseFields(*s, in);
  s->low = in.GetDouble("low");
  s->high = in.GetDouble("high");
  s->isTime = in.GetChar("is time");
  s->scale = in.GetChar("scale");
  s->objectType = in.GetChar("object type");
  s->pattern = in.GetChar("line pattern");
  s->width = static_cast<float>(PointsOfWidthCode(in.GetChar("line width")));
  const std::uint32_t shade = static_cast<std::uint32_t>(in.GetInt("shade gray"));
  const std::uint32_t line = static_cast<std::uint32_t>(in.GetInt("line color"));
  in.GetDate("low date");
  in.GetDate("high date");
  const int spec = in.GetChar("obj type spec");
  // Values other than 0 and 1 are replaced by the object type, which must have been read before. A
  // stored 7 with object type 1, for example, gives a typeSpec of 1.
  s->typeSpec = spec == 0 || spec == 1 ? spec : s->objectType;
  s->colour = s->objectType == 1 ? line : shade;
  return s;
}

void WriteFill(FillObj& f, workIOFile& file, ObjEntry& entry) {
  diskBuffer out(file, FillObj::kRecordType, BaseRecordSize(f) + 12 + kReferenceBytes);
  WriteBaseFields(f, out);
  out.PutChar(static_cast<uint8_t>(f.isTime), "is time");
  out.PutChar(static_cast<uint8_t>(f.scale), "scale");
  out.PutChar(static_cast<uint8_t>(f.firstSeries), "first series");
  out.PutChar(static_cast<uint8_t>(f.secondSeries), "second series");
  out.PutInt(f.fillColour, "fill color");
  const vstring name(f.displayName.c_str());
  ObjEntry te;
  out.PutString(te, &name, false, "display name");
  file.WriteEntry(&entry, FillObj::kRecordType, &out, out.RecordSize(), nullptr, 0, 0, false);
}

GraphObject* ReadFill(diskBuffer& in, GraphObject* parent) {
  auto* f = new FillObj(parent, 0, 0);
  ReadBaseFields(*f, in);
  const int version = in.File()->Version();
  // Records before 800042 have no axis fields and get isTime 1 and scale 2. Before 800456 the
  // series, colour and name are absent too, and those members keep what the constructor gave them.
  f->isTime = version >= 800042 ? in.GetChar("is time") : 1;
  f->scale = version >= 800042 ? in.GetChar("scale") : 2;
  if (version >= 800456) {
    f->firstSeries = in.GetChar("first series");
    f->secondSeries = in.GetChar("second series");
    f->fillColour = in.GetInt("fill color", -1);
    f->displayName = in.GetText("display name").str();
  }
  return f;
}

// ---- observation labels ----

void WriteStringArray(const std::vector<std::string>& labels, workIOFile& file, ObjEntry& entry) {
  diskBuffer out(file, kRecStringArray, 4 + kReferenceBytes * static_cast<int64_t>(labels.size()) + 8);
  out.PutInt(static_cast<int32_t>(labels.size()), "count");
  IOSpecWriteArrayHelper array("labels");
  for (const auto& label : labels) {
    array.Begin(SpecOf(out));
    out.PutTextElement(vstring(label.c_str()));
  }
  file.WriteEntry(&entry, kRecStringArray, &out, out.RecordSize(), nullptr, 0, 0, false);
}

std::vector<std::string> ReadStringArray(diskBuffer& in) {
  std::vector<std::string> labels;
  // Unlike the child count, this count is written in both forms, so it is read unconditionally.
  // The loop below still goes by the array's own length in the keyed form and uses this number in
  // the binary one.
  const int n = in.GetInt("count");
  IOSpecArrayScope array(SpecOf(in), "labels", n, true);
  const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
  for (int i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    labels.push_back(in.GetText(nullptr).str());
  }
  return labels;
}

// ---- series ----

void WriteDoubleArray(const std::vector<double>& values, workIOFile& file, ObjEntry& entry) {
  // The six bytes are the element size (2) and the count (4). The values themselves are not put in
  // the buffer but handed to WriteEntry as the data block, so three values add 24 bytes behind the
  // header.
  diskBuffer out(file, kRecDoubleArray, 6);
  out.PutShort(8, "element size");
  out.PutInt(static_cast<int32_t>(values.size()), "count");
  file.WriteEntry(&entry, kRecDoubleArray, &out, out.RecordSize(), values.data(),
                  static_cast<int64_t>(values.size() * sizeof(double)), static_cast<int64_t>(values.size()), false,
                  FieldKind::Double);
}

// Reads the array stored with a record into memory the caller has already sized. The keyed form
// reads the field "data" and demands the full count; the binary form first checks that the block
// holds the requested bytes and otherwise sets an error and returns false.
bool ReadDataBlock(diskBuffer& in, void* destination, int64_t bytes, int64_t count, FieldKind kind) {
  const ObjEntry& e = in.Entry();
  if (in.Keyed()) return in.File()->Spec().ReadField(kind, destination, count, "data", nullptr) == count;
  if (static_cast<int64_t>(e.extraLength) < bytes) {
    SetError(kErrRecordReadPastEnd);
    return false;
  }
  // The block occupies the last extraLength bytes of the record. A series with 25 codes has a
  // 43-byte header and a 50-byte block, length 93 in all; at position 1000 its data starts at 1000
  // + 93 - 50 = 1043.
  return in.File()->ReadAt(e.position + e.length - e.extraLength, bytes, destination, "graph data");
}

// Chooses the reader by the entry's type. The returned object is new and unattached to the child
// list; ReadBaseFields adds it to the parent.
GraphObject* ReadChild(int type, diskBuffer& in, GraphObject* parent) {
  switch (type) {
    case kRecText: return ReadTextObject(in, parent);
    case kRecShadeLine: return ReadShadeLine(in, parent);
    case FillObj::kRecordType: return ReadFill(in, parent);
    case Graph::kRecordType: return ReadGraphFields(in, parent);
    default: return nullptr;  // kinds without records are rebuilt by layout
  }
}

}  // namespace

int WidthCodeOfPoints(double points) { return WidthCode(points); }
double PointsOfWidthCode(int code) { return WidthPoints(code); }

// A generated text returns with the entry untouched. WriteChildSlot still stores that entry, so
// the parent's child count stays true and the siblings keep their places.
void GrTextObject::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode() || generated) return;
  WriteTextObject(*this, file, entry);
}

void FillObj::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  WriteFill(*this, file, entry);
}

void ShadeLineObj::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  WriteShadeLine(*this, file, entry);
}

void GrSeries::WriteRecord(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  const bool hasRaw = keepsRaw && !rawData.empty();
  // The size follows from the fields: two ints (8), four doubles (32) and three chars (3) make 43,
  // and the reference to the raw data adds 26 for 69. A new field must be added here and in
  // ReadRecord.
  diskBuffer out(file, kRecordType, hasRaw ? 69 : 43);
  out.PutInt(obs, "obs");
  out.PutInt(rows, "rows");
  out.PutDouble(min, "min");
  out.PutDouble(max, "max");
  out.PutDouble(mean, "mean");
  out.PutDouble(stdDeviation, "std deviation");
  out.PutChar(static_cast<uint8_t>(isInt), "is int");
  out.PutChar(hasRaw, "has raw data");
  out.PutChar(hasRaw, "keep data on read");
  if (hasRaw) PutChild(out, "raw data", [&](workIOFile& f, ObjEntry& e) { WriteDoubleArray(rawData, f, e); });
  std::vector<std::uint16_t> codes16;
  // Codes are saved with 16 bits. When raw values are kept they are the source, otherwise the code
  // in memory is converted. The loop indexes rawData by code position, so the two arrays must run
  // in parallel.
  if (!codes.empty()) {
    codes16.resize(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
      codes16[i] = hasRaw ? Code16FromValue(rawData[i], min, max) : Code16FromCode(codes[i]);
  }
  file.WriteEntry(&entry, kRecordType, &out, out.RecordSize(), codes16.empty() ? nullptr : codes16.data(),
                  static_cast<int64_t>(2 * codes16.size()), static_cast<int64_t>(codes16.size()), false,
                  FieldKind::UInt16);
}

// Reads the header first, then the raw values if there are any, and finally obtains the codes
// either by encoding those raw values again or from the 16-bit data block. Versions before 800507
// have no integer flag and those before 801004 no raw data.
bool GrSeries::ReadRecord(diskBuffer& in, workIOFile& file) {
  codes.clear();
  rawData.clear();
  midPeriod = 1;
  isInt = 0;
  const int version = file.Version();
  obs = in.GetInt("obs");
  rows = in.GetInt("rows");
  min = in.GetDouble("min");
  max = in.GetDouble("max");
  mean = in.GetDouble("mean");
  stdDeviation = in.GetDouble("std deviation");
  if (version >= 800507) isInt = in.GetChar("is int");
  int hasRaw = 0, keep = 0;
  if (version >= 801004) {
    hasRaw = in.GetChar("has raw data");
    keep = in.GetChar("keep data on read");
  }
  // A series without rows is valid: it returns true with empty codes and no look at the data
  // block, unless a read has already failed.
  if (ErrorCode() || rows <= 0) return !ErrorCode();
  std::vector<double> raw;
  if (hasRaw) {
    graph_records::GetChild(in, "raw data", [&](diskBuffer& child, int type) {
      // Leaving the callback early, here or at the count check, leaves raw empty, and the codes
      // are then taken from the 16-bit block instead.
      if (type != kRecDoubleArray) return;
      child.GetShort("element size");
      const int n = child.GetInt("count");
      // The count must match the data block before anything is allocated for it.
      if (n <= 0 || (!child.Keyed() && static_cast<int64_t>(child.Entry().extraLength) < 8 * int64_t{n})) return;
      raw.resize(n);
      if (!ReadDataBlock(child, raw.data(), static_cast<int64_t>(n) * 8, n, FieldKind::Double)) raw.clear();
    });
  }
  // With no raw values the block has to supply two bytes a row, so 100 rows need 200 bytes.
  // Testing this before codes is resized keeps a wrong row count from causing a huge allocation.
  if (!in.Keyed() && raw.empty() && static_cast<int64_t>(in.Entry().extraLength) < 2 * int64_t{rows}) {
    // A damaged count: the data block cannot hold the codes.
    SetError(kErrRecordReadPastEnd);
    return false;
  }
  codes.resize(rows);
  // The step is not stored but derived from min and max. Both base and step must be set from the
  // same min that EncodeValue uses below, or codes and scale would disagree.
  base = min;
  step = CodeStep(min, max);
  // Raw values are used when there is exactly one for each row. An NA minimum means there is no
  // scale to encode against, and each code becomes the missing code.
  if (static_cast<int>(raw.size()) == rows) {
    for (int i = 0; i < rows; ++i) codes[i] = IsNA(min) ? kCodeMissing : EncodeValue(raw[i], min, step);
  } else {
    std::vector<std::uint16_t> codes16(rows);
    if (!ReadDataBlock(in, codes16.data(), 2 * static_cast<int64_t>(rows), rows, FieldKind::UInt16)) return false;
    for (int i = 0; i < rows; ++i) codes[i] = CodeFromCode16(codes16[i]);
  }
  // The raw values may have served just to rebuild the codes; they stay in memory if the record
  // asks for it and their number fits the rows.
  if (keep && static_cast<int>(raw.size()) == rows) {
    rawData = std::move(raw);
    keepsRaw = true;
  }
  return !ErrorCode();
}

void GraphLayer::WriteRecord(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  // The 132 bytes are 28 of numbers, with the column count, plus four references of 26: sample,
  // labels and the two empty ones. Three series add 78, giving 210 before the extra fields.
  diskBuffer out(file, RecordType(), 132 + kReferenceBytes * static_cast<int64_t>(series.size()) + ExtraRecordBytes());
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(series.size()), "columns");
  out.PutShort(static_cast<int16_t>(count), "count");
  out.PutInt(rows, "rows");
  out.PutShort(static_cast<int16_t>(level), "level");
  out.PutShort(static_cast<int16_t>(drawPriority), "draw priority");
  out.PutShort(static_cast<int16_t>(firstSeries), "first series");
  out.PutShort(0, "first element");
  out.PutShort(static_cast<int16_t>(lines), "lines");
  out.PutShort(static_cast<int16_t>(firstLine), "first line");
  out.PutShort(static_cast<int16_t>(fills), "fills");
  out.PutShort(static_cast<int16_t>(firstFill), "first fill");
  out.PutInt(option, "option");
  if (sample) PutChild(out, "graph sample", [&](workIOFile& f, ObjEntry& e) { WriteSampleRecord(*sample, f, e); });
  else PutChild(out, "graph sample", nullptr);
  {
    IOSpecWriteArrayHelper array("graph series");
    for (auto& s : series) {
      if (ErrorCode()) return;
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      ObjEntry e;
      s->WriteRecord(file, e);
      out.PutEntry(e, true);
    }
  }
  if (localObsLabels) {
    PutChild(out, "local obs labels", [&](workIOFile& f, ObjEntry& e) { WriteStringArray(*localObsLabels, f, e); });
  } else {
    PutChild(out, "local obs labels", nullptr);
  }
  // Two unused references, in the binary form alone. ReadRecord skips exactly two at this point,
  // and if the two sides differed the extra fields after them would be read 26 bytes off for each.
  if (!out.Keyed()) {
    ObjEntry empty;
    out.PutEntry(empty, false);
    out.PutEntry(empty, false);
  }
  WriteExtraFields(out);
  file.WriteEntry(&entry, RecordType(), &out, out.RecordSize(), nullptr, 0, 0, false);
}

bool GraphLayer::ReadRecord(diskBuffer& in, workIOFile& file) {
  const int version = file.Version();
  int n = 0;
  if (!in.Keyed()) n = in.GetShort("columns");
  count = in.GetShort("count");
  rows = in.GetInt("rows");
  level = in.GetShort("level");
  // Stored priorities above 10 are cut to 10, so 25 becomes 10; there is no lower limit.
  drawPriority = std::min<int>(in.GetShort("draw priority"), 10);
  firstSeries = in.GetShort("first series");
  in.GetShort("first element");
  lines = in.GetShort("lines");
  firstLine = in.GetShort("first line");
  fills = in.GetShort("fills");
  firstFill = in.GetShort("first fill");
  option = in.GetInt("option");
  graph_records::GetChild(in, "graph sample", [&](diskBuffer& child, int type) {
    if (type == kRecGraphSample) sample = ReadSampleRecord(child);
  });
  // The sample has to exist before the series loop, since each series keeps a plain pointer to it.
  // Without a readable one, a sample built from the row count takes its place.
  if (!sample) sample = std::make_unique<vsample>(rows);
  series.clear();
  {
    IOSpecArrayScope array(SpecOf(in), "graph series", n, true);
    const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
    for (int j = 0; j < total && !ErrorCode(); ++j) {
      IOSpecItemScope item(array);
      const ObjEntry e = in.NextEntry();
      auto s = std::make_unique<GrSeries>(graph, this, j);
      // An entry of another type, or one that cannot be attached, still yields an empty series.
      // Each series therefore keeps the index j it was written with.
      if (e.type == GrSeries::kRecordType) {
        diskBuffer sb;
        if (sb.Attach(e, file)) s->ReadRecord(sb, file);
      }
      s->layerSample = sample.get();
      series.push_back(std::move(s));
    }
  }
  columns = static_cast<int>(series.size());
  usedSeries = count;
  if (version >= 800503) {
    graph_records::GetChild(in, "local obs labels", [&](diskBuffer& child, int type) {
      if (type == kRecStringArray) localObsLabels = std::make_unique<std::vector<std::string>>(ReadStringArray(child));
    });
    if (!in.Keyed()) {
      in.NextEntry();
      in.NextEntry();
    }
  }
  ReadExtraFields(in);
  return !ErrorCode();
}

void Graph::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  WriteFields(file, entry);
}

void Graph::WriteFields(workIOFile& file, ObjEntry& entry) {
  diskBuffer out(file, kRecordType, BaseRecordSize(*this) + 200 + kReferenceBytes * LayerCount());
  WriteBaseFields(*this, out);
  {
    // The further attributes are unhooked while the top one is written, so WriteAttributesRecord
    // sees a single element, and are hooked back right after. No return may be placed between the
    // two moves, or the chain would be lost.
    std::unique_ptr<GrAttributes> chain = std::move(attributes_->nextAttr);
    PutChild(out, "top grattribute", [&](workIOFile& f, ObjEntry& e) { WriteAttributesRecord(*attributes_, f, e); });
    attributes_->nextAttr = std::move(chain);
  }
  // The graph itself stores no samples; each layer writes its own. The two empty references keep
  // the layout that ReadGraphFields steps through.
  PutChild(out, "graph sample", nullptr);
  PutChild(out, "calendar init sample", nullptr);
  out.PutChar(0, "delete sample");
  out.PutShort(static_cast<int16_t>(vir100), "vir100");
  out.PutShort(static_cast<int16_t>(axisSeries), "axis series");
  out.PutShort(static_cast<int16_t>(seriesCount), "series count");
  out.PutShort(static_cast<int16_t>(usedSeriesCount), "used series count");
  out.PutShort(static_cast<int16_t>(lineCount), "line count");
  out.PutShort(static_cast<int16_t>(fillCount), "fill count");
  out.PutShort(multCols, "mult cols");
  out.PutShort(multHSpace, "mult hspace");
  out.PutShort(multVSpace, "mult vspace");
  out.PutShort(multLogicalCols, "mult logical cols");
  out.PutFloat(extra1, "extra1");
  out.PutFloat(extra2, "extra2");
  if (!obsLabels.empty()) PutChild(out, "obs labels", [&](workIOFile& f, ObjEntry& e) { WriteStringArray(obsLabels, f, e); });
  else PutChild(out, "obs labels", nullptr);
  PutChild(out, "obs group labels", nullptr);
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(LayerCount()), "layer count");
  {
    IOSpecWriteArrayHelper array("layers");
    for (auto& layer : layers_) {
      if (ErrorCode()) return;
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      ObjEntry e;
      layer->WriteRecord(file, e);
      out.PutEntry(e, true);
    }
  }
  const vstring spec(liveSpec.c_str());
  ObjEntry se;
  out.PutString(se, &spec, false, "live spec");
  // The keyed record has no byte length; the entry only has to show that it exists.
  file.WriteEntry(&entry, kRecordType, &out, out.Keyed() ? 1 : out.RecordSize(), nullptr, 0, 0, false);
}

// Builds a graph of its own or, through ReadChild, one nested in another graph. The unique_ptr
// holds it until the end, so a return on error frees everything read so far and gives null.
Graph* ReadGraphFields(diskBuffer& in, GraphObject* parent) {
  auto graph = std::make_unique<Graph>(kTypeLine, parent, nullptr);
  ReadBaseFields(*graph, in);
  if (ErrorCode()) return nullptr;
  GetChild(in, "top grattribute", [&](diskBuffer& child, int type) {
    if (type == GrAttributes::kRecordType) {
      auto attributes = std::make_unique<GrAttributes>();
      ReadAttributesRecord(*attributes, child, *in.File());
      graph->SetAttributes(std::move(attributes));
    }
  });
  // An empty callback steps over the reference and ignores what it leads to; the fields behind it
  // would be misread without this call.
  GetChild(in, "graph sample", [](diskBuffer&, int) {});
  GetChild(in, "calendar init sample", [](diskBuffer&, int) {});
  in.GetChar("delete sample");
  graph->vir100 = in.GetShort("vir100", 72);
  graph->axisSeries = in.GetShort("axis series", -1);
  graph->seriesCount = in.GetShort("series count");
  graph->usedSeriesCount = in.GetShort("used series count");
  graph->lineCount = in.GetShort("line count");
  graph->fillCount = in.GetShort("fill count");
  graph->multCols = in.GetShort("mult cols", -1);
  graph->multHSpace = in.GetShort("mult hspace", -1);
  graph->multVSpace = in.GetShort("mult vspace", -1);
  graph->multLogicalCols = in.GetShort("mult logical cols", 1);
  graph->extra1 = in.GetFloat("extra1", 1e-37f);
  graph->extra2 = in.GetFloat("extra2", 1e-37f);
  GetChild(in, "obs labels", [&](diskBuffer& child, int type) {
    if (type == kRecStringArray) graph->obsLabels = ReadStringArray(child);
  });
  GetChild(in, "obs group labels", [](diskBuffer&, int) {});
  int n = 0;
  if (!in.Keyed()) n = in.GetShort("layer count");
  {
    IOSpecArrayScope array(SpecOf(in), "layers", n, true);
    const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
    // The recorded type words are set aside before any layer is inserted. They are written back
    // after each InsertLayer and once more after the loop, so the graph ends with the words from
    // the record.
    const auto words = graph->GetAttributes()->typeWords;
    for (int i = 0; i < total && !ErrorCode(); ++i) {
      IOSpecItemScope item(array);
      const ObjEntry e = in.NextEntry();
      std::unique_ptr<GraphLayer> layer = e.type == GraphLayer::kRecordType
                                              ? std::make_unique<GraphLayer>(graph.get(), 5)
                                              : MakeFunctionLayerForRecord(e.type, graph.get());
      // A layer of unknown type is skipped, but i goes on counting records. If record 1 is
      // skipped, record 2 still takes words[2], although it is the second layer to be inserted.
      if (!layer) continue;
      diskBuffer lb;
      if (!lb.Attach(e, *in.File())) break;
      layer->ReadRecord(lb, *in.File());
      // A record with fewer words than layers treats the surplus layers as lines.
      const std::uint64_t word = i < static_cast<int>(words.size()) ? words[i] : kTypeLine;
      GraphLayer* placed = graph->InsertLayer(std::move(layer), word, kAppendLayer);
      // BindToGraph below is to find the recorded words and a layer count that includes the layer
      // just placed, so both are set before it is called.
      graph->GetAttributes()->typeWords = words;
      graph->GetAttributes()->SetLayerCount(std::max<int>(graph->LayerCount(), 1));
      placed->BindToGraph(graph.get(), i);
    }
    graph->GetAttributes()->typeWords = words;
    if (graph->IsMultiple()) graph->GetAttributes()->SetLayerCount(1);
  }
  if (in.File()->Version() >= 800607) graph->liveSpec = in.GetText("live spec").str();
  if (ErrorCode()) return nullptr;
  // These steps need the whole tree, hence their place after the last layer and the final error
  // check. Then release passes ownership to the caller.
  graph->RecountLayers();
  graph->prepared = 0;
  refresh_element_colour_maps(*graph);
  return graph.release();
}

// Reads a graph that has no parent. The file argument is not needed because the buffer knows the
// file it is attached to.
Graph* ReadGraphRecord(diskBuffer& in, workIOFile& file) {
  (void)file;
  return ReadGraphFields(in, nullptr);
}

Graph* Graph::ReadRecord(diskBuffer& buffer, workIOFile& file, GraphObject* parent) {
  (void)file;
  return ReadGraphFields(buffer, parent);
}

// Sets up two ways to get a graph: a stored record of the graph type goes through ReadGraphRecord,
// while a request to create one yields an empty line graph without parent.
void register_graph_kind() {
  register_record_reader(Graph::kRecordType, [](diskBuffer& buffer, workIOFile& file, bool) -> object* {
    return ReadGraphRecord(buffer, file);
  });
  register_object_creator(kObjGraph, [](const ObjectCreateRequest&) -> nobject* {
    return new Graph(kTypeLine, nullptr, nullptr);
  });
}
