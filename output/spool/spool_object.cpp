/*
 * Keeps a spool's members in one flat list with a parallel list of layout records, and builds the
 * tree on top of it. A child spool is one entry with lists of its own, while a folder is an entry
 * whose childCount_ following entries are its children, so folder methods translate their index
 * and work on the parent's list. AddMember and RemoveMemberAt carry the bookkeeping: both lists,
 * the folder counts, the current member and the parent links change together there. A child
 * spool's record moves into the parent's list when it is added and back to the child when it is
 * removed. MoveMember is built from those two calls and puts the member back when the destination
 * refuses it.
 */
#include "output/spool/spool_object.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/nob_label.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::upper_ascii;

namespace {
std::string name_of(const nobject* o) { return o ? o->GetName().str() : std::string(); }

// A copy of a member: sheets have no plain copy, and their frozen copy keeps every cell.
std::unique_ptr<nobject> copy_of_member(nobject& member) {
  std::unique_ptr<nobject> copy(member.Copy());
  // May still be null when neither way yields a copy; the callers turn that into an error.
  if (auto* table = dynamic_cast<Table*>(&member); !copy && table) copy.reset(table->MakeFrozenCopy());
  return copy;
}
}  // namespace

FontRecord default_name_font() {
  FontRecord f;
  f.height = 8;
  f.weight = 400;
  std::strcpy(f.faceName, "Arial");
  return f;
}

// A new spool is its own root, so it owns its record. ownRecord_ is the pointer to read through,
// since it stays valid when AddMember later moves the record into a parent's list.
SpoolViewObject::SpoolViewObject() : ownedRecord_(std::make_unique<WinInfo>()) {
  ownRecord_ = ownedRecord_.get();
  ownRecord_->owner = this;
}

SpoolViewObject::SpoolViewObject(const std::string& name) : SpoolViewObject() { SetName(vstring(name), false); }

// Takes settings only: members, parent link and current member are left alone, and of the record
// just the indents, the limit scale and the open state are taken.
void SpoolViewObject::CopySettingsFrom(const SpoolViewObject& other) {
  flags_ = other.flags_;
  topMargin_ = other.topMargin_;
  leftMargin_ = other.leftMargin_;
  vertSpacing_ = other.vertSpacing_;
  treeWidth_ = other.treeWidth_;
  maxTreeWidth_ = other.maxTreeWidth_;
  graphLimit_ = other.graphLimit_;
  graphFixedWidth_ = other.graphFixedWidth_;
  tableLimit_ = other.tableLimit_;
  graphScaleMode_ = other.graphScaleMode_;
  tableScaleMode_ = other.tableScaleMode_;
  lastUntitled_ = other.lastUntitled_;
  nameFont_ = other.nameFont_;
  titles_ = other.titles_;
  ownRecord_->vertIndent = other.ownRecord_->vertIndent;
  ownRecord_->horzIndent = other.ownRecord_->horzIndent;
  ownRecord_->limitScale = other.ownRecord_->limitScale;
  ownRecord_->open = other.ownRecord_->open;
}

SpoolViewObject::SpoolViewObject(const SpoolViewObject& other) : SpoolViewObject() {
  SetName(other.GetName(), false);
  CopySettingsFrom(other);
  // A folder's entries are copied through the folder's own list below, in list order.
  for (size_t i = 0; i < other.members_.size(); ++i) {
    nobject* source = other.members_[i].get();
    std::unique_ptr<nobject> copy;
    if (auto* folder = dynamic_cast<SpoolFolder*>(source)) {
      // The folder copy starts with a count of 0, so FolderOf does not see the entries appended
      // after it as its children and AddMember leaves the count alone. The loop at the end
      // restores the counts once the whole list is in place.
      auto f = std::make_unique<SpoolFolder>(this);
      f->SetName(folder->GetName(), false);
      copy = std::move(f);
    } else {
      copy = copy_of_member(*source);
    }
    if (!copy) {
      // A constructor cannot return a failure, so the pending error is the signal; one already
      // raised by the member's own copy is kept.
      if (ErrorCode() == 0) SetError(kErrSpoolCopy);
      return;
    }
    copy->SetName(source->GetName(), false);
    copy->SetDisplayName(source->AttributeText("Display"));
    if (!AddMember(copy, -1, -1.0, false, other.records_[i].get())) return;
    // Children of a copied folder were appended after it above; give it its count back.
  }
  for (size_t i = 0; i < other.members_.size(); ++i)
    if (auto* folder = dynamic_cast<SpoolFolder*>(other.members_[i].get()))
      static_cast<SpoolFolder*>(members_[i].get())->childCount_ = folder->childCount_;
}

