/*
 * Rebuilds objects from workfile records and writes them back. ReadObject fetches a table entry,
 * lets TransferObject choose a registered reader by record type, then adds name, labels, extra
 * children and times; WriteObject runs the other way and ends with the table entry. The pending
 * error is the shared signal: steps stop once it is set, and an object being read is deleted.
 * Binary files link records by position, while the keyed form nests them as named members.
 */
#include "core/objects/object_transfer.h"

#include <map>
#include <set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/record_types.h"
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"

namespace {

// The constructor supplies the readers this layer can build itself. Later registrations for the
// same record type replace them.
struct ReaderTable {
  std::map<int, RecordReader> readers;
  std::map<int, std::function<void(diskBuffer&, workIOFile&)>> consumers;
  ReaderTable() {
    readers[kRecVstring] = [](diskBuffer& b, workIOFile&, bool) -> object* { return new vstring_tb(b); };
    readers[kRecCommand] = [](diskBuffer& b, workIOFile&, bool) -> object* { return new command_tb(b); };
    // A dependency-graph view record yields no object; the model layer replaces this to build it.
    consumers[kRecDirectedGraph] = [](diskBuffer&, workIOFile&) {};
  }
};

ReaderTable& reader_table() {
  static ReaderTable table;
  return table;
}

bool error_pending() { return ErrorCode() != 0; }

}  // namespace

void register_record_reader(int recordType, RecordReader reader) { reader_table().readers[recordType] = std::move(reader); }

void register_record_consumer(int recordType, std::function<void(diskBuffer&, workIOFile&)> consumer) {
  reader_table().consumers[recordType] = std::move(consumer);
}

// ---- building objects ----

object* workIOFile::TransferObject(const ObjEntry& entry, object* parent, bool embedded) {
  if (error_pending() || entry.type == 0) return nullptr;
  diskBuffer buffer;
  if (!buffer.Attach(entry, *this, -1)) return nullptr;
  ReaderTable& table = reader_table();
  object* obj = nullptr;
  // Consumers are searched first, so a type registered in both maps never reaches its reader. The
  // null result here carries no error of its own, unlike the unknown type below.
  if (auto c = table.consumers.find(entry.type); c != table.consumers.end()) {
    c->second(buffer, *this);
    return nullptr;
  }
  auto r = table.readers.find(entry.type);
  if (r == table.readers.end()) {
    SetError(kErrPartialLoad);
    return nullptr;
  }
  obj = r->second(buffer, *this, embedded);
  // A reader may set an error and still return an object, so the result is deleted here; deleting
  // null is harmless.
  if (error_pending()) {
    delete obj;
    return nullptr;
  }
  // Children attach to the parent when one is given, otherwise to the new object. The test against
  // parent on failure keeps an object owned by the caller from being deleted here.
  if (entry.child != 0 && Version() > 800040 && entry.type != 42 && entry.type != 49) {
    object* target = parent ? parent : obj;
    if (target) read_child_objects(target, *this, entry.child, !IsBinary());
    if (error_pending() && obj != parent) {
      delete obj;
      return nullptr;
    }
  }
  return obj;
}

object* workIOFile::ReadObject(int32_t index, bool embedded) {
  if (error_pending()) return nullptr;
  const NobEntry entry = GetEntry(index);
  if (error_pending()) return nullptr;
  // In the keyed form, an entry with neither type nor name is empty and gives null without an
  // error.
  if (!IsBinary() && entry.type == 0 && entry.LongName().empty()) return nullptr;
  set_error_context_object(vstring(entry.LongName()));
  object* obj = TransferObject(entry, nullptr, embedded);
  if (auto* nob = dynamic_cast<nobject*>(obj)) {
    // FinishLoad may hand back a different object or null. Everything after this works on its
    // result, and the earlier pointer is not used again.
    nobject* finished = nob->FinishLoad();
    if (finished != nob) {
      obj = finished;
      nob = finished;
    }
    if (nob && !error_pending()) {
      read_object_labels(entry, *this, *nob);
      if (Version() > 800040 && entry.extraRef) read_child_objects(nob, *this, entry.extraRef, !IsBinary());
      // Last, so that nothing read after it stamps the object with the time of reading.
      apply_entry_times(entry, *nob);
    }
  }
  if (error_pending()) {
    delete obj;
    return nullptr;
  }
  return obj;
}

