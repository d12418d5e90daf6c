/*
 * Keeps an ordered list of entries, each an object pointer with a lag and a name, and reads or
 * writes the members' values at lagged rows. Add and ReplaceMember take a use on the object they
 * store, and ReleaseMember gives it back for Remove, Clear and ReplaceMember, so an entry must not
 * be dropped by any other route. Failures go into the shared error state, and Add does nothing
 * while an error is pending. The series_list part restricts members to series and owns the colour
 * map manager, which has to point back at its own list.
 */
#include "data/workfile/series/var_list.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"

namespace {

// Indexes are 0-based in the code and 1-based in error texts: index 0 gives "(1)".
vstring index_text(int i) { return vstring("(") + vstring(std::to_string(i + 1)) + ")"; }
}  // namespace

vstring lagged_name_text(const vstring& name, int lag) {
  if (lag == 0) return name;
  const vstring lagText = vstring("(") + vstring(std::to_string(lag)) + ")";
  const std::string& s = name.str();
  // A differenced name D(X) takes the lag inside the operator: D(X(-1)).
  if (s.size() > 3 && (s[0] == 'D' || s[0] == 'd') && s[1] == '(' && s.back() == ')')
    return vstring(s.substr(0, s.size() - 1)) + lagText + ")";
  return name + lagText;
}

