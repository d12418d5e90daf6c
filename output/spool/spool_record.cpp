/*
 * Saves a spool with its members as a workfile record and rebuilds it from one. A binary write
 * runs emit twice through Sink, first to count the bytes and then to fill a buffer of that size,
 * so both passes must visit the same fields. A keyed write runs emit_keyed once, straight into
 * nested objects and arrays. Read handles both forms with one series of field reads, which must
 * follow the writers' order because binary fields are found by position alone. Member scales are
 * divided by the zoom on the way out, so a record does not depend on the zoom at saving time.
 */
#include "output/spool/spool_record.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/obj_entry.h"
#include "core/objects/workio_file.h"
#include "output/spool/spool_object.h"

namespace {

// Puts the record's fields into a buffer, or counts their bytes when there is none.
class Sink {
public:
  // A null buffer selects counting: each call then only adds to size. The buffer is borrowed and
  // must outlive the sink.
  explicit Sink(diskBuffer* buffer) : buffer_(buffer) {}
  // def: the value a keyed reader assumes for a missing key (keyed writers leave it out).
  void Char(uint8_t v, const char* n, uint8_t def = 0) { buffer_ ? buffer_->PutChar(v, n, def) : void(size += 1); }
  // The value is cut to 16 bits, so 40000 would be stored as -25536.
  void Short(int v, const char* n) { buffer_ ? buffer_->PutShort(static_cast<int16_t>(v), n) : void(size += 2); }
  void Int(int32_t v, const char* n) { buffer_ ? buffer_->PutInt(v, n) : void(size += 4); }
  void Double(double v, const char* n) { buffer_ ? buffer_->PutDouble(v, n) : void(size += 8); }
  void Font(const FontRecord& f) { buffer_ ? write_font_fields(f, *buffer_) : void(size += kFontRecordBytes); }
  // The counted size is one entry header whatever the text's length, so an empty and a long label
  // weigh the same in the first pass.
  void Text(const std::string& text, const char* n) {
    if (!buffer_) {
      size += kEntryHeader64Bytes;
      return;
    }
    ObjEntry header;
    const vstring value(text);
    buffer_->PutString(header, &value, false, n);
  }
  void Object(object* o, const char* n) {
    if (!buffer_) {
      size += kEntryHeader64Bytes;
      return;
    }
    ObjEntry header;
    buffer_->PutObject(header, o, true, n);
  }
  int64_t size = 0;

private:
  diskBuffer* buffer_;
};

// A zoom of zero or less leaves the value as it is instead of dividing by it. At zoom 1.25 a shown
// scale of 1.5 is stored as 1.2.
double divided(double x, double zoom) { return zoom > 0 ? x / zoom : x; }

// Writes one member in the order read_member takes it back: object, three texts, two indents,
// three scales, open state. A field added here needs its twin there at the same place.
void emit_member(SpoolViewObject& spool, int index, Sink& sink) {
  nobject* m = spool.GetMember(index);
  // A member without a display record is written with the default values, so the run of fields has
  // the same length for every member.
  const WinInfo defaults;
  const WinInfo* r = spool.MemberRecord(index) ? spool.MemberRecord(index) : &defaults;
  const double zoom = spool.Zoom();
  sink.Object(m, "view");
  sink.Text(m->LabelText(true).str(), "label");
  sink.Text(m->AttributeText("Display").str(), "display name");
  sink.Text(m->GetName().str(), "name");
  sink.Short(r->horzIndent, "horz indent");
  sink.Short(r->vertIndent, "vert indent");
  sink.Double(divided(r->limitScale, zoom), "scale limit");
  sink.Double(divided(r->variableScale, zoom), "base no limit");
  sink.Double(divided(r->fixedScale, zoom), "base fixed width");
  // The last argument must equal the default read_member passes for this key: a keyed file omits
  // the field for an open member, and the reader then fills in 1.
  sink.Char(r->open ? 1 : 0, "open status", 1);
}

// The spool's layout fields that follow its name font, in both record forms.
void emit_layout_fields(SpoolViewObject& s, Sink& sink) {
  const double zoom = s.Zoom();
  // Just the low 16 flag bits are stored; a flag above them is lost on saving.
  sink.Short(static_cast<int>(s.Flags() & 0xFFFF), "style");
  sink.Short(s.TreeWidth(), "tree width");
  sink.Short(s.VertSpacing(), "vert spacing");
  sink.Short(s.TopMargin(), "vert indent");
  sink.Short(s.LeftMargin(), "horz indent");
  sink.Short(s.LastUntitled(), "last untitled");
  sink.Short(s.ScaleMode(5), "table scale mode");
  sink.Short(s.ScaleMode(4), "graph scale mode");
  sink.Double(divided(s.GraphWidthLimit(), zoom), "graph width limit");
  sink.Double(s.GraphFixedWidth(), "graph fixed width");
  sink.Double(divided(s.TableWidthLimit(), zoom), "table width limit");
}

// Member positions of the first list (the older member types) and of the later one.
void split_member_lists(SpoolViewObject& s, std::vector<int>& first, std::vector<int>& second) {
  // The qualified calls bypass any override in a derived class, so the indexes are positions in
  // this spool's own full member list.
  const int total = static_cast<int>(s.SpoolViewObject::Count());
  // Type codes 5, 5, 60, 5 give first = {0, 1, 3} and second = {2}. Both lists stay in ascending
  // order, which Read relies on when it puts the second list back.
  for (int i = 0; i < total; ++i)
    (s.SpoolViewObject::GetMember(i)->TypeCode() <= kSpoolSecondListType ? first : second).push_back(i);
}

void emit(SpoolViewObject& s, Sink& sink) {
  sink.Font(s.NameFont());
  emit_layout_fields(s, sink);
  std::vector<int> first, second;
  split_member_lists(s, first, second);
  sink.Int(static_cast<int32_t>(first.size()), "count");
  for (int i : first) emit_member(s, i, sink);
  sink.Int(static_cast<int32_t>(s.Titles().size()), "title count");
  for (const std::string& t : s.Titles()) sink.Text(t, nullptr);
  sink.Short(s.MaxTreeWidth(), "max init tree width");
  sink.Int(static_cast<int32_t>(second.size()), "post 13 obj count");
  for (int i : second) {
    // The index in the full list, not in the second list: it tells Read where to insert the member
    // among those already placed.
    sink.Int(i, "pos");
    emit_member(s, i, sink);
  }
}

// The keyed form: the font as a member of its own and the lists as arrays, whose lengths stand
// for the counts.
void emit_keyed(SpoolViewObject& s, diskBuffer& b) {
  IOSpecification& spec = b.File()->Spec();
  Sink sink(&b);
  const int64_t font = spec.BeginObject("name font");
  write_font_fields(s.NameFont(), b);
  spec.EndObject(font, 0);
  emit_layout_fields(s, sink);
  std::vector<int> first, second;
  split_member_lists(s, first, second);
  auto member_array = [&](const char* name, const std::vector<int>& members, bool withPosition) {
    // An empty list leaves no key in the file; each_item in Read takes a missing key as no items.
    if (members.empty()) return;
    const int64_t array = spec.BeginArray(name);
    for (int i : members) {
      const int64_t item = spec.BeginObject(nullptr);
      if (withPosition) sink.Int(i, "pos");
      emit_member(s, i, sink);
      spec.EndObject(item, 0);
      // Gives up with the array still open; Write then sees the error and adds no entry for the
      // record.
      if (ErrorCode()) return;
    }
    spec.EndArray(array);
  };
  member_array("obj list", first, false);
  if (!s.Titles().empty()) {
    const int64_t array = spec.BeginArray("titles");
    for (const std::string& t : s.Titles()) spec.WriteText(nullptr, t);
    spec.EndArray(array);
  }
  sink.Short(s.MaxTreeWidth(), "max init tree width");
  // WriteField gets this as the value to leave out. A list size cannot be -1, so a count of 0 is
  // written as well. The keyed branch of Read goes by the array instead of this number.
  const int32_t zero = -1;  // never left out
  const int32_t later = static_cast<int32_t>(second.size());
  spec.WriteField(FieldKind::Int32, &later, 1, "post 13 obj count", &zero);
  member_array("tb13 obj list", second, true);
}

// A null object means the member could not be read; the record is filled in even then.
struct ReadMember {
  std::unique_ptr<nobject> object;
  WinInfo record;
};

// One member record; no object when its nested record cannot be read.
ReadMember read_member(diskBuffer& b) {
  ReadMember out;
  std::unique_ptr<object> o(b.GetObject("view"));
  auto* member = dynamic_cast<nobject*>(o.get());
  // Covers both a failed read and an object that is no nobject; in the second case the first
  // pointer still owns it and deletes it on return.
  if (!member) {
    // Its fields are still read, so the next member starts at its own record.
    ClearErrorUnlessBreak();
    for (const char* n : {"label", "display name", "name"}) b.GetText(n);
  } else {
    // Ownership passes to the result. Without the release both pointers would delete the same
    // object.
    o.release();
    out.object.reset(member);
    const vstring label = b.GetText("label");
    // An empty text is not applied, so whatever label the object came with stays.
    if (!label.str().empty()) member->SetLabelText(label);
    const vstring display = b.GetText("display name");
    if (!display.str().empty()) member->SetDisplayName(display);
    member->SetName(b.GetText("name"), false);
  }
  out.record.horzIndent = b.GetShort("horz indent");
  out.record.vertIndent = b.GetShort("vert indent");
  out.record.limitScale = b.GetDouble("scale limit", 1.0);
  const double variable = b.GetDouble("base no limit", 1.0);
  const double fixed = b.GetDouble("base fixed width", 1.0);
  // A stored scale of zero or less is ignored and the record keeps its default.
  if (variable > 0) out.record.variableScale = variable;
  if (fixed > 0) out.record.fixedScale = fixed;
  out.record.open = b.GetChar("open status", 1) ? 1 : 0;
  return out;
}

}  // namespace