// Follows a binary chain from header to header until the child reference is zero. The keyed form
// has no chain: keyedTurn allows one pass at most, and the reference then carries the record type
// instead of a position.
void read_child_objects(object* obj, workIOFile& file, uint64_t reference, bool keyedStart) {
  std::set<uint64_t> visited;
  bool keyedTurn = keyedStart;
  while (!error_pending() && (file.IsBinary() ? reference != 0 : keyedTurn)) {
    keyedTurn = false;
    ObjEntry header;
    if (file.IsBinary()) {
      // A chain that returns to a header it has read is a damaged file, not a loop to follow.
      if (!visited.insert(reference).second) {
        SetErrorText(kErrBadWorkfile, "", file.Spec().Path());
        return;
      }
      if (!file.ReadEntryHeaderAt(reference, header)) return;
    } else {
      header.type = static_cast<int16_t>(reference);
      header.position = 1;
    }
    auto* nob = dynamic_cast<nobject*>(obj);
    if ((header.type == kRecGraphAttributes4 || header.type == kRecGraphAttributes6) && file.Version() >= 800600) {
      const bool keyed = !file.IsBinary();
      if (!keyed || file.Spec().EnterMember("_child", true)) {
        // Passing obj as the parent makes deeper child records attach to the named object instead
        // of to the attributes. The attributes go to nob if there is one and are deleted
        // otherwise.
        object* attributes = file.TransferObject(header, obj, false);
        if (keyed) file.Spec().LeaveMember();
        if (nob && attributes)
          nob->SetGraphAttributes(attributes);
        else
          delete attributes;
      }
    } else if (header.type == kRecExtended) {
      if (nob) nob->ReadAttributes(file, header);
    }
    if (ErrorCode() == kErrPartialLoad) ClearError();  // an unknown child is skipped
    reference = file.IsBinary() ? header.child : 0;
  }
}

// ---- labels ----

bool read_object_description(const NobEntry& entry, workIOFile& file, vstring& text) {
  text = "";
  if (error_pending()) return false;
  if (file.IsSingleObject()) {
    const WorkfileHeader& h = file.Header();
    if (h.descriptionLength == 0xFFFFFFFFu || h.descriptionPosition == 0) return false;
    // The header holds the length without its final byte, so 5 means that 6 bytes are read and 5
    // kept. Widening to 64 bits before adding one avoids overflow, and the span is checked before
    // memory is set aside for it.
    const int64_t n = static_cast<int64_t>(h.descriptionLength) + 1;
    if (!file.CheckSpan(h.descriptionPosition, static_cast<uint64_t>(n))) return false;
    std::string chars(static_cast<size_t>(n), '\0');
    if (!file.ReadAt(h.descriptionPosition, n, chars.data(), nullptr)) return false;
    chars.resize(h.descriptionLength);
    text = vstring(std::string(chars.c_str()));
    return !text.isNull();
  }
  if (entry.descriptionRef == 0) return false;
  // The writer always stores the text record's header in a 26-byte record.
  if (!file.CheckSpan(entry.descriptionRef, kEntryHeader64Bytes)) return false;
  ObjEntry header;
  if (!file.ReadEntryHeaderAt(entry.descriptionRef, header)) return false;
  // The unique_ptr frees the record whether or not it turns out to be a text record.
  std::unique_ptr<object> record(file.TransferObject(header, nullptr, false));
  if (auto* t = dynamic_cast<vstring_tb*>(record.get())) {
    text = t->Text();
    return !text.isNull();
  }
  return false;
}