// Members are declared before records_ and would by default be destroyed after it. Emptying the
// list here, last entry first, lets each member go while the record it may point to still exists.
SpoolViewObject::~SpoolViewObject() {
  while (!members_.empty()) members_.pop_back();
}

SpoolViewObject* SpoolViewObject::RootSpool() {
  SpoolViewObject* s = this;
  while (s->parent_) s = s->parent_;
  return s;
}

// The search starts at the parent, so a spool is not its own ancestor, and null gives false.
// MoveMember therefore tests for the same spool separately.
bool SpoolViewObject::IsAncestorOf(const SpoolViewObject* other) const {
  for (const SpoolViewObject* s = other ? other->parent_ : nullptr; s; s = s->parent_)
    if (s == this) return true;
  return false;
}

// The flag is inherited: fixing a spool also fixes the folders and spools below it.
bool SpoolViewObject::IsFixed() const {
  for (const SpoolViewObject* s = this; s; s = s->parent_)
    if (s->flags_ & spoolflag::kFixed) return true;
  return false;
}

// The qualified call searches the parent's real list, bypassing any override. The result is also
// -1 for a folder that already knows its parent but has not been inserted yet.
int SpoolViewObject::IndexInParent() const { return parent_ ? parent_->SpoolViewObject::IndexOfMember(this) : -1; }

nobject* SpoolViewObject::GetMember(int index) const {
  return index >= 0 && index < static_cast<int>(members_.size()) ? members_[index].get() : nullptr;
}

WinInfo* SpoolViewObject::MemberRecord(int index) const {
  return index >= 0 && index < static_cast<int>(records_.size()) ? records_[index].get() : nullptr;
}

// Graph types are 4 and 47; types 5 and 6 share the table setting. Other types, such as child
// spools, are always variable.
int SpoolViewObject::ScaleMode(int type) const {
  if (type == 4 || type == 47) return graphScaleMode_;
  if (type == 5 || type == 6) return tableScaleMode_;
  return kScaleVariable;
}

void SpoolViewObject::SetScaleMode(int type, int mode) {
  // Modes outside 1 to 3 are ignored and the old one stays.
  if (mode < kScaleVariableLimit || mode > kScaleFixed) return;
  if (type == 4 || type == 47) graphScaleMode_ = mode;
  else if (type == 5 || type == 6) tableScaleMode_ = mode;
}

double SpoolViewObject::WidthLimit(int type) const {
  if (type == 4 || type == 47) return graphLimit_;
  if (type == 5 || type == 6) return tableLimit_;
  return 10;
}

// Gives the list index of the folder whose range covers index, or -1. A folder at 1 with two
// children covers 2 and 3, so 4 gives -1, as does the folder's own index. An index equal to the
// list size is allowed, which lets AddMember ask about an append.
int SpoolViewObject::FolderOf(int index) const {
  for (int f = 0; f < static_cast<int>(members_.size()) && f < index; ++f)
    if (auto* folder = dynamic_cast<SpoolFolder*>(members_[f].get()))
      if (index <= f + folder->childCount_) return f;
  return -1;
}

