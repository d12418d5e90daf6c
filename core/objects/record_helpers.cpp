/*
 * Opens and closes named members of a keyed file through constructors and destructors, so record
 * code can run the same statements for both file forms; for a binary file or a null specification
 * the scopes enter nothing. Writers end an object or array with the token they got when beginning
 * it; readers enter a member and leave it. Array and item scopes share one index stack, so they
 * must close in reverse order of opening. The diskBuffer methods at the end use these scopes to
 * nest objects in a record.
 */
#include "core/objects/record_helpers.h"

#include "core/errors/error_state.h"
#include "core/objects/vstring_tb.h"

std::vector<int32_t>& record_index_stack() {
  static std::vector<int32_t> stack;
  return stack;
}

namespace {
IOSpecification* spec_of(diskBuffer& buffer) { return buffer.File() ? &buffer.File()->Spec() : nullptr; }
}  // namespace

// ---- writer scopes ----

IOSpecWriteObjectHelper::IOSpecWriteObjectHelper(IOSpecification* spec, const char* name) : name_(name ? name : "") {
  Begin(spec);
}
IOSpecWriteObjectHelper::IOSpecWriteObjectHelper(diskBuffer& buffer, const char* name)
    : IOSpecWriteObjectHelper(spec_of(buffer), name) {}
IOSpecWriteObjectHelper::IOSpecWriteObjectHelper(workIOFile& file, const char* name)
    : IOSpecWriteObjectHelper(&file.Spec(), name) {}
IOSpecWriteObjectHelper::IOSpecWriteObjectHelper(const char* name) : name_(name ? name : "") {}

void IOSpecWriteObjectHelper::Begin(IOSpecification* spec) {
  // Even a call with a null or binary specification counts, so the first Begin decides for good;
  // the array helper below instead keeps trying until it has entered.
  if (begun_) return;
  begun_ = true;
  if (!spec || spec->IsBinary()) return;
  spec_ = spec;
  token_ = spec->BeginObject(name_.empty() ? nullptr : name_.c_str());
  entered_ = true;
}

IOSpecWriteObjectHelper::~IOSpecWriteObjectHelper() {
  if (entered_ && spec_) spec_->EndObject(token_, value_);
  entered_ = false;
  spec_ = nullptr;
}

void IOSpecWriteArrayHelper::Begin(IOSpecification* spec) {
  // Runs before each element but opens the array once; with no elements nothing is begun, and the
  // destructor then writes nothing.
  if (entered_ || !spec || spec->IsBinary()) return;
  spec_ = spec;
  token_ = spec->BeginArray(name_.empty() ? nullptr : name_.c_str());
  entered_ = true;
}

IOSpecWriteArrayHelper::~IOSpecWriteArrayHelper() {
  if (entered_ && spec_) spec_->EndArray(token_);
  entered_ = false;
  spec_ = nullptr;
}

// ---- reader scopes ----

IOSpecReadObjectHelper::IOSpecReadObjectHelper(IOSpecification* spec, const char* name, bool flag) : spec_(spec) {
  if (spec_ && !spec_->IsBinary()) entered_ = spec_->EnterMember(name, flag);
}
IOSpecReadObjectHelper::IOSpecReadObjectHelper(diskBuffer& buffer, const char* name, bool flag)
    : IOSpecReadObjectHelper(spec_of(buffer), name, flag) {}
IOSpecReadObjectHelper::IOSpecReadObjectHelper(workIOFile& file, const char* name, bool flag)
    : IOSpecReadObjectHelper(&file.Spec(), name, flag) {}

IOSpecReadObjectHelper::~IOSpecReadObjectHelper() {
  if (entered_ && spec_) spec_->LeaveMember();
}