void read_object_labels(const NobEntry& entry, workIOFile& file, nobject& obj) {
  if (error_pending()) return;
  ObjectEnvironment& env = object_environment();
  // 1. The name, with the fallbacks for names that have since become reserved.
  const vstring name = text_trim(vstring(entry.LongName()));
  ObjectHolder* page = file.LoadTarget();
  // With a load page the rename goes through that page; without one only the object's own name is
  // set.
  auto rename = [&](const vstring& n) { return page ? obj.RenameIn(page, n, true, true) : obj.SetName(n, true); };
  // Only an illegal name starts the fallbacks. A refused ABC is tried as ABCX, then as a free VAR
  // name from the page, or VAR01 without a page. Each failed attempt clears its error so the next
  // can run, and the last error quotes the stored name.
  if (!name.isNull() && !rename(name) && ErrorCode() == kErrIllegalName) {
    ClearError();
    vstring fresh = name + "X";
    if (!rename(fresh)) {
      ClearError();
      fresh = page ? page->NextFreeName("VAR") : vstring("VAR01");
      if (!rename(fresh)) {
        ClearError();
        SetErrorText(kErrIllegalName, name, "");
        return;
      }
    }
    env.StatusMessage(name + " is reserved - renamed to " + fresh);
  }
  if (error_pending()) return;
  // 2. Header bytes, with the view numbering of older files.
  const int32_t version = file.Version();
  // The last two version ranges do not overlap, so at most one of them applies. Version 800470
  // with base type 3, view 7 and view5 1 gives 1; version 800467 with compatView 2 keeps view.
  int view = entry.view;
  if (view == 52 && version < 800600) view = 0;
  if (version >= 800468 && version <= 800484 && entry.view5 < 2 &&
      (entry.baseType == 3 || entry.baseType == 9 || entry.baseType == 10 || entry.baseType == 12))
    view = entry.view5;
  if (version <= 800467 && entry.compatView <= 1) view = entry.compatView;
  if (NobHeader* h = obj.header()) {
    h->conversion = static_cast<uint16_t>(file.Spec().RecordTypeCode(entry.conversion));
    h->userVisible = entry.userVisible;
    h->lastView = static_cast<uint8_t>(view);
    std::memcpy(h->flagBytes, entry.extra, 4);
    h->protection = entry.protection;
  }
  // 3. Labels.
  if (file.IsBinary()) {
    vstring text;
    if (read_object_description(entry, file, text)) obj.ParseLabelText(text);
  } else {
    IOSpecification& spec = file.Spec();
    if (spec.HasMember("_labels") && spec.EnterMember("_labels", true)) {
      std::vector<std::string> members;
      spec.MemberNames(members);
      // The label is created only when there is something to put in it, and cleared first so that
      // stored values replace old ones instead of adding to them.
      if (!members.empty()) {
        nobLabel* l = obj.GetLabel(true);
        l->Clear();
        for (const std::string& m : members) {
          std::string value;
          if (m == "remarks" || m == "history") {
            TextLines& lines = m == "remarks" ? l->remarks : l->history;
            if (spec.EnterMember(m.c_str(), true)) {
              const int64_t n = spec.ElementCount();
              // The loop stops early if an item cannot be entered. Each item that was entered is
              // left again, so the following member is read from the right level.
              for (int64_t i = 0; i < n && spec.EnterNextItem(); ++i) {
                spec.ReadText(nullptr, value);
                lines.push_back(vstring(value));
                spec.LeaveMember();
              }
              spec.LeaveMember();
            }
            continue;
          }
          spec.ReadText(m.c_str(), value);
          // A member without a field of its own becomes an attribute line: key units with value kg
          // is kept as [units]kg. fill_table_entry splits such lines into name and value again.
          if (m == "display name")
            l->displayName = vstring(value);
          else if (m == "description")
            l->description = vstring(value);
          else if (m == "link")
            l->linkId = vstring(value);
          else
            l->attributes.push_back(vstring("[" + m + "]" + value));
        }
      }
      spec.LeaveMember();
    }
  }
}