bool SpoolViewObject::AddMember(std::unique_ptr<nobject>& object, int position, double width, bool makeUnique,
                                const WinInfo* templ) {
  if (!object) return false;
  // A result table is added as a frozen sheet copy; the caller keeps its table.
  if (auto* table = dynamic_cast<Table*>(object.get()); table && table->TableType() != kTableSheet) {
    std::unique_ptr<nobject> copy(table->MakeFrozenCopy());
    if (!copy) {
      SetError(kErrSpoolCopy);
      return false;
    }
    copy->SetName(table->GetName(), false);
    copy->SetDisplayName(table->AttributeText("Display"));
    // The caller's pointer is not touched on this path, so a true result does not imply that it
    // was emptied.
    return AddMember(copy, position, width, makeUnique, templ);
  }
  auto* childSpool = dynamic_cast<SpoolViewObject*>(object.get());
  const bool isFolder = childSpool && childSpool->IsFolder();
  // Folders are accepted only in a root spool's list. This and the checks below run before
  // anything is moved, so a refusal leaves the object with the caller and the lists unchanged.
  if (isFolder && parent_) {
    SetError(kErrFolderLevel);
    return false;
  }
  // A child spool weighs as many entries as it lists, at least one: with 64990 members, a child of
  // 20 is refused although it would take only one place.
  const int adding = childSpool && !isFolder ? std::max(1, childSpool->Count()) : 1;
  if (Count() + adding > kSpoolMemberLimit) {
    SetError(kErrSpoolFull);
    return false;
  }
  const int count = static_cast<int>(members_.size());
  if (position > count || position < -1) {
    SetErrorText(kErrInvalidIndex, vstring(std::to_string(position)), vstring(name_of(this)));
    return false;
  }
  std::string name = name_of(object.get());
  if (name.empty()) name = "UNTITLED";
  if (makeUnique) {
    // Untitled members are numbered from the first one on: with the counter at 0 the name becomes
    // UNTITLED01 and the counter 1. Other names stay as they are until they clash.
    if (upper_ascii(name) == "UNTITLED") name = MakeUniqueName("UNTITLED", lastUntitled_++);
    else name = MakeUniqueName(name, -1);
  }
  object->SetName(vstring(name), false);
  const int at = position < 0 ? count : position;
  // Looked up before the insertion shifts the list. The folder lies before the insertion point, so
  // its index is still right when its count is raised below.
  const int coveringFolder = FolderOf(at);
  std::unique_ptr<WinInfo> record;
  // A child spool brings its own record along, which keeps its zoom, and templ is then not used.
  // Other members get a copy of templ or a default record, with the cached size cleared so that no
  // size measured elsewhere is reused.
  if (childSpool && !isFolder && childSpool->ownedRecord_) {
    record = std::move(childSpool->ownedRecord_);
  } else {
    record = templ ? std::make_unique<WinInfo>(*templ) : std::make_unique<WinInfo>();
    record->cachedHeight = record->cachedWidth = 0;
  }
  record->owner = this;
  const int type = object->TypeCode();
  if (width > 0) {
    // The width goes into the scale that the member type's current mode uses; zero or a negative
    // width leaves the record's scales alone.
    if (ScaleMode(type) == kScaleFixed) record->fixedScale = width;
    else record->variableScale = width;
  }
  // The record itself does not move when the vector grows, because the vector holds pointers, so a
  // child spool can keep this address.
  WinInfo* recordPtr = record.get();
  // Both lists must be changed at the same index, since a member and its record are matched by
  // position alone. The move empties the caller's pointer, which marks the change of ownership.
  members_.insert(members_.begin() + at, std::move(object));
  records_.insert(records_.begin() + at, std::move(record));
  if (coveringFolder >= 0) ++static_cast<SpoolFolder*>(members_[coveringFolder].get())->childCount_;
  // Keeps the same member current when an entry goes in at or before it; -1 stays -1.
  if (current_ >= at) ++current_;
  if (childSpool) {
    childSpool->parent_ = this;
    if (!isFolder) {
      childSpool->ownRecord_ = recordPtr;
      childSpool->tableLimit_ = tableLimit_;
      childSpool->graphLimit_ = graphLimit_;
    }
  }
  ownRecord_->cachedHeight = ownRecord_->cachedWidth = 0;
  // A folder handed back by a removal brings its children along.
  if (isFolder) {
    auto* folder = static_cast<SpoolFolder*>(childSpool);
    // The children are taken out first, because the folder is now in the list and its AddMember
    // inserts them there, right behind it. Its count was set to 0 by the removal and grows again
    // with each child.
    std::vector<std::unique_ptr<nobject>> children = std::move(folder->members_);
    std::vector<std::unique_ptr<WinInfo>> childRecords = std::move(folder->records_);
    folder->members_.clear();
    folder->records_.clear();
    for (size_t i = 0; i < children.size(); ++i)
      if (!folder->AddMember(children[i], -1, -1.0, false, childRecords[i].get())) break;
  }
  MarkModified();
  return true;
}

