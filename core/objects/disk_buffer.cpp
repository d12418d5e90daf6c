/*
 * Moves the typed fields of one record between memory and a work file, in two forms. With a binary
 * file the fields sit back to back in a fixed block, and the cursor shared by the get and put
 * calls decides where the next one lies, so writer and reader must use the same order and widths.
 * With a keyed file the block stays empty and fields go by name to the file's IOSpecification. A
 * record is either sized by the constructor, filled and handed on through WriteElement, or bound
 * by Attach and then read. Child objects are written before their headers are stored in the
 * parent.
 */
#include "core/objects/disk_buffer.h"

#include <time.h>

#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_helpers.h"
#include "core/objects/record_types.h"
#include "core/objects/update_stamp.h"
#include "core/objects/vstring_tb.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {
// The pending error is program-wide state. Once it is set, the get and put calls below do nothing
// or return an empty or default value, so a caller can move a run of fields and check once at the
// end.
bool error_pending() { return ErrorCode() != 0; }

std::string keyed_type_name(int code) {
  return lower_ascii(record_type_name(code));
}
}  // namespace

// file_ is set before the body runs because Keyed() reads it. recordSize_ is raised only after
// SetBlock succeeds, so a failed allocation leaves size 0 and PutBytes refuses the first byte
// instead of writing to a missing block.
diskBuffer::diskBuffer(workIOFile& file, int recordType, int64_t recordSize) : file_(&file) {
  entry_.type = static_cast<int16_t>(recordType);
  if (recordSize < 0) recordSize = 0;
  if (!Keyed() && recordSize > 0 && SetBlock(static_cast<uint64_t>(recordSize), 0)) recordSize_ = recordSize;
}

// Drops the old block, cursor and size before any check, so an early failure leaves an empty
// record rather than the previous one. A header of type 0 stands for no record and succeeds with
// nothing to read.
bool diskBuffer::Attach(const ObjEntry& header, workIOFile& file, int64_t size) {
  file_ = &file;
  entry_ = header;
  cursor_ = 0;
  recordSize_ = 0;
  free_buffer(*this);
  if (header.type == 0) return true;
  if (size < 0) {
    // Comparing before subtracting keeps the size from going negative: length 120 with extraLength
    // 20 gives 100 bytes, while 20 with 120 is reported as a bad work file.
    if (header.extraLength > header.length) {
      SetErrorText(kErrBadWorkfile, "", file.Spec().Path());
      return false;
    }
    size = static_cast<int64_t>(header.length) - header.extraLength;
  }
  if (size > kMaxRecordBytes) {
    SetError(kErrRecordTooLarge);
    return false;
  }
  // Keyed fields are fetched by name later, so no block is loaded and recordSize_ stays 0.
  if (size <= 0 || Keyed()) return !error_pending();
  // The record must lie inside the file before a block is allocated for it.
  if (!file.CheckSpan(header.position, static_cast<uint64_t>(size))) return false;
  if (!SetBlock(static_cast<uint64_t>(size), 0)) return false;
  recordSize_ = size;
  return file.ReadAt(header.position, size, Data(), nullptr);
}

// The whole span is checked before anything is copied. With recordSize_ 10 and cursor_ 8, asking
// for 3 bytes would end at 11, so the call fails and leaves both the destination and the cursor
// unchanged.
bool diskBuffer::GetBytes(void* destination, int64_t n) {
  if (error_pending()) return false;
  if (n < 0 || cursor_ + n > recordSize_) {
    SetError(kErrRecordReadPastEnd);
    return false;
  }
  if (n) std::memcpy(destination, Bytes() + cursor_, static_cast<size_t>(n));
  cursor_ += n;
  return true;
}

bool diskBuffer::SkipBytes(int64_t n) {
  if (error_pending()) return false;
  if (n < 0 || cursor_ + n > recordSize_) {
    SetError(kErrRecordReadPastEnd);
    return false;
  }
  cursor_ += n;
  return true;
}