// A negative capacity is clamped to 0, because the cast to size_t would turn it into a huge
// reservation.
var_list::var_list(workfile* page, int memberKind, int capacity)
    : page_(page ? page : current_workfile()), memberKind_(memberKind) {
  members_.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

// The base is default-constructed, so the source's nobject state does not come over. Append then
// takes the copy's own use on each object.
var_list::var_list(const var_list& other)
    : nobject(), page_(other.page_), memberKind_(other.memberKind_), descending_(other.descending_),
      format_(other.format_) {
  Append(other);
}

var_list::~var_list() { Clear(); }

vstring var_list::DefaultName(nobject* obj, int lag) const {
  if (!obj) return vstring();
  return lagged_name_text(obj->GetName(), lag);
}

// Returns the index of the entry, or -1 for a null object or a pending error. The duplicate search
// runs only when appending; an insertion before the end puts in a new entry even if an equal one
// exists. When a duplicate is found, its index is returned and neither the use count nor the own
// flag changes.
int var_list::Add(nobject* obj, int lag, const vstring& name, bool allowDuplicate, int position, bool own) {
  if (!obj || ErrorCode()) return -1;
  const vstring memberName = name.isNull() ? DefaultName(obj, lag) : name;
  const bool appending = position < 0 || position >= Count();
  if (!allowDuplicate && appending) {
    const bool placeholder = obj->IsSeries() && static_cast<series*>(obj)->IsSharedNAView();
    for (int i = 0; i < Count(); ++i) {
      const ListMember& e = members_[static_cast<size_t>(i)];
      if (e.object != obj || e.lag != lag) continue;
      // Placeholders stand for different missing names: equal only under the same name.
      if (placeholder && !(e.name == memberName)) continue;
      return i;
    }
  }
  ListMember m;
  m.object = obj;
  m.lag = lag;
  m.name = memberName;
  // 0 records that the name came from DefaultName, 1 that the caller gave it.
  m.flags = name.isNull() ? 0 : 1;
  m.memberType = static_cast<uint8_t>(obj->TypeCode());
  m.own = own;
  obj->AddUse();
  // Positions outside 0..Count() mean the end, so the insert iterator stays valid.
  const int at = (position < 0 || position > Count()) ? Count() : position;
  members_.insert(members_.begin() + at, std::move(m));
  MarkModified();
  return at;
}

// The entry's pointer is cleared first, so a second call on the same entry does nothing. The use
// count is read after Release, and the object is deleted only if this entry owns it and no use
// remains.
void var_list::ReleaseMember(ListMember& m) {
  if (!m.object) return;
  nobject* obj = m.object;
  m.object = nullptr;
  obj->Release();
  if (m.own && obj->UseCount() == 0) delete obj;
}

void var_list::Remove(int i) {
  if (i < 0 || i >= Count()) return;
  ReleaseMember(members_[static_cast<size_t>(i)]);
  members_.erase(members_.begin() + i);
  MarkModified();
}

// The entries are moved to a local vector first, so the list is already empty while objects are
// released and perhaps deleted. Unlike Remove, this does not mark the list modified.
void var_list::Clear() {
  std::vector<ListMember> old;
  old.swap(members_);
  for (ListMember& m : old) ReleaseMember(m);
}

// The entries are copied before the loop because Add grows members_; without the copy, appending a
// list to itself would iterate over a vector that is changing. Copied entries are added with own
// false, so they hold a use but never delete the object.
void var_list::Append(const var_list& other) {
  // A copy of the other list's entries shares their objects and keeps their display state.
  const std::vector<ListMember> entries = other.members_;
  for (const ListMember& m : entries) {
    const int at = Add(m.object, m.lag, m.name, true, -1, false);
    if (at < 0) continue;
    // Taken only after Add, since the insertion can move the whole vector.
    ListMember& e = members_[static_cast<size_t>(at)];
    e.caption = m.caption;
    // Add has set the flag to 1 for a non-null name, so the source's value is put back.
    e.flags = m.flags;
    e.sortKey = m.sortKey;
    e.transform = m.transform;
    e.format = m.format;
  }
}

// The first of several equal names wins.
int var_list::IndexOf(const vstring& name) const {
  for (int i = 0; i < Count(); ++i)
    if (members_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

vstring var_list::GetText(bool all, bool distinct) const {
  std::string out;
  std::set<std::string> seen;
  for (const ListMember& m : members_) {
    // Unnamed members made from an expression appear only with all.
    if (!all && m.object && m.object->GetName().isNull() && m.own) continue;
    std::string name = m.name.str();
    if (name.find(' ') != std::string::npos) name = "(" + name + ")";
    if (distinct && !seen.insert(name).second) continue;
    // The extra 1 is the trailing blank. Checking before the append keeps the text within the
    // limit, and a failure discards what was gathered instead of returning part of it.
    if (out.size() + name.size() + 1 > kMaxListTextBytes) {
      SetErrorText(kErrOutOfMemory, GetName(), vstring());
      return vstring();
    }
    out += name;
    out += ' ';
  }
  return vstring(std::move(out));
}

vstring var_list::GetMemberCaption(int i) const {
  if (i < 0 || i >= Count()) {
    SetErrorText(kErrInvalidIndex, index_text(i), GetName());
    return vstring();
  }
  return members_[static_cast<size_t>(i)].caption;
}

void var_list::SetMemberCaption(int i, const vstring& text) {
  if (i < 0 || i >= Count()) {
    SetErrorText(kErrInvalidIndex, index_text(i), GetName());
    return;
  }
  members_[static_cast<size_t>(i)].caption = text;
}

// Translates on reading only; the stored code stays as set. On a panel page, without a page, or
// with a frequency code outside 10 to 14, a stored 2 reads as 1, and 4 or 5 reads as 3.
int var_list::GetTransform(int i) const {
  if (i < 0 || i >= Count()) return kTransformDefault;
  int code = members_[static_cast<size_t>(i)].transform;
  // Year-based transformations have their period forms where a year has no fixed period count.
  const int freq = page_ ? page_->FrequencyCode() : 0;
  if ((page_ && page_->IsPanel()) || freq < 10 || freq > 14) {
    if (code == 2) code = 1;
    if (code == 4 || code == 5) code = 3;
  }
  return code;
}

void var_list::SetTransform(int i, int code) {
  if (i >= 0 && i < Count() && code >= 0 && code <= 8) members_[static_cast<size_t>(i)].transform = static_cast<uint8_t>(code);
}

// Starts from 0, so the result is never positive: lags 2 and 3 give 0, lags -4 and 2 give -4.
// HasLags and LargestAbsLag rely on this; LargestLag mirrors it and is never negative.
int var_list::SmallestLag() const {
  int lag = 0;
  for (const ListMember& m : members_) lag = std::min(lag, m.lag);
  return lag;
}

int var_list::LargestLag() const {
  int lag = 0;
  for (const ListMember& m : members_) lag = std::max(lag, m.lag);
  return lag;
}

int var_list::LargestAbsLag() const { return std::max(-SmallestLag(), LargestLag()); }

bool var_list::HasLags() const { return SmallestLag() < 0; }
bool var_list::HasLeads() const { return LargestLag() > 0; }

// Columns match members by position. A member that is not a series keeps a null base, which At
// reads as NA. The base pointers are borrowed from the series, so the table must not outlive their
// arrays.
std::vector<LaggedColumn> var_list::ColumnTable() const {
  std::vector<LaggedColumn> table;
  table.reserve(members_.size());
  for (const ListMember& m : members_) {
    LaggedColumn c;
    c.lag = m.lag;
    if (m.object && m.object->IsSeries()) {
      const auto* s = static_cast<const series*>(m.object);
      c.base = s->Values();
      c.length = s->Length();
    }
    table.push_back(c);
  }
  return table;
}

// For X(-1), row 5 reads observation 4 and row 0 asks Value for observation -1.
double var_list::ValueAt(int member, int row) const {
  if (member < 0 || member >= Count()) return dNA;
  const ListMember& m = members_[static_cast<size_t>(member)];
  if (!m.object || !m.object->IsSeries()) return dNA;
  return static_cast<const series*>(m.object)->Value(row + m.lag);
}

series_list::series_list(workfile* page, int capacity) : var_list(page, 44, capacity) {}

// The members come from the base copy; the colour maps need a second manager, because each manager
// belongs to one list. The static_cast below relies on the factory making the same class for the
// same type code.
series_list::series_list(const series_list& other) : var_list(other) {
  if (!other.colorMaps_) return;
  std::unique_ptr<ColorMapMgr> copy = make_color_map_mgr_of_type(other.colorMaps_->TypeCode());
  copy->CopyFrom(*other.colorMaps_);
  if (auto* from = dynamic_cast<const GroupColorMapMgr*>(other.colorMaps_.get())) {
    auto* to = static_cast<GroupColorMapMgr*>(copy.get());
    to->textSource = from->textSource;
    to->fillSource = from->fillSource;
  }
  SetColorMaps(std::move(copy));
}

// Defined here because the header only forward-declares ColorMapMgr, and unique_ptr needs the
// complete type to destroy it.
series_list::~series_list() = default;

// Replacing the manager destroys the previous one; null removes the colour maps.
void series_list::SetColorMaps(std::unique_ptr<ColorMapMgr> manager) {
  colorMaps_ = std::move(manager);
  if (colorMaps_) colorMaps_->SetOwner(this);
}

int series_list::ColorMapCall(const vstring& names) const {
  return colorMaps_ ? colorMaps_->NamesChanged(names.str()) : 0;
}

series* series_list::GetMember(int i) const {
  if (i < 0 || i >= Count() || !Member(i) || !Member(i)->IsSeries()) {
    SetErrorText(kErrInvalidIndex, index_text(i), GetName());
    return nullptr;
  }
  return static_cast<series*>(Member(i));
}

// Stops at the first member that is not a numeric series, so at most one error is reported. An
// empty list passes.
bool series_list::CheckNumeric(bool report, bool hint) const {
  for (int i = 0; i < Count(); ++i) {
    nobject* obj = Member(i);
    const bool numeric = obj && obj->IsSeries() && static_cast<series*>(obj)->DataKind() == kTypeSeriesObject;
    if (numeric) continue;
    if (report) {
      const vstring after = ItemName(i).isNull() ? vstring() : vstring("- ") + ItemName(i);
      const bool alpha = obj && obj->IsSeries() && static_cast<series*>(obj)->DataKind() == kTypeAlphaObject;
      vstring detail = after;
      if (hint) detail += "\r\n\r\n@EXPAND can convert to categorical dummies";
      SetErrorText(alpha ? kErrAlphaInSpec : kErrAlphaOrLink, vstring(), detail);
    }
    return false;
  }
  return true;
}

// Keys outside -3..3 are ignored; 0 means no sort key.
void var_list::SetMemberSortKey(int i, int key) {
  if (i >= 0 && i < Count() && key >= -3 && key <= 3) members_[static_cast<size_t>(i)].sortKey = static_cast<int8_t>(key);
}

void var_list::SetMemberFormat(int i, const DisplayFormat& format) {
  if (i >= 0 && i < Count()) members_[static_cast<size_t>(i)].format = format;
}

// Uses the objects' own names, not the member names, so X and X(-1) together give one X. Unnamed
// objects are skipped.
vstring var_list::DependencyNames() const {
  std::string out;
  std::set<std::string> seen;
  for (const ListMember& m : members_) {
    if (!m.object) continue;
    const vstring name = m.object->GetName();
    if (name.isNull() || name.str().empty() || !seen.insert(name.str()).second) continue;
    out += name.str();
    out += ' ';
  }
  return vstring(std::move(out));
}

// The result has one entry per member of other: with X Y here and Y Z there it is 1, -1.
std::vector<int> var_list::MapNames(const var_list& other) const {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(other.Count()));
  for (int i = 0; i < other.Count(); ++i) out.push_back(IndexOf(other.ItemName(i)));
  return out;
}

// Only the object, its type, ownership and sort key change. The entry keeps its name, lag,
// caption, format and transformation, so a caller that wants a new name text must set it up
// separately.
void var_list::ReplaceMember(nobject* old, nobject* fresh, bool lagZeroOnly, bool firstOnly) {
  if (!old || !fresh) return;
  const size_t examined = firstOnly && members_.size() > 1 ? 1 : members_.size();
  for (size_t i = 0; i < examined; ++i) {
    ListMember& m = members_[i];
    if (m.object != old || (lagZeroOnly && m.lag != 0)) continue;
    // The new use is taken before the old one is released, so the count cannot fall to 0 in
    // between when both are the same object.
    fresh->AddUse();
    ReleaseMember(m);
    m.object = fresh;
    m.own = false;
    m.memberType = static_cast<uint8_t>(fresh->TypeCode());
    m.sortKey = 0;
  }
}

std::vector<double> var_list::GetRowValues(int row) const {
  std::vector<double> out;
  out.reserve(members_.size());
  for (int i = 0; i < Count(); ++i) out.push_back(ValueAt(i, row));
  return out;
}

// Writes up to the shorter of the list and values. Each value lands at row plus the member's lag:
// at row 10, X(-1) writes observation 9. Members that are not numeric, or do not own their values,
// are skipped but still use up their position in values.
void var_list::SetRowValues(int row, const std::vector<double>& values, bool markModified, std::vector<double>* saved) {
  // Read before the first write, and for every member, including those the loop skips.
  if (saved) *saved = GetRowValues(row);
  for (int i = 0; i < Count() && i < static_cast<int>(values.size()); ++i) {
    nobject* obj = Member(i);
    if (!obj || !obj->IsSeries()) continue;
    auto* s = static_cast<series*>(obj);
    if (s->DataKind() != kTypeSeriesObject || !s->OwnsValues()) continue;
    s->SetValue(row + Lag(i), values[static_cast<size_t>(i)]);
    if (markModified) s->MarkModified();
  }
  if (markModified) MarkModified();
}
