/*
 * Implements a page: the owner of a list of named objects, of the structure that ties observations
 * to dates or identifiers, and of the samples and helper series that depend on both. Initialize
 * builds the structure, then the sample and the built-in objects; until it has run, the calls that
 * change the range or structure return false. Those calls update the structure first and then
 * resync every registered sample. Finding, deleting and renaming go through the object list, with
 * hooks telling dependents about names that change. The current page and the active object are
 * shared by all pages.
 */
#include "data/workfile/page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "core/base/date_parse.h"
#include "core/base/date_settings.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/wildcard.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/dependency_groups.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/page_structure.h"

namespace {

workfile* g_current = nullptr;
// Filled by the constructor and emptied by the destructor, so page_is_alive can test a pointer by
// its address without reading the page behind it.
std::unordered_set<const workfile*>& live_pages() {
  static std::unordered_set<const workfile*> pages;
  return pages;
}
// The active object counts only together with its page: ActiveObject gives null on any other page
// and checks that the object is still held.
workfile* g_activePage = nullptr;
nobject* g_activeObject = nullptr;
// The three hooks are null until set_page_dependency_hooks installs them, so each use tests its
// hook first.
RenameGuard g_renameGuard = nullptr;
NameChangeNotifier g_nameNotifier = nullptr;
ObjectLeavingNotifier g_leavingNotifier = nullptr;

void notify_name(workfile& page, const vstring& name) {
  if (g_nameNotifier && !name.str().empty()) g_nameNotifier(page, name);
}

// Type 0 accepts everything. The two group codes accept sets: type 41 passes as matrix-like but
// not as series or group, while 44 and 38 pass as both.
bool type_accepts(int wanted, int type) {
  if (wanted == 0 || wanted == type) return true;
  if (wanted == kTypeAnyMatrixLike) return (type >= 37 && type <= 45) || type == 49;
  if (wanted == kTypeSeriesOrGroup) return type == 44 || type == 38;
  return false;
}

bool parse_integer_text(const vstring& text, long& out) {
  vstring t(text);
  t.trim();
  if (t.isNull()) return false;
  char* end = nullptr;
  out = std::strtol(t.optr(), &end, 10);
  // The number must fill the whole text: "12" passes, while "12a" stops at the "a" and fails.
  return end && *end == '\0';
}

}  // namespace

workfile* current_workfile() { return g_current; }
void set_current_workfile(workfile* page) { g_current = page; }

// Returns 0 when the caller may go on. An error already pending counts as failure and is left as
// it is, so the first error is the one reported.
int require_workfile(bool needObjects, bool report) {
  if (ErrorCode()) return 1;
  if (g_current) return 0;
  if (report) SetError(kErrNoWorkfile);
  (void)needObjects;
  return 1;
}

// Returns 0 when the page is regular. No current page at all fails with the same error as an
// irregular one.
int require_regular_page(bool report) {
  if (g_current && g_current->Structure() && !g_current->Structure()->UseIrregular()) return 0;
  if (report) SetError(kErrNeedsRegular);
  return 1;
}

void set_page_dependency_hooks(RenameGuard guard, NameChangeNotifier notifier, ObjectLeavingNotifier leaving) {
  g_renameGuard = guard;
  g_nameNotifier = notifier;
  g_leavingNotifier = leaving;
}

bool page_is_alive(const workfile* page) { return page && live_pages().count(page) != 0; }

workfile::workfile(workbook* book) : workbook_(book) {
  modified_ = true;
  live_pages().insert(this);
}

// The order matters. The shared pointers are cleared first, so nothing reaches this page through
// them while it goes; the structure goes after the objects, helpers and the page's own sample.
workfile::~workfile() {
  live_pages().erase(this);
  if (g_current == this) g_current = nullptr;
  if (g_activePage == this) {
    g_activePage = nullptr;
    g_activeObject = nullptr;
  }
  untitled_.reset();
  // Objects first (named samples and series still reach the page while they go), last first.
  // Lists let go of their members before any member goes.
  for (auto& obj : objects_)
    if (const int t = obj->TypeCode(); t >= 37 && t <= 39) static_cast<var_list*>(obj.get())->Clear();
  // The scratch group has the scratch series as its member, so it goes before that series does.
  scratchGroup_.reset();
  while (!objects_.empty()) objects_.pop_back();
  scratch_.reset();
  zero_.reset();
  placeholder_.reset();
  // Samples that outlive the page (copies held elsewhere) must not reach back into it.
  for (sample* s : samples_)
    if (s != sample_.get()) s->ForgetPage();
  samples_.clear();
  sample_.reset();
  structure_.reset();
}