void apply_entry_times(const NobEntry& entry, nobject& obj) {
  if (error_pending()) return;
  const int64_t fileTime = from_file_seconds(entry.updateTime);
  obj.SetFileTime(fileTime);
  // With a file time of 1000, an object stamped 900 keeps 900 and one stamped 1200 drops to 1000.
  obj.SetUpdateTime(std::min(fileTime, obj.UpdateSeconds()));
}

// ---- writing ----

uint64_t write_description_record(NobEntry& entry, workIOFile& file, const vstring* text) {
  // The file starts with no description, so an early return for missing text or an error leaves
  // that state behind.
  file.SetDescription(0, -1);
  if (!text || error_pending()) return 0;
  diskBuffer buffer(file, kRecVstring, kEntryHeader64Bytes);
  ObjEntry textHeader;
  buffer.PutString(textHeader, text, false, "comment");
  if (error_pending()) return 0;
  // One is taken off the length here, and read_object_description adds it back. A single-object
  // file finds the text through this header information, so it needs no separate record.
  file.SetDescription(textHeader.position, static_cast<int64_t>(textHeader.length) - 1);
  if (file.IsSingleObject()) return textHeader.position;
  ObjEntry record;
  file.WriteEntry(&record, kRecVstring, &buffer, kEntryHeader64Bytes, nullptr, 0, 0, false);
  return error_pending() ? 0 : record.position;
}

void fill_table_entry(NobEntry& entry, workIOFile& file, nobject& obj) {
  entry.SetName(obj.GetName().optr());
  if (const NobHeader* h = obj.header()) {
    entry.updateTime = to_file_seconds(h->stamp.seconds);
    entry.conversion = h->conversion;
    entry.userVisible = h->userVisible;
    std::memcpy(entry.extra, h->flagBytes, 4);
    entry.protection = h->protection;
  }
  entry.baseType = static_cast<int16_t>(obj.TypeCode());
  const int view = obj.CurrentView();
  entry.view = static_cast<uint8_t>(view);
  // compatView can hold only 0 or 1, so view 7 is stored as view 7 and compatView 0. Files up to
  // version 800467 are read through this field.
  entry.compatView = static_cast<uint8_t>(view == 0 || view == 1 ? view : 0);
  entry.displayAttributes = kDefaultDisplayAttributes;
  entry.descriptionRef = 0;
  const nobLabel* label = obj.header() ? obj.header()->label : nullptr;
  if (file.IsBinary()) {
    const vstring text = obj.LabelText(true);
    // The call is made even without a label or text, because the null pointer still resets the
    // file's description.
    entry.descriptionRef = write_description_record(entry, file, label && !text.isNull() ? &text : nullptr);
    return;
  }
  if (!label || label->IsEmpty()) return;
  // The keyed form sets only this mark; read_object_labels finds the labels through the _labels
  // member and does not look at the value.
  entry.descriptionRef = 1;
  IOSpecification& spec = file.Spec();
  const int64_t member = spec.BeginObject("_labels");
  if (!label->displayName.isNull()) spec.WriteText("display name", label->displayName.str());
  if (!label->description.isNull()) spec.WriteText("description", label->description.str());
  for (const vstring& line : label->attributes)
    spec.WriteText(attribute_line_name(line).optr(), attribute_line_value(line).str());
  for (const auto* list : {&label->remarks, &label->history}) {
    if (list->empty()) continue;
    const int64_t array = spec.BeginArray(list == &label->remarks ? "remarks" : "history");
    for (const vstring& line : *list) spec.WriteText(nullptr, line.str());
    spec.EndArray(array);
  }
  if (!label->linkId.isNull()) spec.WriteText("link", label->linkId.str());
  spec.EndObject(member, 0);
}