// The block does not grow, so the size given at construction must cover the fields that will be
// put.
bool diskBuffer::PutBytes(const void* source, int64_t n) {
  if (error_pending()) return false;
  if (n < 0 || cursor_ + n > recordSize_) {
    // The numbers are the end that was wanted, the record size and the length of this piece: 3
    // bytes at cursor 8 of a 10-byte record give "(11-10-3)".
    std::string detail = "- (" + std::to_string(cursor_ + n) + "-" + std::to_string(recordSize_) + "-" +
                         std::to_string(n) + ")\nobType: " + std::to_string(entry_.type);
    const std::string& page = error_context_page().str();
    const std::string& obj = error_context_object().str();
    if (!page.empty() || !obj.empty())
      detail += "\nobject: " + page + (page.empty() || obj.empty() ? "" : ".") + obj;
    detail += "\n\nPlease report this error message to Velmora";
    SetErrorText(kErrRecordWritePastEnd, "", vstring(detail));
    return false;
  }
  if (n) std::memcpy(static_cast<uint8_t*>(Data()) + cursor_, source, static_cast<size_t>(n));
  cursor_ += n;
  return true;
}

// In the binary form the type T sets the width, not the field kind: PutShort takes 2 bytes and
// PutLong 4. The value is stored in memory order, and swapping is left to GetScalar.
template <typename T>
void diskBuffer::PutScalar(FieldKind kind, T value, const char* name, const T* def) {
  if (error_pending()) return;
  if (Keyed()) {
    file_->Spec().WriteField(kind, &value, 1, name, def);
    return;
  }
  PutBytes(&value, sizeof value);
}

template <typename T>
T diskBuffer::GetScalar(FieldKind kind, const char* name, T def) {
  // Starting from the default means a keyed read that leaves the value alone still returns it.
  T value = def;
  if (error_pending()) return def;
  if (Keyed()) {
    file_->Spec().ReadField(kind, &value, 1, name, &def);
    return value;
  }
  if (!GetBytes(&value, sizeof value)) return def;
  if (file_ && file_->Swapped()) swap_bytes(sizeof value, &value, 1);
  return value;
}

void diskBuffer::PutChar(uint8_t v, const char* name, uint8_t def) { PutScalar(FieldKind::Char, v, name, &def); }
void diskBuffer::PutShort(int16_t v, const char* name, int16_t def) { PutScalar(FieldKind::UInt16, v, name, &def); }
void diskBuffer::PutInt(int32_t v, const char* name, int32_t def) { PutScalar(FieldKind::UInt32, v, name, &def); }
void diskBuffer::PutLong(int32_t v, const char* name) {
  const int32_t def = 0;
  PutScalar(FieldKind::Long, v, name, &def);
}
void diskBuffer::PutInt64(int64_t v, const char* name) {
  const int64_t def = 0;
  PutScalar(FieldKind::Int64, v, name, &def);
}
void diskBuffer::PutFloat(float v, const char* name) {
  const float def = 0;
  PutScalar(FieldKind::Float, v, name, &def);
}
void diskBuffer::PutDouble(double v, const char* name) {
  const double def = 0;
  PutScalar(FieldKind::Double, v, name, &def);
}
void diskBuffer::PutDate(double v, const char* name) {
  const double def = 0;
  PutScalar(FieldKind::Date, v, name, &def);
}

// A keyed file leaves out time 0, and GetTime gives 0 when the member is absent, so the value
// survives the round trip. The binary form has no names to tell fields apart and must store the
// zero too.
void diskBuffer::PutTime(int64_t seconds, const char* name) {
  if (error_pending()) return;
  if (Keyed()) {
    if (seconds != 0) file_->Spec().WriteText(name, keyed_time_text(seconds));
    return;
  }
  const uint32_t stored = to_file_seconds(seconds);
  PutBytes(&stored, sizeof stored);
}

void diskBuffer::PutChars(const char* bytes, int64_t n, const char* name, const char* def) {
  if (error_pending()) return;
  if (Keyed()) {
    // Keyed text stops at the first zero byte or at n, whichever comes first, so padding is not
    // written. The binary branch below keeps the full n bytes because the next field starts right
    // after them.
    const std::string text(bytes, strnlen(bytes, static_cast<size_t>(n)));
    if (def && text == def) return;
    file_->Spec().WriteText(name, text);
    return;
  }
  PutBytes(bytes, n);
}

uint8_t diskBuffer::GetChar(const char* name, uint8_t def) { return GetScalar<uint8_t>(FieldKind::Char, name, def); }
int16_t diskBuffer::GetShort(const char* name, int16_t def) { return GetScalar<int16_t>(FieldKind::UInt16, name, def); }
int32_t diskBuffer::GetInt(const char* name, int32_t def) { return GetScalar<int32_t>(FieldKind::UInt32, name, def); }
int32_t diskBuffer::GetLong(const char* name, int32_t def) { return GetScalar<int32_t>(FieldKind::Long, name, def); }
int64_t diskBuffer::GetInt64(const char* name, int64_t def) { return GetScalar<int64_t>(FieldKind::Int64, name, def); }
float diskBuffer::GetFloat(const char* name, float def) { return GetScalar<float>(FieldKind::Float, name, def); }
double diskBuffer::GetDouble(const char* name, double def) { return GetScalar<double>(FieldKind::Double, name, def); }
double diskBuffer::GetDate(const char* name, double def) { return GetScalar<double>(FieldKind::Date, name, def); }