// Zero observations and the maximum itself are both allowed. Size, shared NA values and structure
// are set before the sample and the built-ins, which are constructed on this page. An error raised
// in any step makes the result false even though the parts exist.
bool workfile::Initialize(const FreqSpec& freq, int observations) {
  if (ErrorCode()) return false;
  if (observations < 0 || observations > kMaxPageObservations) {
    SetError(kErrRange);
    return false;
  }
  observations_ = observations;
  sharedNA_.assign(static_cast<size_t>(observations), dNA);
  structure_ = std::make_unique<WFStructure>(this, freq, observations);
  sample_ = std::make_unique<sample>(this);
  MakeBuiltins();
  modified_ = true;
  return !ErrorCode();
}

bool workfile::InitializeDated(int freqCode, const char* startText, int observations) {
  FreqSpec probe;
  // The frequency is built twice: once without a start date, because the start text can only be
  // read by the rules of a frequency, and then again with the date that was read.
  if (!freq_spec_for_code(probe, freqCode, DatePair())) {
    SetError(kErrIllegalDate);
    return false;
  }
  const DatePair start = parse_date_text(probe, vstring(startText), true, CurrentDateSettings().dateOrder);
  if (ErrorCode()) return false;
  FreqSpec spec;
  freq_spec_for_code(spec, freqCode, start);
  return Initialize(spec, observations);
}

bool workfile::InitializeUndated(int observations) {
  FreqSpec spec;
  freq_spec_for_code(spec, kFreqUndatedCode, DatePair());
  if (!Initialize(spec, observations)) return false;
  // The flag can only be set now, since Initialize is what creates the structure.
  structure_->SetUnstructuredFlag(true);
  return true;
}

// A name that is already taken is left alone. The plain pointers kept here are what BuiltinIndex
// compares against, so an object counts as built in by being that very object, not by its name.
void workfile::MakeBuiltins() {
  if (!FindObject("C", 0, false)) {
    constexpr int kDefaultCoefficients = 751;
    auto coef = std::make_unique<coefficient>(kDefaultCoefficients);
    coef->SetName("C", false);
    coef_ = coef.get();
    AddObject(std::move(coef));
  }
  if (!FindObject("RESID", 0, false)) {
    auto resid = std::make_unique<series>(*this);
    resid->SetName("RESID", false);
    resid_ = resid.get();
    AddObject(std::move(resid));
  }
  if (!FindObject(kConstSeriesName, 0, false)) {
    auto one = std::make_unique<series>(*this);
    one->SetNameRaw(kConstSeriesName);
    one->Fill(1.0);
    one->SetUserVisible(false);
    // The pointer is taken before the move hands the object to the list; it stays valid because
    // the list moves ownership, not the object.
    constant_ = one.get();
    AddObject(std::move(one));
  }
}

// Changes the length at the end only: the frequency and start stay, so observation i keeps its
// date. The structure becomes a regular one even if identifiers were in use.
bool workfile::Resize(int observations) {
  if (ErrorCode() || !structure_) return false;
  if (observations < 0 || observations > kMaxPageObservations) {
    SetError(kErrRange);
    return false;
  }
  observations_ = observations;
  sharedNA_.assign(static_cast<size_t>(observations), dNA);
  structure_->ResetRegular(structure_->Frequency(), observations);
  for (auto& obj : objects_)
    if (obj->IsSeries()) static_cast<series*>(obj.get())->Rebase(observations);
  if (constant_) constant_->Fill(1.0);
  // The loop runs over a copy of the list, so a sample registering or unregistering during its
  // resync can't upset it.
  for (sample* s : std::vector<sample*>(samples_)) s->Resync();
  modified_ = true;
  return !ErrorCode();
}