std::unique_ptr<nobject> SpoolViewObject::RemoveMemberAt(int index, bool destroy) {
  if (index < 0 || index >= static_cast<int>(members_.size())) return nullptr;
  // A removed folder takes its children: destroyed with it, or held by it until it is added again.
  if (auto* folder = dynamic_cast<SpoolFolder*>(members_[index].get())) {
    std::vector<std::unique_ptr<nobject>> children;
    std::vector<std::unique_ptr<WinInfo>> childRecords;
    // Children go from last to first, so the remaining indexes stay valid: for a folder at 1 with
    // two children, 3 is removed and then 2. The recursive calls lower childCount_, but k was read
    // once at the start.
    for (int k = folder->childCount_; k > 0; --k) {
      // Copied beforehand, because the removal destroys the record or hands it to a child spool.
      WinInfo keep = *records_[index + k];
      std::unique_ptr<nobject> child = RemoveMemberAt(index + k, destroy);
      if (!destroy) {
        children.insert(children.begin(), std::move(child));
        childRecords.insert(childRecords.begin(), std::make_unique<WinInfo>(keep));
      }
    }
    folder->childCount_ = 0;
    if (!destroy) {
      // The folder's own lists, unused while it sits in a spool, hold the children until AddMember
      // puts them back.
      folder->members_ = std::move(children);
      folder->records_ = std::move(childRecords);
    }
  }
  const std::string name = upper_ascii(name_of(members_[index].get()));
  // Removing the most recently numbered untitled member frees its number: with the counter at 3,
  // removing UNTITLED03 sets it to 2 and the next one can be UNTITLED03 again. Removing an earlier
  // one leaves a gap.
  if (name.rfind("UNTITLED", 0) == 0 && name.size() > 8 &&
      std::all_of(name.begin() + 8, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
      std::atoi(name.c_str() + 8) == lastUntitled_)
    --lastUntitled_;
  // Must be found while the entry is still listed; the folder comes before it, so the erase does
  // not shift the folder's index.
  const int covering = FolderOf(index);
  std::unique_ptr<nobject> member = std::move(members_[index]);
  std::unique_ptr<WinInfo> record = std::move(records_[index]);
  members_.erase(members_.begin() + index);
  records_.erase(records_.begin() + index);
  if (covering >= 0) --static_cast<SpoolFolder*>(members_[covering].get())->childCount_;
  // Removing the current member leaves none current; removing an earlier one shifts the index down
  // with its member.
  if (current_ == index || members_.empty()) current_ = -1;
  else if (current_ > index) --current_;
  ownRecord_->cachedHeight = ownRecord_->cachedWidth = 0;
  if (auto* child = dynamic_cast<SpoolViewObject*>(member.get())) {
    child->parent_ = nullptr;
    if (!child->IsFolder()) {
      // The child becomes a root again and owns its record, so its layout survives until it is
      // added elsewhere. Without this, ownRecord_ would point to a destroyed record.
      child->ownedRecord_ = std::move(record);
      child->ownRecord_ = child->ownedRecord_.get();
      child->ownRecord_->owner = child;
    }
  }
  MarkModified();
  if (destroy) return nullptr;
  return member;
}

std::unique_ptr<nobject> SpoolViewObject::RemoveMemberObject(const nobject* member, bool destroy) {
  // A member that is not listed gives index -1, which removes nothing and returns null.
  return RemoveMemberAt(IndexOfMember(member), destroy);
}

int SpoolViewObject::IndexOfMember(const nobject* member) const {
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i].get() == member) return static_cast<int>(i);
  return -1;
}

// Returns the first match in list order. Folder children are found too, being entries of the list,
// but child spools are not searched.
nobject* SpoolViewObject::FindMember(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (nobject* m = GetMember(i); m && equal_ignoring_case(name_of(m), name)) return m;
  return nullptr;
}

