/*
 * Implements the shared part of named objects: the header block, the tie to the holding page,
 * protection, update stamps and the lookup of view words. A change goes through MarkModified,
 * which takes a fresh stamp where allowed and passes it to the holder and the preview. Pages,
 * windows and messages are reached through one replaceable environment. An object whose block
 * could not be allocated has no header, so accessors test for it and answer with neutral values.
 */
#include "core/objects/nobject.h"

#include <cstring>
#include <new>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/object_type_records.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"

namespace {

class DefaultEnvironment final : public ObjectEnvironment {};

DefaultEnvironment& default_environment() {
  static DefaultEnvironment env;
  return env;
}
// Not owned. While it is null, object_environment() serves the built-in default, so callers get a
// usable reference in either case.
ObjectEnvironment* g_environment = nullptr;

constexpr KeywordEntry kCommonViews[] = {
    {"DEFAULT", 0, 0, 2},        {"LAST", 0, -2, 2},          {"LABEL", 0, 1000, 0},
    {"CLEARHIST", 0, 5200, 0},   {"CLEARHISTORY", 0, 5200, 2}, {"SETATTR", 0, 1001, 0},
    {"DISPLAY", 0, 198, 0},      {"COPY", 0, 281, 0},         {"DISPLAYNAME", 0, 282, 0},
    {"DNAME", 0, 282, 2},        {"OLEPUSH", 0, 1002, 0},     {"CLEARREMARKS", 0, 5201, 0},
};

constexpr KeywordEntry kCommonMembers[] = {
    {"@NAME", 264, 1343, 0},        {"@DISPLAYNAME", 264, 1344, 0}, {"@DISPNAME", 264, 1344, 2},
    {"@TYPE", 264, 1346, 0},        {"@DTYPE", 264, 1347, 2},       {"@DETAILEDTYPE", 264, 1347, 0},
    {"@UNITS", 264, 1348, 2},       {"@SOURCE", 264, 1349, 2},      {"@DESCRIP", 264, 1350, 2},
    {"@DESCRIPTION", 264, 1350, 0}, {"@REMARKS", 264, 1351, 0},     {"@UPDATETIME", 264, 1352, 0},
    {"@HASMEMBER", 1401, 1370, 2},  {"@MEMBERS", 264, 1371, 2},     {"@ATTR", 258, 1353, 0},
};

const ClassDescriptor kNobjectDescriptor{};

}  // namespace

void ObjectEnvironment::StatusMessage(const vstring& text) { show_status_message(text); }
// The leading :: is needed because the member of the same name hides the global function.
void ObjectEnvironment::ReportError() { ::ReportError(nullptr, true); }

ObjectEnvironment& object_environment() { return g_environment ? *g_environment : default_environment(); }
void set_object_environment(ObjectEnvironment* env) { g_environment = env; }

bool answer_without_asking() { return in_program() || !object_environment().MayAsk(); }

vstring ObjectHolder::NextFreeName(const vstring& base) const {
  // Numbers have at least two digits: base "X" gives X01, X02 and so on, then X100 after X99. When
  // all 99999 are taken the bare base comes back, which may itself be in use.
  for (int n = 1; n < 100000; ++n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    const vstring candidate = base + vstring(digits);
    if (!const_cast<ObjectHolder*>(this)->FindObject(candidate)) return candidate;
  }
  return base;
}

bool ObjectHolder::RenameObject(nobject& obj, const vstring& name, bool check, bool visible) {
  return obj.PlaceInPage(this, name, check, visible);
}

const KeywordTable& common_view_table() {
  static const KeywordTable table{kCommonViews, static_cast<int>(std::size(kCommonViews))};
  return table;
}

bool is_generic_object_command(int code) {
  switch (code) {
    // These are the codes of kCommonViews without 0 (DEFAULT) and -2 (LAST). A procedure added to
    // that table for the common handler needs its code here too.
    case 198: case 281: case 282: case 1000: case 1001: case 1002: case 5200: case 5201: return true;
    default: return false;
  }
}

// ---- construction ----

nobject::nobject(uint64_t dataBytes) {
  if (AllocateHeader(dataBytes)) header()->creationTime = unix_time_now();
}

bool nobject::AllocateHeader(uint64_t dataBytes) {
  if (!SetBlock(sizeof(NobHeader) + dataBytes, sizeof(NobHeader))) return false;
  // The block is raw memory, so the header is constructed in place before anything reads it.
  // MarkModified below depends on that, and as this runs inside the constructor, it does not reach
  // overrides of derived classes.
  new (Data()) NobHeader();
  header()->userVisible = 1;
  MarkModified();
  return true;
}