int64_t nobject::WriteChildren(workIOFile& file) {
  object* attributes = GraphAttributes();
  if (!attributes || error_pending()) return 0;
  const bool keyed = !file.IsBinary();
  const int64_t member = keyed ? file.Spec().BeginObject("_child") : 0;
  ObjEntry header;
  attributes->Write(file, header);
  // A zero child ends the chain that read_child_objects follows, so the graph attributes are the
  // last record in it.
  header.child = 0;
  const uint64_t result = error_pending() ? 0 : file.AppendEntryHeader(header, keyed);
  // The member is closed even after an error, which keeps BeginObject and EndObject paired.
  if (keyed) file.Spec().EndObject(member, 0);
  return static_cast<int64_t>(result);
}

int32_t nobject::WriteObject(workIOFile& file) {
  if (error_pending()) return 0;
  set_error_context_object(GetDisplayName());
  IOSpecification& spec = file.Spec();
  const bool keyed = !file.IsBinary();
  const int64_t element = keyed ? spec.BeginObject(nullptr) : 0;
  if (keyed) spec.WriteText("_name", GetName().str());
  NobEntry entry;
  Write(file, entry);
  int32_t index = 0;
  // A zero length means there is no data record, so no table entry is made and the result is 0.
  // The entry is added last because it needs the references returned by the child and extra
  // records.
  if (!error_pending() && entry.length != 0) {
    entry.child = static_cast<uint64_t>(WriteChildren(file));
    if (!error_pending()) entry.extraRef = WriteExtra(file);
    if (!error_pending()) fill_table_entry(entry, file, *this);
    if (!error_pending()) index = file.AddTableEntry(entry);
  }
  if (keyed) spec.EndObject(element, 0);
  return error_pending() ? 0 : index;
}

// Finds the size by a complete write to the size-pass file, including the table. The result is -1
// for an object that is not an nobject, or when an error is pending before or after the write.
int64_t measure_object_size(object& obj) {
  auto* nob = dynamic_cast<nobject*>(&obj);
  if (!nob || error_pending()) return -1;
  workIOFile file(vstring(kSizePassName), workIOFile::kCreate, 1, kSizePassName, 0, &obj, true, nullptr, true, 0);
  nob->WriteObject(file);
  file.WriteTable();
  if (error_pending()) return -1;
  return file.Spec().Size();
}

// Five shorts, eight single bytes and the 32-byte face name make 10 + 8 + 32 = 50, the value of
// kFontRecordBytes. The order must match read_font_fields.
void write_font_fields(const FontRecord& f, diskBuffer& b) {
  b.PutShort(f.height, "height");
  b.PutShort(f.width, "width");
  b.PutShort(f.escapement, "escapement");
  b.PutShort(f.orientation, "orientation");
  b.PutShort(f.weight, "weight");
  b.PutChar(f.italic, "italic");
  b.PutChar(f.underline, "underline");
  b.PutChar(f.strikeout, "strikeout");
  b.PutChar(f.charset, "charset");
  b.PutChar(f.outPrecision, "outprecision");
  b.PutChar(f.clipPrecision, "clipprecision");
  b.PutChar(f.quality, "quality");
  b.PutChar(f.pitchAndFamily, "pitchandfamily");
  b.PutChars(f.faceName, sizeof f.faceName, "facename", "");
}

void read_font_fields(FontRecord& f, diskBuffer& b) {
  f.height = b.GetShort("height");
  f.width = b.GetShort("width");
  f.escapement = b.GetShort("escapement");
  f.orientation = b.GetShort("orientation");
  f.weight = b.GetShort("weight");
  f.italic = b.GetChar("italic");
  f.underline = b.GetChar("underline");
  f.strikeout = b.GetChar("strikeout");
  f.charset = b.GetChar("charset");
  f.outPrecision = b.GetChar("outprecision");
  f.clipPrecision = b.GetChar("clipprecision");
  f.quality = b.GetChar("quality");
  f.pitchAndFamily = b.GetChar("pitchandfamily");
  b.GetChars(f.faceName, sizeof f.faceName, "facename", "");
  // A face name that fills all 32 bytes loses its last one, so later string use finds an end.
  f.faceName[sizeof f.faceName - 1] = '\0';
}