std::unique_ptr<nobject> SpoolViewObject::ReplaceMember(const nobject* old, std::unique_ptr<nobject> replacement,
                                                        bool destroyOld) {
  const int index = SpoolViewObject::IndexOfMember(old);
  // When old is not in the list, the replacement comes back to the caller, so a returned pointer
  // is not always the old member.
  if (index < 0 || !replacement) return replacement;
  std::unique_ptr<nobject> previous = std::move(members_[index]);
  members_[index] = std::move(replacement);
  MarkModified();
  if (destroyOld) return nullptr;
  return previous;
}

bool SpoolViewObject::MoveMember(int sourceIndex, SpoolViewObject& source, int position, SpoolViewObject& destination) {
  // A call made while a move is under way does nothing and reports success, as does a move to the
  // same place.
  if ((&source == &destination && sourceIndex == position) || moving_) return true;
  if (source.IsFixed() || destination.IsFixed()) {
    SetError(kErrSpoolFixed);
    return false;
  }
  nobject* member = source.GetMember(sourceIndex);
  if (!member) {
    SetErrorText(kErrInvalidIndex, vstring(std::to_string(sourceIndex)), vstring(name_of(&source)));
    return false;
  }
  auto* movingSpool = dynamic_cast<SpoolViewObject*>(member);
  // Putting a spool into itself or into one of its descendants would make a loop in the parent
  // chain, and the walks up to the root would not end.
  if (movingSpool && (movingSpool == &destination || movingSpool->IsAncestorOf(&destination))) {
    SetError(kErrSpoolIntoItself);
    return false;
  }
  // The spool whose list really receives the member: a folder has no active list, so its parent
  // stands in. A folder may go only into a root spool itself.
  SpoolViewObject* level = destination.IsFolder() ? destination.parent_ : &destination;
  if (movingSpool && movingSpool->IsFolder() && (destination.IsFolder() || !level || level->parent_)) {
    SetError(kErrFolderLevel);
    return false;
  }
  moving_ = true;
  // The member leaves its source list in the source's own numbering; a folder index is
  // translated to the root list, where removal and insertion happen.
  SpoolViewObject* from = &source;
  int fromIndex = sourceIndex;
  if (auto* f = dynamic_cast<SpoolFolder*>(&source)) {
    from = f->parent_;
    fromIndex = f->ParentIndex(sourceIndex);
  }
  // Within one list the member keeps its name. In another list it gets a free one before it leaves
  // the source.
  if (level != from && !level->IsNameFree(name_of(member), -1))
    member->SetName(vstring(level->MakeUniqueName(name_of(member), -1)), false);
  // RemoveMemberAt gives the record up, so the layout is saved for the insertion and for a
  // possible return.
  WinInfo record = *from->records_[fromIndex];
  std::unique_ptr<nobject> taken = from->RemoveMemberAt(fromIndex, false);
  int at = position;
  // Position was given before the removal. Moving B from 1 to 3 in A, B, C, D inserts at 2 and
  // gives A, C, B, D; position 4 becomes 3, the end of the shortened list, and appends.
  if (&destination == &source && sourceIndex < position) --at;
  bool added = destination.AddMember(taken, at >= destination.Count() ? -1 : at, -1.0, false, &record);
  if (!added && taken) {
    // The destination refused: the member goes back where it was.
    ClearErrorUnlessBreak();
    from->AddMember(taken, fromIndex, -1.0, false, &record);
    SetError(kErrSpoolFull);
  }
  moving_ = false;
  return added;
}

void SpoolViewObject::SetMemberOpen(int index, bool open) {
  WinInfo* r = MemberRecord(index);
  if (!r) return;
  if (index == current_) r->selected = 0;
  r->open = open ? 1 : 0;
  // Opening or closing a folder sets the same state in its children's records.
  if (auto* folder = dynamic_cast<SpoolFolder*>(GetMember(index)))
    for (int i = 0; i < folder->Count(); ++i)
      if (WinInfo* c = folder->MemberRecord(i)) c->open = r->open;
}