int64_t diskBuffer::GetTime(const char* name) {
  if (error_pending()) return 0;
  if (Keyed()) {
    std::string text;
    return file_->Spec().ReadText(name, text) ? parse_keyed_time_text(text) : 0;
  }
  uint32_t stored = 0;
  if (!GetBytes(&stored, sizeof stored)) return 0;
  swap_time_fields(file_ && file_->Swapped(), &stored, 1);
  return from_file_seconds(stored);
}

// The buffer is cleared first, so short text is padded with zeros and a failed read leaves an
// empty string. Text of n or more characters fills the buffer with no terminator.
void diskBuffer::GetChars(char* buffer, int64_t n, const char* name, const char* def) {
  if (n <= 0) return;
  std::memset(buffer, 0, static_cast<size_t>(n));
  if (error_pending()) return;
  if (Keyed()) {
    std::string text;
    if (!file_->Spec().ReadText(name, text)) text = def ? def : "";
    std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(n)));
    return;
  }
  GetBytes(buffer, n);
}

// In the keyed form this reads the members of whichever object is currently entered, which is why
// GetObjectTyped enters the member first. The type name is preferred, and the numeric "_dtype" is
// the fallback.
ObjEntry diskBuffer::NextEntry() {
  ObjEntry e;
  if (error_pending()) return e;
  if (Keyed()) {
    std::string text;
    if (file_->Spec().ReadText("_type", text)) {
      e.type = static_cast<int16_t>(record_type_code(text.c_str()));
    } else {
      int16_t dtype = 0;
      const int16_t zero = 0;
      file_->Spec().ReadField(FieldKind::Int16, &dtype, 1, "_dtype", &zero);
      e.type = dtype;
    }
    const uint32_t zero32 = 0;
    file_->Spec().ReadField(FieldKind::UInt32, &e.length, 1, "_length", &zero32);
    file_->Spec().ReadField(FieldKind::UInt32, &e.extraLength, 1, "_extraLength", &zero32);
    if (file_->Spec().ReadText("_childtype", text)) e.child = static_cast<uint64_t>(record_type_code(text.c_str()));
    // A keyed record has no file offset, so 1 merely marks it as present.
    if (e.type) e.position = 1;
    return e;
  }
  // The remaining length is clamped at 0 because SetCursor may have put the cursor past the end. A
  // result of 0 bytes used is treated as a header that does not fit.
  const int used = decode_entry_header(Bytes() ? Bytes() + cursor_ : nullptr,
                                       static_cast<size_t>(std::max<int64_t>(recordSize_ - cursor_, 0)),
                                       file_ && file_->Swapped(), e);
  if (used == 0) {
    e.Clear();
    SetError(kErrRecordReadPastEnd);
    return e;
  }
  cursor_ += used;
  return e;
}

// The keyed flag matters only for keyed files, where false suppresses the type members. The binary
// form stores the header regardless, since the reader expects one in that place.
void diskBuffer::PutEntry(const ObjEntry& header, bool keyed) {
  if (error_pending()) return;
  if (Keyed()) {
    if (!keyed) return;
    if (header.type) file_->Spec().WriteText("_type", keyed_type_name(header.type));
    if (header.child) file_->Spec().WriteText("_childtype", keyed_type_name(static_cast<int>(header.child)));
    return;
  }
  // The encoder picks the header form, so the cursor moves by the size it returns and not by the
  // size of this array.
  uint8_t bytes[kEntryHeader64Bytes];
  const int size = encode_entry_header(header, HeaderForm::Choose, bytes);
  PutBytes(bytes, size);
}