IOSpecArrayScope::IOSpecArrayScope(IOSpecification* spec, const char* name, int64_t requested, bool flag)
    : spec_(spec), requested_(requested) {
  if (spec_ && !spec_->IsBinary()) {
    entered_ = spec_->EnterMember(name, requested > 0 ? flag : true);
    if (entered_) stored_ = spec_->ElementCount();
  }
  std::vector<int32_t>& stack = record_index_stack();
  // Pushed even when the member was not entered, so Close has one counter to remove in either file
  // form.
  stack.push_back(0);
  stackPosition_ = stack.size() - 1;
  pushed_ = true;
  // Requested 10 with 7 stored gives 7; requested 10 in a binary file, where nothing is entered,
  // stays 10; requested 0 takes the stored 7, or 0 when not entered.
  if (requested_ > 0)
    count_ = entered_ ? std::min(requested_, stored_) : requested_;
  else
    count_ = stored_;
}

void IOSpecArrayScope::Close() {
  std::vector<int32_t>& stack = record_index_stack();
  // Pops only while this scope's counter is on top. Clearing the flags lets the destructor run
  // after an explicit Close without popping or leaving twice.
  if (pushed_ && stack.size() == stackPosition_ + 1) stack.pop_back();
  pushed_ = false;
  if (entered_ && spec_) spec_->LeaveMember();
  entered_ = false;
  spec_ = nullptr;
}

IOSpecItemScope::IOSpecItemScope(IOSpecArrayScope& array) {
  if (!array.Entered() || !array.Spec()) return;
  spec_ = array.Spec();
  entered_ = spec_->EnterNextItem();
  // Pushed after the step to the item, so the array's own counter is on top while EnterNextItem
  // runs.
  if (entered_) record_index_stack().push_back(-1);
}

IOSpecItemScope::~IOSpecItemScope() {
  if (!entered_) return;
  std::vector<int32_t>& stack = record_index_stack();
  if (!stack.empty()) stack.pop_back();
  if (spec_) spec_->LeaveMember();
}

// ---- nested fields of diskBuffer ----

void diskBuffer::PutNestedObject(object* value) {
  if (ErrorCode() != 0 || !file_) return;
  IOSpecWriteObjectHelper scope(*file_, nullptr);
  ObjEntry fresh;
  if (value) value->Write(*file_, fresh);
  PutEntry(fresh, true);
}

void diskBuffer::PutNestedObjectField(object* value, const char* name) {
  if (ErrorCode() != 0 || !file_) return;
  // The nested scope opens without a name, so the key has to be set beforehand.
  if (Keyed()) file_->Spec().SetElementKey(name);
  PutNestedObject(value);
}

bool diskBuffer::GetNestedField(const char* name, const std::function<void(diskBuffer&)>& read) {
  if (ErrorCode() != 0 || !file_) return false;
  if (Keyed() && !file_->Spec().HasMember(name)) return false;
  IOSpecReadObjectHelper scope(*this, name, true);
  const ObjEntry entry = NextEntry();
  // Type 0 stands for no nested record: the result is false with no error set here.
  if (ErrorCode() != 0 || entry.type == 0) return false;
  diskBuffer nested;
  if (!nested.Attach(entry, *file_, -1)) return false;
  read(nested);
  return ErrorCode() == 0;
}

void diskBuffer::PutTextElement(const vstring& text) {
  if (ErrorCode() != 0) return;
  if (Keyed()) {
    file_->Spec().WriteText(nullptr, text.str());
    return;
  }
  vstring copy = text;
  vstring_tb holder(copy);
  ObjEntry header;
  PutObject(header, &holder, false, nullptr);
}

std::unique_ptr<command> diskBuffer::GetCommandField(const char* name) {
  if (ErrorCode() != 0 || !file_) return nullptr;
  if (Keyed()) {
    if (!file_->Spec().HasMember(name)) return nullptr;
    std::string text;
    file_->Spec().ReadText(name, text);
    return std::make_unique<command>(vstring(text));
  }
  int type = 0;
  // Owned here, so a child of another class is deleted and the result is null without an error set
  // by this method.
  std::unique_ptr<object> child(GetObjectTyped(type, name));
  if (auto* t = dynamic_cast<vstring_tb*>(child.get())) return std::make_unique<command>(t->Text());
  return nullptr;
}