void SpoolViewObject::SetMemberComment(int index, const std::string& text) {
  nobject* member = GetMember(index);
  if (!member) return;
  member->ClearRemarks();
  member->ClearHistory();
  // Starts with one line, so an empty text still stores one empty remark. A backslash before any
  // other character, or at the end of the text, is kept as it is.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n' || next == 'r') {
        lines.emplace_back();
        ++i;
        continue;
      }
      // Skipping the second backslash keeps it from starting an escape: two backslashes followed
      // by n give a backslash and an n, not a new line.
      if (next == '\\') {
        lines.back() += '\\';
        ++i;
        continue;
      }
    }
    lines.back() += text[i];
  }
  if (nobLabel* label = member->GetLabel(true))
    for (const std::string& line : lines) label->remarks.push_back(vstring(line));
  member->MarkModified();
}

void SpoolViewObject::SetMemberDisplayName(int index, const std::string& text) {
  if (nobject* member = GetMember(index)) member->SetDisplayName(vstring(text));
}

bool SpoolViewObject::RenameMember(int index, const std::string& name, bool check) {
  nobject* member = GetMember(index);
  if (!member) return false;
  if (name.empty()) {
    SetError(kErrNameMissing);
    return false;
  }
  if (check) {
    // The member's own entry is skipped, so changing only the case of its name is allowed. Without
    // check, any name that is not empty is taken.
    if (!IsNameFree(name, index)) {
      SetErrorText(kErrSpoolNameTaken, vstring("Spool " + name_of(RootSpool())), vstring(name));
      return false;
    }
    if (check_object_name(name.c_str(), false, 300) != 0) {
      SetErrorText(kErrSpoolBadName, vstring(name), vstring(""));
      return false;
    }
  }
  member->SetName(vstring(name), false);
  return true;
}