// Moves the page's window: first is the old index that becomes observation 0 and may be negative
// to add observations in front. Values and dates shift together, unlike in Resize, which keeps the
// start.
bool workfile::Reframe(int first, int observations) {
  if (ErrorCode() || !structure_) return false;
  if (observations < 0 || observations > kMaxPageObservations) {
    SetError(kErrRange);
    return false;
  }
  const int old = observations_;
  // Old observation j lands at new observation j - first, when both exist.
  auto moved = [&](auto&& get, auto&& set) {
    for (int i = 0; i < observations; ++i) {
      // With 10 old observations, first 3 and 5 new ones, new 0 to 4 take old 3 to 7. With first
      // -2, new 0 and 1 have no source and new 2 takes old 0.
      const int j = first + i;
      if (j >= 0 && j < old) set(i, get(j));
    }
  };
  for (auto& obj : objects_) {
    if (!obj->IsSeries()) continue;
    auto* s = static_cast<series*>(obj.get());
    // Text series are tested first, since they are series too but their values are strings. As in
    // the numeric branch, the values are copied out before the series is taken down to length 0
    // and built up again.
    if (auto* alpha = dynamic_cast<seriesAlpha*>(s)) {
      std::vector<vstring> texts(static_cast<size_t>(old));
      for (int j = 0; j < old; ++j) texts[static_cast<size_t>(j)] = alpha->Get(j);
      alpha->Rebase(0);
      alpha->Rebase(observations);
      moved([&](int j) { return texts[static_cast<size_t>(j)]; }, [&](int i, const vstring& t) { alpha->Set(i, t, false); });
    } else if (s->OwnsValues()) {
      const std::vector<double> values(s->Values(), s->Values() + old);
      s->Rebase(0);
      s->Rebase(observations);
      moved([&](int j) { return values[static_cast<size_t>(j)]; }, [&](int i, double v) { s->SetValue(i, v); });
    } else {
      // A series that doesn't own its values has nothing to move and only takes the new length.
      s->Rebase(observations);
    }
  }
  // The page's own helpers follow too: the zero series is made again on demand, the scratch
  // series takes the new length.
  DropZeroSeries();
  if (scratch_) scratch_->Rebase(observations);
  FreqSpec freq = structure_->Frequency();
  // The start moves by the same amount as the values: with first 3, new observation 0 gets the
  // date that observation 3 had.
  freq.offset += first;
  observations_ = observations;
  sharedNA_.assign(static_cast<size_t>(observations), dNA);
  structure_->ResetRegular(freq, observations);
  if (constant_) constant_->Fill(1.0);
  for (sample* s : std::vector<sample*>(samples_)) s->Resync();
  modified_ = true;
  return !ErrorCode();
}

// Gives the same observations new dates. The count and the values stay where they are, so no
// series is rebased; only the samples must work out their observations again.
bool workfile::Redate(const FreqSpec& freq, bool unstructured) {
  if (ErrorCode() || !structure_) return false;
  structure_->ResetRegular(freq, observations_);
  structure_->SetUnstructuredFlag(unstructured);
  for (sample* s : std::vector<sample*>(samples_)) s->Resync();
  modified_ = true;
  return !ErrorCode();
}

bool workfile::StructureByIds(const std::vector<IdSeriesRef>& ids, bool dated, const FreqSpec* freq) {
  if (ErrorCode() || !structure_) return false;
  // Samples are resynced only when the identifiers were accepted; on failure this returns before
  // touching them or the modified flag.
  if (!structure_->SetIrregular(ids, dated, freq)) return false;
  for (sample* s : std::vector<sample*>(samples_)) s->Resync();
  modified_ = true;
  return !ErrorCode();
}