nobject::~nobject() {
  NobHeader* h = header();
  if (!h) return;
  // The owned parts go first, each pointer cleared so that later steps find no stale one. Leaving
  // the holder and the notice to the environment come while the name can still be read. The header
  // was built in place, so its destructor is called by hand. The window is not owned and is not
  // deleted.
  delete h->dependency;
  h->dependency = nullptr;
  ownedCompanion_.reset();
  delete h->label;
  h->label = nullptr;
  delete h->graphAttributes;
  h->graphAttributes = nullptr;
  delete h->companion;
  h->companion = nullptr;
  if (h->name[0]) RemoveFromHolder();
  object_environment().ObjectDestroyed(*this);
  h->~NobHeader();
}

bool nobject::ResizeData(uint64_t dataBytes) { return ResizeBytes(sizeof(NobHeader) + dataBytes); }

void nobject::SwapHeader(nobject& other) {
  NobHeader* a = header();
  NobHeader* b = other.header();
  if (!a || !b) return;
  // Exchanges everything in the header, including name, window and the owned pointers, so
  // ownership moves without a delete. The type's own data and holder_ stay where they are.
  std::swap(*a, *b);
}

vstring nobject::GetName() const { return header() ? vstring(header()->name) : vstring(); }

// ---- holder ----

ObjectHolder* nobject::GetHolder(int flags) {
  ObjectEnvironment& env = object_environment();
  if (holder_) {
    // The remembered holder is trusted only while it still contains the object, unless the
    // environment or the holder turns that test off; otherwise it is forgotten and the current
    // page is tried.
    if (env.ContainmentSwitch() || holder_->NoCheck() || holder_->Contains(*this)) return holder_;
    holder_ = nullptr;
  }
  ObjectHolder* page = env.CurrentPage();
  // Any bit in the low byte asks for the current page as it is, without a containment test and
  // without remembering it.
  if (flags & 0xFF) return page;
  if (!page) return nullptr;
  if (env.ContainmentSwitch()) {
    holder_ = page->OwningPage();
    return page;
  }
  if (page->NoCheck()) return page;
  if (!page->Contains(*this)) return nullptr;
  // The owning page is remembered, while the caller gets the current page itself.
  holder_ = page->OwningPage();
  return page;
}

void nobject::SetHolder(ObjectHolder* container) { holder_ = container ? container->OwningPage() : nullptr; }

// ---- flags, protection ----

uint8_t nobject::GetFlagByte(int pos) const {
  if (!header() || pos < 0 || pos > 3) return 0;
  return header()->flagBytes[pos];
}

void nobject::SetFlagByte(int pos, uint8_t value) {
  // Writing the value already there returns early, so it does not mark the page's window as
  // modified.
  if (!header() || pos < 0 || pos > 3 || header()->flagBytes[pos] == value) return;
  header()->flagBytes[pos] = value;
  if (holder_ && header()->name[0] && !object_environment().SuppressModifiedMarks()) holder_->MarkWindowModified();
}

int nobject::ProtectionFlags() const {
  if (holder_) {
    const int index = holder_->BuiltinIndex(*this);
    // 135 is 128 + 4 + 2 + 1: system, no edit, no rename, no delete. 131 lacks the 4, so built-ins
    // at a later index can be edited but not renamed or deleted. A negative index means no
    // built-in, and the header's own byte applies.
    if (index == 0) return 135;
    if (index > 0) return 131;
  }
  return header() ? header()->protection : 0;
}

bool nobject::CanModify() const { return !(ProtectionFlags() & kProtectNoEdit); }

bool nobject::CanReplace() const {
  // Without a holder there is nothing to protect against, so even a header with protection bits
  // gives true here.
  if (!holder_) return true;
  return holder_->BuiltinIndex(*this) < 0 && CanModify() && CanDelete();
}

bool nobject::IsPageBuiltin() const { return object_environment().IsPageBuiltinAnywhere(*this); }

void nobject::SetIndexTag(int n) {
  indexTag_ = n;
  indexCompanion_ = 0;
  indexTagSet_ = true;
}

int nobject::OnAddUse() {
  if (header() && header()->dependency) return header()->dependency->OnAddUse();
  return 0;
}