void SpoolViewObject::Write(workIOFile& file, ObjEntry& entry) { SpoolRecordIO::Write(*this, file, entry); }

// Stores just the number of children. The children themselves are members of the surrounding spool
// and are saved in its lists.
void SpoolFolder::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  diskBuffer buffer(file, kRecordSpoolFolder, 4);
  buffer.PutInt(childCount_, "child count");
  if (ErrorCode()) return;
  file.WriteEntry(&entry, kRecordSpoolFolder, &buffer, buffer.Keyed() ? 4 : buffer.RecordSize(), nullptr, 0, 0, false);
}

void SpoolRecordIO::Write(SpoolViewObject& spool, workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  if (!file.IsBinary()) {
    diskBuffer buffer(file, kRecordSpool, 0);
    emit_keyed(spool, buffer);
    // The keyed record has no byte length; the entry only has to show that it exists.
    if (!ErrorCode()) file.WriteEntry(&entry, kRecordSpool, &buffer, 1, nullptr, 0, 0, false);
    return;
  }
  Sink counter(nullptr);
  // This pass must come first, because the buffer is created with the size it finds. Nothing may
  // change the spool between the passes, or the count no longer fits.
  emit(spool, counter);
  diskBuffer buffer(file, kRecordSpool, counter.size);
  Sink writer(&buffer);
  emit(spool, writer);
  // Without this check a record cut short by an error would still get an entry in the file.
  if (ErrorCode()) return;
  file.WriteEntry(&entry, kRecordSpool, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

// Returns a new spool owned by the caller, or null if an error is pending at the end.
SpoolViewObject* SpoolRecordIO::Read(diskBuffer& b, workIOFile& file) {
  auto spool = std::make_unique<SpoolViewObject>();
  SpoolViewObject& s = *spool;
  const bool keyed = b.Keyed();
  IOSpecification& spec = b.File()->Spec();
  FontRecord font;
  if (!keyed) {
    read_font_fields(font, b);
  } else if (spec.HasMember("name font") && spec.EnterMember("name font", true)) {
    read_font_fields(font, b);
    spec.LeaveMember();
  }
  s.nameFont_ = font;
  const int version = file.Version();
  uint32_t style = static_cast<uint32_t>(static_cast<int32_t>(b.GetShort("style")));
  // The limit itself is included: a file of version 801078 gets the flag added, one of 801079
  // keeps its stored style.
  if (version <= kSpoolEditableFlagVersion) style |= spoolflag::kEditable;
  s.flags_ = style;
  s.treeWidth_ = b.GetShort("tree width");
  s.vertSpacing_ = b.GetShort("vert spacing");
  s.topMargin_ = b.GetShort("vert indent");
  s.leftMargin_ = b.GetShort("horz indent");
  s.lastUntitled_ = b.GetShort("last untitled");
  s.SetScaleMode(5, b.GetShort("table scale mode"));
  s.SetScaleMode(4, b.GetShort("graph scale mode"));
  s.graphLimit_ = b.GetDouble("graph width limit");
  s.graphFixedWidth_ = b.GetDouble("graph fixed width");
  s.tableLimit_ = b.GetDouble("table width limit");
  // Members go straight into the lists: they were unique and valid when written.
  auto place = [&s](ReadMember& m, int at) {
    // The record lives on the heap, so the pointer given to a child spool below stays valid when
    // the list grows or shifts.
    auto record = std::make_unique<WinInfo>(m.record);
    record->owner = &s;
    if (auto* child = dynamic_cast<SpoolViewObject*>(m.object.get())) {
      child->parent_ = &s;
      // A child spool shares the record its parent keeps for it. The pointer is changed before the
      // child's own record is freed, so that it cannot be left pointing at freed memory.
      if (!child->IsFolder()) child->ownRecord_ = record.get();
      if (!child->IsFolder()) child->ownedRecord_.reset();
    }
    // Object and record go in at the same index, since the two lists are matched by position.
    s.members_.insert(s.members_.begin() + at, std::move(m.object));
    s.records_.insert(s.records_.begin() + at, std::move(record));
  };
  // Calls read once per item of a keyed array; a missing array has none.
  auto each_item = [&](const char* name, const std::function<void()>& read) {
    if (ErrorCode() || !spec.HasMember(name) || !spec.EnterMember(name, true)) return;
    while (!ErrorCode() && spec.EnterNextItem()) {
      read();
      // Leaves the item; the call after the loop leaves the array. Every entry needs its own
      // leave, or later fields would be looked up at the wrong level.
      spec.LeaveMember();
    }
    spec.LeaveMember();
  };
  if (keyed) {
    each_item("obj list", [&] {
      ReadMember m = read_member(b);
      if (m.object) place(m, static_cast<int>(s.members_.size()));
    });
  } else {
    const int count = b.GetInt("count");
    for (int i = 0; i < count && !ErrorCode(); ++i) {
      ReadMember m = read_member(b);
      if (m.object) place(m, static_cast<int>(s.members_.size()));
    }
  }
  if (keyed && !spec.HasMember("title count")) {
    each_item("titles", [&] {
      std::string line;
      spec.ReadText(nullptr, line);
      s.titles_.push_back(line);
    });
  } else if (version >= 801027) {
    // Older binary files have no titles here, and reading a count from them would swallow the
    // bytes of the next field.
    const int titles = b.GetInt("title count");
    for (int i = 0; i < titles && !ErrorCode(); ++i) s.titles_.push_back(b.GetText(nullptr).str());
  }
  s.maxTreeWidth_ = version >= 801068 ? b.GetShort("max init tree width") : s.treeWidth_;
  // Counts later members that could not be read, to shift those after them: if position 2 fails,
  // the member stored with position 3 goes in at 2.
  int missing = 0;
  auto read_later = [&] {
    const int pos = b.GetInt("pos");
    ReadMember m = read_member(b);
    if (!m.object) {
      ++missing;
      return;
    }
    // Positions ascend, so everything that belongs before this member is already there: with
    // positions 0, 1 and 3 loaded, position 2 goes in ahead of the last. The clamp keeps a wrong
    // position within the list, so 99 among three members means the end.
    const int at = std::clamp(pos - missing, 0, static_cast<int>(s.members_.size()));
    place(m, at);
  };
  if (keyed) {
    each_item("tb13 obj list", read_later);
  } else if (version >= 801070) {
    const int later = b.GetInt("post 13 obj count");
    for (int i = 0; i < later && !ErrorCode(); ++i) read_later();
  }
  // The half-built spool and its members are freed here by the unique_ptr.
  if (ErrorCode()) return nullptr;
  return spool.release();
}

void register_spool_record_readers() {
  register_record_reader(kRecordSpool, [](diskBuffer& buffer, workIOFile& file, bool) -> object* {
    return SpoolRecordIO::Read(buffer, file);
  });
  register_record_reader(kRecordSpoolFolder, [](diskBuffer& buffer, workIOFile&, bool) -> object* {
    // The folder starts without a parent; place sets it when the folder joins its spool.
    auto* folder = new SpoolFolder(nullptr);
    folder->SetChildCount(buffer.GetInt("child count"));
    return folder;
  });
}