bool workfile::MakePanelIds(int sections) {
  if (ErrorCode() || !structure_ || sections < 1) return false;
  // A copy, because StructureByIds changes the structure at the end while the frequency is still
  // needed as its argument.
  const FreqSpec freq = structure_->Frequency();
  const int periods = observations_ / sections;
  // Takes the plain name when it is free and a numbered one otherwise, such as DATEID01, so
  // existing objects are never displaced.
  auto name_for = [this](const char* base) {
    if (!FindObject(base, 0, false)) return vstring(base);
    return LookupName(base);
  };
  auto dates = std::make_unique<series>(*this);
  auto cross = std::make_unique<series>(*this);
  dates->SetName(name_for("DATEID"), false);
  cross->SetName(name_for("CROSSID"), false);
  cross->SetFormatCode(47);
  // The date identifier shows dates, as any date identifier does (restructure and unstack read it so).
  dates->SetFormatCode(kFormatKindDay);
  for (int s = 0; s < sections; ++s)
    for (int j = 0; j < periods; ++j) {
      const DatePair d = freq_date_of(freq, j, false);
      // Sections are stacked one after another. With 12 observations in 3 sections there are 4
      // periods, so observation 5 gets section 2 and the date of period 1. The time is a fraction
      // of the day's 86400000 milliseconds: noon adds 0.5.
      dates->SetValue(s * periods + j, d.day + d.ms / 86400000.0);
      cross->SetValue(s * periods + j, s + 1);
    }
  // The references are gathered before the two series are moved into the page, as the local owners
  // are empty afterwards.
  std::vector<IdSeriesRef> refs{{cross.get(), cross->GetName()}, {dates.get(), dates->GetName()}};
  AddObject(std::move(dates));
  AddObject(std::move(cross));
  return StructureByIds(refs, true, &freq);
}

// Finds the first series in page order that holds the date of every observation, judged by its
// values and not by its name.
series* workfile::FindDateSeries() const {
  for (const auto& obj : objects_) {
    if (obj->TypeCode() != kTypeSeriesObject) continue;
    auto* s = static_cast<series*>(obj.get());
    if (s->Kind() != kSeriesNumeric && s->Kind() != kSeriesText) continue;
    bool same = true;
    for (int i = 0; i < observations_ && same; ++i) {
      const DatePair d = structure_->ObsDate(i, false);
      const double date = d.IsMissing() ? dNA : d.day + d.ms / 86400000.0;
      const double v = s->Value(i);
      // A missing date needs an NA value; any other date must be equal exactly, with no tolerance,
      // so both sides use the same day-plus-fraction formula.
      same = (IsNA(date) && IsNA(v)) || v == date;
    }
    if (same) return s;
  }
  return nullptr;
}

void workfile::SetName(const vstring& text) {
  name_ = text;
  name_.upr();
}

const FreqSpec& workfile::Frequency() const {
  // The function returns a reference, so a page without a structure needs an object that outlives
  // the call.
  static const FreqSpec kNone;
  return structure_ ? structure_->Frequency() : kNone;
}

int workfile::FrequencyCode() const { return structure_ ? structure_->Frequency().GetCode(nullptr) : kFreqInvalidCode; }

int workfile::FindIndex(const vstring& name, int type) const {
  for (size_t i = 0; i < objects_.size(); ++i) {
    const nobject* obj = objects_[i].get();
    if (obj->GetName() == name && type_accepts(type, obj->TypeCode())) return static_cast<int>(i);
  }
  return -1;
}

// The name is tried as given, then in normalized form if that differs. "_THIS" is looked at last,
// so a listed object of that name would win over the active object.
nobject* workfile::FindObject(const vstring& name, int type, bool report) {
  int i = FindIndex(name, type);
  if (i < 0) {
    vstring upper(name);
    upper.uprnq();
    if (!(upper == name)) i = FindIndex(upper, type);
  }
  if (i >= 0) return objects_[static_cast<size_t>(i)].get();
  if (name == "_THIS") {
    nobject* active = ActiveObject();
    if (active && type_accepts(type, active->TypeCode())) return active;
  }
  if (report) SetErrorText(kErrNotDefined, name, vstring());
  return nullptr;
}