// Finds the highest number already used after base, with number as the floor. For base GR, the
// entries GR, GR02 and GRX count as 0, 2 and -1, giving 2. Folder children are included, as they
// are in the same list.
int SpoolViewObject::NextNameSuffix(const std::string& base, int number) const {
  for (const auto& m : members_) {
    const std::string n = name_of(m.get());
    if (n.compare(0, base.size(), base) != 0 || n.size() < base.size()) continue;
    const std::string rest = n.substr(base.size());
    int value = -1;
    if (rest.empty()) value = 0;
    else if (std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      value = std::atoi(rest.c_str());
    number = std::max(number, value);
  }
  return number;
}

std::string SpoolViewObject::MakeUniqueName(const std::string& base, int start) const {
  const SpoolViewObject* list = IsFolder() && parent_ ? parent_ : this;
  const int n = list->NextNameSuffix(base, start);
  // -1 means that neither base nor a numbered form of it is in use, so base can stand alone.
  // Otherwise the next number is added with at least two digits: 2 gives 03 and 99 gives 100.
  if (n == -1) return base;
  std::string digits = std::to_string(n + 1);
  if (digits.size() < 2) digits = "0" + digits;
  return base + digits;
}

bool SpoolViewObject::IsNameFree(const std::string& name, int skip) const {
  for (int i = 0; i < static_cast<int>(members_.size()); ++i) {
    // Children of folders are passed over: names are compared within one level, and a folder
    // checks its own children in its override.
    if (i == skip || FolderOf(i) >= 0) continue;
    if (equal_ignoring_case(name_of(members_[i].get()), name)) return false;
  }
  return true;
}

std::unique_ptr<nobject> SpoolViewObject::CopyMemberOut(int index) const {
  nobject* member = GetMember(index);
  std::unique_ptr<nobject> copy = member ? copy_of_member(*member) : nullptr;
  if (copy) copy->SetName(member->GetName(), false);
  if (!copy && ErrorCode() == 0) SetError(kErrSpoolCopy);
  return copy;
}

SpoolFolder* SpoolViewObject::AddFolder(int position) {
  if (parent_) {
    SetError(kErrFolderLevel);
    return nullptr;
  }
  auto folder = std::make_unique<SpoolFolder>(this);
  // The plain pointer is taken before ownership moves on; if AddMember refuses, the folder is
  // freed on return and null is given. The first folder is named FOLDER, the next FOLDER01.
  SpoolFolder* f = folder.get();
  std::unique_ptr<nobject> o = std::move(folder);
  if (!AddMember(o, position, -1.0, true, nullptr)) return nullptr;
  return f;
}

// ---- folders ----

SpoolFolder::SpoolFolder(SpoolViewObject* parent) {
  parent_ = parent;
  SetName(vstring("FOLDER"), false);
}

// Copies the name and the parent link but no children; those are entries of the parent's list and
// are copied by the spool that holds them.
SpoolFolder::SpoolFolder(const SpoolFolder& other) : SpoolViewObject() {
  parent_ = other.parent_;
  childCount_ = 0;
  SetName(other.GetName(), false);
}

nobject* SpoolFolder::GetMember(int index) const {
  // A removed folder has no parent and a count of 0, so it shows no members even while it holds
  // its children for a later return.
  if (!parent_ || index < 0 || index >= childCount_) return nullptr;
  return parent_->GetMember(ParentIndex(index));
}

WinInfo* SpoolFolder::MemberRecord(int index) const {
  if (!parent_ || index < 0 || index >= childCount_) return nullptr;
  return parent_->MemberRecord(ParentIndex(index));
}

bool SpoolFolder::AddMember(std::unique_ptr<nobject>& object, int position, double width, bool makeUnique,
                            const WinInfo* templ) {
  if (!parent_ || IndexInParent() < 0) {
    // A folder outside a spool holds children only while it is handed back by a removal.
    if (!parent_ || !object) {
      SetError(kErrFolderLevel);
      return false;
    }
    // The count is not raised here: these children become visible when the folder is added to a
    // spool, which inserts them one by one.
    members_.push_back(std::move(object));
    records_.push_back(templ ? std::make_unique<WinInfo>(*templ) : std::make_unique<WinInfo>());
    return true;
  }
  if (position > childCount_ || position < -1) {
    SetErrorText(kErrInvalidIndex, vstring(std::to_string(position)), vstring(GetName().str()));
    return false;
  }
  if (auto* s = dynamic_cast<SpoolViewObject*>(object.get()); s && s->IsFolder()) {
    SetError(kErrFolderLevel);
    return false;
  }
  // The name is settled here, against the folder's own children, because the parent is then called
  // without makeUnique.
  if (makeUnique && object && !object->GetName().str().empty() && !IsNameFree(object->GetName().str(), -1))
    object->SetName(vstring(MakeUniqueName(object->GetName().str(), -1)), false);
  // Tells whether the parent has already counted the new child. With two children behind a folder
  // at 1, position 0 is list index 2, inside the range, and the parent counts it. An append goes
  // to index 4, outside the range, and is counted below.
  const int before = childCount_;
  const int at = ParentIndex(position < 0 ? childCount_ : position);
  if (!parent_->AddMember(object, at, width, false, templ)) return false;
  // The parent counts entries placed inside the folder's range; one placed right after its
  // last child belongs to the folder too.
  if (childCount_ == before) ++childCount_;
  return true;
}

std::unique_ptr<nobject> SpoolFolder::RemoveMemberAt(int index, bool destroy) {
  if (!parent_ || index < 0 || index >= childCount_) return nullptr;
  // The parent lowers childCount_ itself when it finds the index inside this folder's range, so it
  // must not be lowered again here.
  return parent_->RemoveMemberAt(ParentIndex(index), destroy);
}

int SpoolFolder::IndexOfMember(const nobject* member) const {
  if (!parent_) return -1;
  // A member at list index 3 under a folder at 1 is child 1. Members outside the range, or missing
  // from the list, fail the test and give -1.
  const int i = parent_->SpoolViewObject::IndexOfMember(member) - IndexInParent() - 1;
  return i >= 0 && i < childCount_ ? i : -1;
}

bool SpoolFolder::IsNameFree(const std::string& name, int skip) const {
  for (int i = 0; i < childCount_; ++i) {
    if (i == skip) continue;
    if (equal_ignoring_case(name_of(GetMember(i)), name)) return false;
  }
  return true;
}