KeywordTable nobject::MemberTable() const {
  // A registered table takes the place of the one here entirely; the two are not merged.
  if (const KeywordTable* common = registered_common_members()) return *common;
  return KeywordTable{kCommonMembers, static_cast<int>(std::size(kCommonMembers))};
}

const ClassDescriptor& nobject::ClassInfo() const { return kNobjectDescriptor; }

// ---- update stamps ----

void nobject::PassStampToHolder(bool markPreview) {
  ObjectEnvironment& env = object_environment();
  if (ObjectHolder* holder = GetHolder()) {
    // The current sample object counts even when unnamed; other unnamed objects leave the holder
    // untouched. Suppressing modified marks skips only the window mark, while the stamp is still
    // passed on. The header is read unchecked because both callers have tested it.
    const bool isSample = holder->CurrentSampleObject() == this;
    if (isSample || header()->name[0]) {
      holder->SetUpdateStamp(header()->stamp);
      if (!env.SuppressModifiedMarks()) holder->MarkWindowModified();
      if (isSample) holder->SetSampleChanged();
    }
  }
  if (markPreview && !IsView()) env.PreviewRefresh(*this);
}

void nobject::MarkModified() {
  if (!header()) return;
  // Linked objects and those that suppress stamps keep their old stamp, but holder and preview are
  // still told.
  if (!IsLinked() && !StampSuppressed()) header()->stamp = take_fresh_stamp();
  PassStampToHolder(true);
}

void nobject::SetUpdateTime(int64_t seconds) {
  if (!header()) return;
  // Zero or a time in the future is not accepted as a stamp; the object counts as modified now
  // instead.
  if (seconds == 0 || seconds > unix_time_now()) {
    MarkModified();
    return;
  }
  header()->stamp = UpdateStamp{seconds, 0, true};
  PassStampToHolder(false);
}

void nobject::SetUpdateStamp(const UpdateStamp& stamp) {
  if (!header()) return;
  // Unlike SetUpdateTime, this tells neither the holder nor the preview, and the stamp counts as
  // set whatever the argument says.
  header()->stamp = stamp;
  header()->stamp.set = true;
}

// ---- graph attributes and children ----

void nobject::SetGraphAttributes(object* attributes) {
  if (!header()) {
    // The call takes ownership in every case, so without a header the argument is deleted here.
    // Below, passing the pointer already held must not delete it.
    delete attributes;
    return;
  }
  if (header()->graphAttributes != attributes) delete header()->graphAttributes;
  header()->graphAttributes = attributes;
}

// ---- copies, windows ----

nobject* nobject::Copy() {
  object_environment().StatusMessage("This object can not be copied");
  return nullptr;
}

bool nobject::CloseWindow() {
  if (!GetWindow()) return false;
  // The window is forgotten only after closing, so the environment can still find it through the
  // object.
  object_environment().CloseObjectWindow(*this);
  ForgetWindow();
  return true;
}

// ---- views ----

int nobject::ViewCodeByName(const vstring& input) {
  const vstring word = input.isNull() ? vstring("DEFAULT") : input;
  int code = -1;
  bool found = false;
  const ObjectTypeRecord* record = find_object_type_record(TypeCode());
  // The class's own table is searched before the common one, so a class can give a word such as
  // DEFAULT its own code. The type record's table serves only when the class has none.
  const KeywordTable* own = ClassInfo().viewTable ? ClassInfo().viewTable : record ? record->keywords : nullptr;
  if (own)
    if (const KeywordEntry* e = own->Find(word)) {
      code = e->code;
      found = true;
    }
  if (!found)
    if (const KeywordEntry* e = common_view_table().Find(word)) {
      code = e->code;
      found = true;
    }
  if (!found) {
    // Views that a higher layer builds (graph views, graph procedures).
    const int hooked = object_view_code_from_hooks(*this, word);
    if (hooked >= 0) {
      code = hooked;
      found = true;
    }
  }
  // -2 stands for the view shown last, so LAST with a stored view of 5 gives 5. An entry of -1
  // refuses its word: it counts as found, which keeps the common table from supplying a code, and
  // then ends in the error.
  if (found && code == -2) code = LastView();
  if (!found || code == -1) {
    SetErrorText(kErrNotValidView, word, GetName());
    return -1;
  }
  return code;
}

ObjectUseGuard::~ObjectUseGuard() {
  if (!obj_) return;
  // The name is tested at the end of the scope, so an object that was named meanwhile is kept and
  // only gives back its use.
  if (obj_->GetName().isNull())
    release_object(obj_);
  else
    obj_->ReleaseUse();
}