nobject* workfile::FindReplaceable(const vstring& name, int type, bool report) {
  nobject* obj = FindObject(name, type, report);
  if (!obj) return nullptr;
  // This error is set even when report is false, so a caller that gets null must look at the error
  // state to tell "not there" from "there but locked".
  if (BuiltinIndex(*obj) >= 0 || !obj->CanReplace()) {
    SetErrorText(kErrMayNotModify, obj->GetName() + " already exists and", vstring());
    return nullptr;
  }
  return obj;
}

int workfile::DeleteObject(const vstring& name, int type, bool report) {
  nobject* obj = FindObject(name, type, report);
  if (!obj) return 0;
  // Groups and lists let go of a deleted member (it stands on the NA series under its name);
  // any other use still keeps the object.
  const bool onlyListUses = obj->UseCount() > 0 && obj->UseCount() == list_uses_of(*this, *obj);
  if (BuiltinIndex(*obj) >= 0 || !obj->CanDelete() || (obj->UseCount() > 0 && !onlyListUses)) {
    SetErrorText(kErrCannotRename, obj->GetName(), vstring());
    return 0;
  }
  if (onlyListUses) lists_forget_object(*this, *obj);
  // The uses are counted again after the lists let go, and the object stays if one is left.
  if (obj->UseCount() > 0) {
    SetErrorText(kErrCannotRename, obj->GetName(), vstring());
    return 0;
  }
  // The name is copied because the object is gone when dependents are told. The leaving hook runs
  // earlier, while the object can still be read; the name notice runs after removal, when a lookup
  // no longer finds it.
  const vstring gone = obj->GetName();
  if (g_leavingNotifier) g_leavingNotifier(*this, *obj);
  if (g_activeObject == obj) g_activeObject = nullptr;
  if (activeEquation_ == obj) activeEquation_ = nullptr;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].get() == obj) {
      objects_.erase(objects_.begin() + static_cast<long>(i));
      break;
    }
  modified_ = true;
  notify_name(*this, gone);
  return 1;
}

void workfile::NotifyDependents(nobject& obj) {
  // Called before an object takes another name (it has left the name list then) and after the
  // data of an object changed.
  if (obj.GetName().str().empty()) return;
  // An object outside the list is on its way to another name, so lists and leaving hook must drop
  // it. A listed one has only new data, and the name notice is enough.
  if (!Contains(obj)) {
    lists_forget_object(*this, obj);
    if (g_leavingNotifier) g_leavingNotifier(*this, obj);
  }
  notify_name(*this, obj.GetName());
}

bool workfile::RenameObject(nobject& obj, const vstring& name, bool check, bool visible) {
  if (ErrorCode()) return false;
  // The guard can refuse before anything has changed. After a successful rename, lists adopt the
  // object and dependents hear its new name.
  if (g_renameGuard && !g_renameGuard(*this, obj, name)) return false;
  if (!ObjectHolder::RenameObject(obj, name, check, visible)) return false;
  if (!ErrorCode()) {
    lists_adopt_object(*this, obj);
    notify_name(*this, obj.GetName());
  }
  return true;
}

void workfile::SetFilter(std::unique_ptr<ObjectFilter> filter) { filter_ = std::move(filter); }

// Takes ownership and doesn't check for a duplicate name; a lookup then finds the earlier object.
bool workfile::AddObject(std::unique_ptr<nobject> obj) {
  if (!obj) return false;
  if (Contains(*obj)) {
    // Without the release, the argument would delete an object that the list still owns.
    obj.release();  // already owned by this page
    return true;
  }
  obj->SetHolder(this);
  objects_.push_back(std::move(obj));
  modified_ = true;
  return true;
}

// Numbers have at least two digits: with GDP01 taken, "gdp" gives GDP02, and after 99 comes
// GDP100. A counter lets repeated calls start from the last number used instead of from 1; values
// below 1 start at 1.
vstring workfile::LookupName(const vstring& base, int* counter) const {
  vstring stem = base.isNull() ? vstring("VAR") : base;
  stem.upr();
  int n = counter ? std::max(*counter, 1) : 1;
  for (;; ++n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    const vstring candidate = stem + digits;
    if (FindIndex(candidate, 0) < 0) {
      if (counter) *counter = n;
      return candidate;
    }
  }
}