// In the keyed form no child record exists, so headerOut is filled in by hand, with position 0 for
// a null text and 1 otherwise. A null text with a name writes nothing and leaves the header
// cleared.
void diskBuffer::PutString(ObjEntry& headerOut, const vstring* text, bool children, const char* name) {
  headerOut.Clear();
  if (error_pending()) return;
  if (Keyed()) {
    if (!text || (text->isNull() && name)) return;
    file_->Spec().WriteText(name, text->str());
    headerOut.type = kRecVstring;
    headerOut.length = static_cast<uint32_t>(text->len());
    headerOut.position = text->isNull() ? 0 : 1;
    return;
  }
  if (!text) {
    PutObject(headerOut, nullptr, children, name);
    return;
  }
  // Commands are tested for first so that they keep their own record type instead of being stored
  // as plain text.
  if (const auto* cmd = dynamic_cast<const command*>(text)) {
    command_tb holder(*cmd);
    PutObject(headerOut, &holder, children, name);
  } else {
    vstring copy = *text;
    vstring_tb holder(copy);
    PutObject(headerOut, &holder, children, name);
  }
}

// Write fills headerOut and WriteChildren supplies its child value, so PutEntry has to come last.
// A null object still takes a cleared header in a binary record, which keeps the following fields
// in place.
void diskBuffer::PutObject(ObjEntry& headerOut, object* obj, bool children, const char* name) {
  headerOut.Clear();
  if (error_pending()) return;
  if (!obj) {
    if (!Keyed()) PutEntry(headerOut, false);
    return;
  }
  const int64_t member = Keyed() ? file_->Spec().BeginObject(name) : 0;
  obj->Write(*file_, headerOut);
  if (children && !error_pending()) headerOut.child = static_cast<uint64_t>(obj->WriteChildren(*file_));
  PutEntry(headerOut, true);
  // Runs even if writing the object raised an error, so that the member opened above is closed.
  if (Keyed()) file_->Spec().EndObject(member, 0);
}

// Unlike PutObject, this makes no WriteChildren call, so headerOut.child holds only what
// WriteAlternate puts there.
void diskBuffer::PutObjectCompat(ObjEntry& headerOut, object* obj, const char* name) {
  headerOut.Clear();
  if (error_pending()) return;
  if (!obj) {
    if (!Keyed()) PutEntry(headerOut, false);
    return;
  }
  const int64_t member = Keyed() ? file_->Spec().BeginObject(name) : 0;
  obj->WriteAlternate(*file_, headerOut);
  PutEntry(headerOut, false);
  if (Keyed()) file_->Spec().EndObject(member, 0);
}

void diskBuffer::PutSample(object* sampleValue, const char* name) {
  ObjEntry header;
  PutObject(header, sampleValue, false, name);
}

vstring diskBuffer::GetText(const char* name) {
  if (error_pending()) return vstring();
  if (Keyed()) {
    std::string text;
    file_->Spec().ReadText(name, text);
    return vstring(text);
  }
  const ObjEntry e = NextEntry();
  if (error_pending() || e.length == 0 || e.type == 0) return vstring();
  std::unique_ptr<object> child(file_->TransferObject(e, nullptr, false));
  if (auto* text = dynamic_cast<vstring_tb*>(child.get())) return text->Text();
  return vstring();
}

// The caller owns the returned object. typeOut can be nonzero although the result is null, when
// the header was read but the object could not be loaded.
object* diskBuffer::GetObjectTyped(int& typeOut, const char* name) {
  typeOut = 0;
  if (error_pending()) return nullptr;
  ObjEntry e;
  if (Keyed()) {
    IOSpecification& spec = file_->Spec();
    if (!spec.HasMember(name)) return nullptr;
    if (!spec.EnterMember(name, true)) return nullptr;
    std::string typeName;
    if (!spec.HasMember("_type")) {
      // The name belongs to the enclosing object, so the member must be left before its text is
      // read. A member without "_type" is taken as a command text.
      spec.LeaveMember();
      std::string text;
      spec.ReadText(name, text);
      typeOut = kRecCommand;
      return new command_tb(vstring(text));
    }
    e = NextEntry();
    typeOut = e.type;
    object* obj = e.type ? file_->TransferObject(e, nullptr, false) : nullptr;
    spec.LeaveMember();
    return obj;
  }
  e = NextEntry();
  typeOut = e.type;
  if (error_pending() || e.type == 0) return nullptr;
  return file_->TransferObject(e, nullptr, false);
}

// The full record goes out wherever the cursor stands. Keyed fields have already been sent one by
// one, so nothing remains to write for them.
void diskBuffer::WriteElement(IOSpecification& spec) {
  if (spec.IsBinary() && recordSize_ > 0) spec.WriteBytes(Data(), recordSize_);
}