vstring workfile::ResolveName(const vstring& name, bool keepIfFree) const {
  vstring upper(name);
  upper.upr();
  if (keepIfFree && !upper.isNull() && FindIndex(upper, 0) < 0) return upper;
  return LookupName(name);
}

void workfile::MatchObjects(std::vector<nobject*>& out, const vstring& pattern, bool seriesOnly, bool builtins,
                            bool clearFirst) {
  if (clearFirst) out.clear();
  if (pattern == "_THIS") {
    if (nobject* active = ActiveObject()) out.push_back(active);
    return;
  }
  vstring upper(pattern);
  upper.upr();
  if (upper.str().find_first_of("*?") == std::string::npos) {
    // A plain name is looked up directly, so the visibility, built-in and series tests below apply
    // only to patterns.
    if (nobject* obj = FindObject(upper, 0, false); obj && !ErrorCode()) out.push_back(obj);
    return;
  }
  for (auto& holder : objects_) {
    nobject* obj = holder.get();
    if (!obj->IsUserVisible()) continue;
    const int builtin = BuiltinIndex(*obj);
    if (!builtins && builtin >= 0) continue;
    if (seriesOnly && !obj->IsSeries()) continue;
    const vstring name = obj->GetName();
    if (wildcard_match(name.optr(), name.len(), upper.optr(), upper.len(), true)) out.push_back(obj);
  }
}

void workfile::SetActiveObject(nobject* obj) {
  if (!obj) return;
  g_activePage = this;
  g_activeObject = obj;
  // The equation is remembered per page, so it remains the active equation after another kind of
  // object becomes active.
  if (obj->TypeCode() == kObjEquation) activeEquation_ = obj;
}

nobject* workfile::KeepUntitled(std::unique_ptr<nobject> obj) {
  // The page keeps one untitled object. Pointers to the old one are cleared before the assignment
  // destroys it.
  if (g_activeObject == untitled_.get()) g_activeObject = nullptr;
  if (activeEquation_ == untitled_.get()) activeEquation_ = nullptr;
  untitled_ = std::move(obj);
  SetActiveObject(untitled_.get());
  return untitled_.get();
}

// An object taken back out of the list (replaced, moved) may be gone: only a listed one, or the
// page's untitled object, counts.
bool workfile::HoldsObject(const nobject* obj) const {
  // Only addresses are compared and obj is never read, so a pointer to an object that is already
  // gone can be tested here.
  if (!obj) return false;
  if (obj == untitled_.get()) return true;
  for (const auto& listed : objects_)
    if (listed.get() == obj) return true;
  return false;
}

nobject* workfile::ActiveObject() const {
  if (g_activePage != this || !HoldsObject(g_activeObject)) return nullptr;
  return g_activeObject;
}

nobject* workfile::ActiveEquation() const { return HoldsObject(activeEquation_) ? activeEquation_ : nullptr; }

bool workfile::IsPanel() const {
  // One identifier alone is not a panel; it takes a second one, as in the section and date pair of
  // MakePanelIds.
  return structure_ && structure_->UseIrregular() && structure_->Irregular() && structure_->Irregular()->IdCount() > 1;
}

bool workfile::IsDated() const {
  if (!structure_) return false;
  // With identifiers in use, the date identifier decides and the frequency is not consulted.
  if (structure_->UseIrregular() && structure_->Irregular()) return structure_->Irregular()->HasDateId();
  return structure_->Frequency().unit != FreqUndated;
}

int workfile::FreqMultiplier() const {
  int unit = 0, mult = 1;
  freq_base_unit(FrequencyCode(), unit, mult);
  return mult;
}

// k is an offset from i. Without a structure only the range counts: i 3 with k -4 lands at -1 and
// is refused.
bool workfile::HasObs(int i, int k) const {
  if (structure_) return structure_->HasObs(i, k);
  return i + k >= 0 && i + k < observations_;
}

int workfile::ObsIndexOf(const vstring& text) {
  int result = -1;
  // Panels and undated pages name observations by number from 1, so "5" is index 4; ObsText turns
  // it back the same way. Other pages read the text as a date, and text that can't be read leaves
  // -1 and ends in the error.
  if (IsPanel() || FrequencyCode() == kFreqUndatedCode) {
    long n = 0;
    if (parse_integer_text(text, n)) result = static_cast<int>(n - 1);
  } else {
    vstring t(text);
    t.trim();
    int day = -1, ms = -1;
    const int hints = DateHintFromOrder(CurrentDateSettings().dateOrder);
    if (date_parse(&day, &ms, t.optr(), -1, nullptr, false, false, &Frequency(), hints))
      result = structure_->ObsOfDate(DatePair(day, ms), false);
  }
  if (result < 0 || result > observations_) {
    SetErrorText(kErrObsOutOfRange, text, vstring());
    return -1;
  }
  return result;
}

vstring workfile::ObsText(int i) {
  if (i < 0 || i > observations_) {
    SetErrorText(kErrObsOutOfRange, vstring(std::to_string(i)), vstring());
    return vstring();
  }
  if (IsPanel() || FrequencyCode() == kFreqUndatedCode) return vstring(std::to_string(i + 1));
  return structure_->ObsLabel(i, CurrentDateSettings().dateOrder);
}

bool workfile::Contains(const nobject& obj) const {
  return std::any_of(objects_.begin(), objects_.end(), [&obj](const auto& p) { return p.get() == &obj; });
}

bool workfile::InList(const nobject& obj, List list) const { return list == List::Main && Contains(obj); }

// Ownership passes to the page, so the object must come from new and have no other owner.
bool workfile::AddToList(nobject& obj, List list) {
  if (list != List::Main) return false;
  return AddObject(std::unique_ptr<nobject>(&obj));
}

bool workfile::RemoveFromList(nobject& obj, List list) {
  if (list != List::Main) return false;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].get() == &obj) {
      // Released before the erase, which would otherwise delete the object the caller is about to
      // own.
      objects_[i].release();  // the caller takes the object back
      objects_.erase(objects_.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

int workfile::BuiltinIndex(const nobject& obj) const {
  // The constant series is locked (protection 135); RESID and C keep their names but take
  // new values (131).
  if (&obj == constant_) return 0;
  // DeleteObject and FindReplaceable refuse any index from 0 up, so the two objects that take new
  // values are still kept from deletion and replacement.
  if (&obj == resid_) return 1;
  if (&obj == coef_) return 2;
  return -1;
}

nobject* workfile::CurrentSampleObject() const { return sample_.get(); }

vstring workfile::CurrentSampleText() const { return sample_ ? sample_->Spec() : vstring(); }

void workfile::RegisterSample(sample* s) {
  // A sample is listed once however often it registers. The page doesn't own these samples, so one
  // that goes away first has to unregister.
  if (std::find(samples_.begin(), samples_.end(), s) == samples_.end()) samples_.push_back(s);
}

void workfile::UnregisterSample(sample* s) { samples_.erase(std::remove(samples_.begin(), samples_.end(), s), samples_.end()); }

series* workfile::PlaceholderSeries() {
  if (!placeholder_) placeholder_ = series::MakeSharedNAView(*this);
  return placeholder_.get();
}

series* workfile::ZeroSeries(bool create) {
  // Made on first demand and kept outside the object list, so name lookups don't find it. With an
  // error pending it is not made, and the result can be null even when create is true.
  if (!zero_ && create && !ErrorCode()) {
    zero_ = std::make_unique<series>(*this);
    zero_->Fill(0.0);
    zero_->SetUserVisible(false);
  }
  return zero_.get();
}

void workfile::DropZeroSeries() { zero_.reset(); }

series* workfile::ScratchSeries(bool create) {
  if (!scratch_ && create) {
    scratch_ = std::make_unique<series>(*this);
    scratch_->SetUserVisible(false);
  }
  return scratch_.get();
}

series_list* workfile::ScratchGroup(bool create) {
  if (!scratchGroup_ && create) {
    // The group is built around the page's one scratch series, which is created along with it if
    // needed.
    series* s = ScratchSeries(true);
    scratchGroup_ = std::make_unique<series_list>(this);
    scratchGroup_->Add(s, 0, vstring(), true, -1, false);
  }
  return scratchGroup_.get();
}
