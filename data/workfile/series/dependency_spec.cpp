/*
 * Holds the graph of which object reads which and carries changes along it. A link is kept at both
 * ends: in the reader's sources_, and in the dependents of the source's record, of a placeholder,
 * or of a side table for objects whose header holds another kind of record. Whole updates collect
 * the records reachable from an object, order them and recompute them under one stamp, while
 * single-observation changes go from record to record through UpdateObservation. Deleting or
 * naming an object swaps it with a placeholder in the records that read it.
 */
#include "data/workfile/series/dependency_spec.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

constexpr int kTypeLinkObjectCode = 45;
DefinitionEngine* g_engine = nullptr;
DependencyViewHooks* g_viewHooks = nullptr;

using PlaceholderList = std::vector<std::unique_ptr<phantomDep>>;

// The tables below are never destroyed: workbooks still open at exit close after the static
// objects of this file would be gone.

// Placeholders by page. A page's list empties as the records of its objects go, which all
// happens while the page closes, so no list outlives its page.
std::unordered_map<const workfile*, PlaceholderList>& placeholder_lists() {
  static auto* lists = new std::unordered_map<const workfile*, PlaceholderList>;
  return *lists;
}

// Records alive now: a notification re-checks a record before every call, since an update may
// delete records.
std::unordered_set<const dependencySpec*>& live_records() {
  static auto* records = new std::unordered_set<const dependencySpec*>;
  return *records;
}

// What reads an object whose header keeps another kind of record (a series linked to a file or
// database): kept beside it, by address, and never reached through the object itself.
std::unordered_map<const nobject*, std::vector<nobject*>>& foreign_dependents() {
  static auto* table = new std::unordered_map<const nobject*, std::vector<nobject*>>;
  return *table;
}

// Both pointers are only compared, not followed, so the source may already be gone. Emptied
// entries are erased because RemoveSource and DropSources take an entry for the source as the sign
// that it belongs to this table.
void forget_foreign_dependent(const nobject* source, const nobject* dependent) {
  auto it = foreign_dependents().find(source);
  if (it == foreign_dependents().end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), dependent), list.end());
  if (list.empty()) foreign_dependents().erase(it);
}

// The type a placeholder of obj's name expects: the data kind of series-like objects (numeric or
// alpha), the type code of others.
int expected_type_of(const nobject& obj) {
  if (obj.IsSeries()) return static_cast<const series&>(obj).DataKind();
  return obj.TypeCode();
}

bool is_placeholder(const nobject* obj) { return obj && obj->TypeCode() == kTypePlaceholderObject; }

void erase_one(std::vector<nobject*>& list, const nobject* obj) {
  auto it = std::find(list.begin(), list.end(), obj);
  if (it != list.end()) list.erase(it);
}

// Deletes the placeholder once its last dependent has left, so callers must not touch the
// reference afterwards. The page's entry goes with its last placeholder.
void release_placeholder(workfile* page, phantomDep& placeholder, nobject& dependent) {
  erase_one(placeholder.Dependents(), &dependent);
  if (!placeholder.Dependents().empty()) return;
  auto lists = placeholder_lists().find(page);
  if (lists == placeholder_lists().end()) return;
  PlaceholderList& list = lists->second;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &placeholder) {
      list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  if (list.empty()) placeholder_lists().erase(lists);
}

// The records in dependency order: every record after the records of the set it reads. Records
// on a cycle never become ready and are left out.
std::vector<dependencySpec*> order_records(const std::vector<dependencySpec*>& records) {
  std::unordered_map<const nobject*, int> pending;
  for (dependencySpec* r : records) pending[&r->Owner()] = 0;
  for (dependencySpec* r : records)
    for (const nobject* s : r->SourceObjects())
      if (s != &r->Owner() && pending.count(s)) ++pending[&r->Owner()];
  std::vector<dependencySpec*> order;
  for (dependencySpec* r : records)
    if (pending[&r->Owner()] == 0) order.push_back(r);
  // The list grows while it is walked, hence the index. The countdown relies on each counted
  // source also listing the reader among its dependents.
  for (size_t i = 0; i < order.size(); ++i)
    for (nobject* d : order[i]->Dependents()) {
      auto p = pending.find(d);
      if (p != pending.end() && --p->second == 0) order.push_back(dependency_record(*d));
    }
  return order;
}

// The records reached from obj along dependents, each once, in dependency order.
std::vector<dependencySpec*> update_order(const nobject& obj) {
  std::vector<dependencySpec*> reached;
  // The start object counts as seen, so a cycle leading back to it does not put it in its own
  // update.
  std::unordered_set<const nobject*> seen{&obj};
  std::vector<const nobject*> stack{&obj};
  while (!stack.empty()) {
    const nobject* at = stack.back();
    stack.pop_back();
    for (nobject* d : dependents_of(*at))
      if (seen.insert(d).second) {
        if (dependencySpec* r = dependency_record(*d)) reached.push_back(r);
        stack.push_back(d);
      }
  }
  return order_records(reached);
}

}  // namespace

// A batch of updates announced with one stamp, run in dependency order.
class DependencyBatch {
public:
  static void Run(const std::vector<dependencySpec*>& order, const UpdateStamp& stamp) {
    ErrorSetAside saved;
    std::vector<nobject*> owners;
    // Owners are kept instead of records, since recomputing one record may delete others; each
    // record is looked up again from its owner at its turn.
    for (dependencySpec* r : order) owners.push_back(&r->Owner());
    for (nobject* owner : owners) {
      dependencySpec* r = dependency_record(*owner);
      // The updating_ flag stops a record that is already running from being entered again, and an
      // owner with a newer stamp than the batch is passed over.
      if (!r || !live_records().count(r) || r->updating_ || r->Skips(stamp)) continue;
      r->updating_ = true;
      r->Recompute();
      r->owner_->MarkModified();
      r->updating_ = false;
      ClearError();
      if (live_records().count(r)) r->RefreshViews(true);
    }
  }
};

DefinitionEngine* definition_engine() { return g_engine; }
// The pointer is kept as given and not deleted here, so the engine must live as long as it is set.
// While it is null, Bind fails and the text stays unbound.
void set_definition_engine(DefinitionEngine* engine) { g_engine = engine; }

DependencyViewHooks* dependency_view_hooks() { return g_viewHooks; }
void set_dependency_view_hooks(DependencyViewHooks* hooks) { g_viewHooks = hooks; }

phantomDep::phantomDep(const std::string& name, int expectedType) : expectedType_(expectedType) {
  SetNameRaw(name.substr(0, kMaxObjectNameLength).c_str());
}

// Names must match exactly, letter case included; the deletion code and adopt_placeholder
// upper-case theirs first.
phantomDep* find_placeholder(workfile& page, const std::string& name) {
  auto lists = placeholder_lists().find(&page);
  if (lists == placeholder_lists().end()) return nullptr;
  for (const auto& p : lists->second)
    if (p->GetName().str() == name) return p.get();
  return nullptr;
}

// An existing placeholder keeps the type it has, and expectedType counts only for a new one. The
// dependent is entered on the placeholder's side only: the caller must add the result to the
// dependent's sources, or the placeholder would not be released.
phantomDep* placeholder_for_name(workfile& page, const std::string& name, nobject& dependent, int expectedType) {
  phantomDep* placeholder = find_placeholder(page, name);
  if (!placeholder) {
    placeholder_lists()[&page].push_back(std::make_unique<phantomDep>(name, expectedType));
    placeholder = placeholder_lists()[&page].back().get();
  }
  if (std::find(placeholder->Dependents().begin(), placeholder->Dependents().end(), &dependent) ==
      placeholder->Dependents().end())
    placeholder->Dependents().push_back(&dependent);
  return placeholder;
}

std::vector<phantomDep*> page_placeholders(workfile& page) {
  std::vector<phantomDep*> out;
  auto lists = placeholder_lists().find(&page);
  if (lists != placeholder_lists().end())
    for (const auto& p : lists->second) out.push_back(p.get());
  return out;
}

size_t placeholder_count(workfile& page) {
  auto lists = placeholder_lists().find(&page);
  return lists == placeholder_lists().end() ? 0 : lists->second.size();
}

dependencySpec::dependencySpec(nobject& owner, workfile* page) : owner_(&owner), page_(page) {
  live_records().insert(this);
}

// Unlinks both directions. Readers get the owner's pointer taken out of their sources, are marked
// invalid and, while the page lives and the owner has a name, read a placeholder instead.
dependencySpec::~dependencySpec() {
  live_records().erase(this);
  DropSources(true);
  // Dependents that still list the owner (it goes without being deleted by name, as when its
  // page closes or another object replaces it) read a placeholder of its name from now on.
  const bool pageAlive = page_is_alive(page_);
  // The qualified call avoids virtual dispatch, so it works even when the derived part of the
  // owner has already been destroyed.
  const std::string name = upper_ascii(owner_->nobject::GetName().str());
  const std::vector<nobject*> dependents = dependents_;
  for (nobject* d : dependents) {
    dependencySpec* r = dependency_record(*d);
    if (!r) continue;
    erase_one(r->sources_, owner_);
    r->valid_ = false;
    if (pageAlive && !name.empty()) r->sources_.push_back(placeholder_for_name(*page_, name, *d, kExpectSeries));
  }
}

// Equal stamps are not skipped, which RecomputeNow relies on when it gives owner and update the
// same stamp.
bool dependencySpec::Skips(const UpdateStamp& stamp) const { return stamp < owner_->Stamp(); }

void dependencySpec::Update(const UpdateStamp& stamp) {
  if (updating_ || Skips(stamp)) return;
  {
    ErrorSetAside saved;
    updating_ = true;
    Recompute();
    owner_->MarkModified();
    updating_ = false;
  }
  RefreshViews(true);
  notify_dependents(*owner_);
}

bool dependencySpec::ForgetView(const nobject& view) {
  if (view_ == &view) view_ = nullptr;
  return false;  // the record keeps its sources and dependents
}

void dependencySpec::RefreshViews(bool redraw) {
  if (g_viewHooks) g_viewHooks->RefreshViews(*owner_, view_, redraw);
}

void dependencySpec::RecomputeNow() {
  const UpdateStamp fresh = take_fresh_stamp();
  const UpdateStamp kept = owner_->Stamp();
  // The owner takes the fresh stamp so that Update does not skip it. The old one is put back
  // afterwards if it was set and the record still exists.
  owner_->SetUpdateStamp(fresh);
  Update(fresh);
  if (live_records().count(this) && kept.set) owner_->SetUpdateStamp(kept);
}

bool dependencySpec::SourceDeleted(nobject& source, bool clear) {
  RemoveSource(source);
  const std::string name = upper_ascii(source.GetName().str());
  // A new placeholder remembers the name and the kind of the deleted source, so an object given
  // that name later can be checked and take its place.
  if (page_ && !name.empty()) sources_.push_back(placeholder_for_name(*page_, name, *owner_, expected_type_of(source)));
  return true;
}

bool dependencySpec::SourceReplaced(phantomDep& placeholder, nobject& object) {
  RemoveSource(placeholder);
  return AddSource(object);
}

bool dependencySpec::RebuildSources() {
  DropSources(true);
  return true;
}

// Links one source at both ends and succeeds without change when it is already there. Only a
// direct read of the owner is refused here; longer cycles are for the caller to find with
// SourcesInclude.
bool dependencySpec::AddSource(nobject& source) {
  if (&source == owner_) {
    SetErrorText(kErrCircularReference, vstring(), vstring("for " + owner_->GetName().str()));
    return false;
  }
  if (std::find(sources_.begin(), sources_.end(), &source) != sources_.end()) return true;
  if (is_placeholder(&source)) {
    auto& deps = static_cast<phantomDep&>(source).Dependents();
    if (std::find(deps.begin(), deps.end(), owner_) == deps.end()) deps.push_back(owner_);
    sources_.push_back(&source);
    return true;
  }
  // A source without a record gets one, as it needs a place to list its dependents; null means its
  // header is missing or taken by another kind, and the side table is used.
  dependencySpec* record = ensure_dependency_record(source, page_);
  sources_.push_back(&source);
  if (record) {
    record->AddDependent(*owner_);
  } else {
    auto& list = foreign_dependents()[&source];
    if (std::find(list.begin(), list.end(), owner_) == list.end()) list.push_back(owner_);
  }
  return true;
}

void dependencySpec::RemoveSource(nobject& source) {
  auto it = std::find(sources_.begin(), sources_.end(), &source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  if (foreign_dependents().count(&source)) {
    forget_foreign_dependent(&source, owner_);
    return;
  }
  if (is_placeholder(&source)) {
    release_placeholder(page_, static_cast<phantomDep&>(source), *owner_);
    return;
  }
  if (dependencySpec* record = dependency_record(source)) {
    record->RemoveDependent(*owner_);
    if (record->IsEmpty()) drop_empty_record(source);
  }
}

// With deleteEmpty false, emptied records stay on their objects, as BindNames may link the same
// sources again right after.
void dependencySpec::DropSources(bool deleteEmpty) {
  while (!sources_.empty()) {
    nobject* source = sources_.back();
    sources_.pop_back();
    // Looked up by address first: such a source may be gone already (its page closing).
    if (foreign_dependents().count(source)) {
      forget_foreign_dependent(source, owner_);
    } else if (is_placeholder(source)) {
      release_placeholder(page_, static_cast<phantomDep&>(*source), *owner_);
    } else if (dependencySpec* record = dependency_record(*source)) {
      record->RemoveDependent(*owner_);
      if (deleteEmpty && record->IsEmpty()) drop_empty_record(*source);
    }
  }
}

bool dependencySpec::AddSourcesByName(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    nobject* obj = page_ ? page_->FindObject(vstring(name), 0, false) : nullptr;
    // Stops at the first object that is refused; the sources added before it stay. Names without
    // an object become placeholders and do not fail.
    if (obj && !AddSource(*obj)) return false;
    if (!obj && page_) AddSource(*placeholder_for_name(*page_, name, *owner_, kExpectSeries));
  }
  return true;
}

// Walks the sources depth first, entering each record once so that existing cycles end. For A = B
// + 1 and B = A * 2, asking A about itself goes to B, finds A among its sources and gives true.
bool dependencySpec::SourcesInclude(const nobject& target) const {
  std::unordered_set<const dependencySpec*> seen{this};
  std::vector<const dependencySpec*> stack{this};
  while (!stack.empty()) {
    const dependencySpec* at = stack.back();
    stack.pop_back();
    for (const nobject* s : at->sources_) {
      if (s == &target) return true;
      if (const dependencySpec* r = dependency_record(*s); r && seen.insert(r).second) stack.push_back(r);
    }
  }
  return false;
}

void dependencySpec::AddDependent(nobject& dependent) {
  if (std::find(dependents_.begin(), dependents_.end(), &dependent) == dependents_.end())
    dependents_.push_back(&dependent);
}

void dependencySpec::RemoveDependent(nobject& dependent) { erase_one(dependents_, &dependent); }

RpnDepSpec::RpnDepSpec(nobject& owner, workfile* page, std::string text)
    : dependencySpec(owner, page), text_(std::move(text)) {}

// Only stores the text: sources and names are cleared, and the record reads nothing until Bind or
// BindNames runs.
void RpnDepSpec::SetDefinition(std::string text) {
  DropSources(false);
  text_ = std::move(text);
  names_.clear();
  bound_ = false;
  SetValid(true);
  SetCircular(false);
}

bool RpnDepSpec::Bind() {
  // A pending error stops the binding before anything changes, so callers clear errors first.
  if (ErrorCode() || text_.empty() || !Page() || !definition_engine()) return false;
  std::vector<std::string> names;
  bool readsOwner = false;
  if (!definition_engine()->SourceNames(*Page(), Owner(), text_, IsFormula(), names, readsOwner)) {
    SetValid(false);
    return false;
  }
  if (readsOwner) {
    SetErrorText(kErrCircularReference, vstring(), vstring("for " + Owner().GetName().str()));
    return false;
  }
  return BindNames(std::move(names));
}

bool RpnDepSpec::BindNames(std::vector<std::string> names) {
  DropSources(false);
  // unique removes only neighbours, so the names are sorted first: {Y, X, Y} becomes {X, Y}.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names_ = std::move(names);
  // Set before the sources are added, so a circular definition still counts as bound and
  // RebuildSources reuses its names.
  bound_ = true;
  SetValid(true);
  if (!AddSourcesByName(names_)) {
    SetCircular(true);
    return false;
  }
  // Checked once all sources are linked, since a longer cycle shows only through them. The sources
  // stay linked, which lets a later check find the cycle gone.
  SetCircular(SourcesInclude(Owner()));
  if (Circular()) {
    SetErrorText(kErrCircularReference, vstring(), vstring("for " + Owner().GetName().str()));
    return false;
  }
  return true;
}

RpnDepSpec::ObservationReach RpnDepSpec::ObservationsReading(nobject& source, int obs, std::vector<int>& reading) {
  DefinitionEngine* engine = definition_engine();
  if (text_.empty() || !engine || !Page() || source.Stamp() < Owner().Stamp() || !Valid() || Circular())
    return ObservationReach::None;
  bool whole = false;
  const std::vector<int> offsets = engine->ReadOffsets(*Page(), Owner(), text_, IsFormula(), source.GetName().str(), whole);
  ClearError();
  if (whole) {
    RecomputeNow();
    return ObservationReach::Whole;
  }
  // An observation k reads the source at k + lag, so a change at obs reaches k = obs - lag. With
  // lag -1, a change at 10 reaches 11; with 100 observations, a change at 99 would reach 100 and
  // is dropped.
  for (int lag : offsets)
    if (const int k = obs - lag; k >= 0 && k < Page()->ObsCount()) reading.push_back(k);
  return reading.empty() ? ObservationReach::None : ObservationReach::Some;
}

bool RpnDepSpec::RebuildSources() {
  if (text_.empty()) return dependencySpec::RebuildSources();
  return bound_ ? BindNames(names_) : Bind();
}

bool RpnDepSpec::SourceDeleted(nobject& source, bool clear) {
  dependencySpec::SourceDeleted(source, clear);
  SetValid(false);
  RecomputeNow();
  return true;
}

bool RpnDepSpec::SourceReplaced(phantomDep& placeholder, nobject& object) {
  if (!dependencySpec::SourceReplaced(placeholder, object)) return false;
  for (const nobject* s : SourceObjects())
    if (is_placeholder(s) && s->GetName().str().find("::") == std::string::npos) {
      // Still missing an operand; it computes with NA there, as a definition read from a file.
      RecomputeNow();
      return false;
    }
  SetValid(true);
  // The new object may itself read the owner, so the cycle is looked for again.
  SetCircular(SourcesInclude(Owner()));
  RecomputeNow();
  return true;
}

dependencySpec* dependency_record(const nobject& obj) {
  const NobHeader* h = obj.header();
  return h ? dynamic_cast<dependencySpec*>(h->dependency) : nullptr;
}

void drop_empty_record(nobject& obj) {
  NobHeader* h = obj.header();
  dependencySpec* record = dependency_record(obj);
  if (!h || !record || !record->IsEmpty()) return;
  // Detached before the delete, so lookups made while the destructor runs do not find the record.
  h->dependency = nullptr;
  delete record;
}

// The reference is to the live list; callers that change links while walking it must copy it
// first, as notify_observation_changed and forget_dependents do.
const std::vector<nobject*>& dependents_of(const nobject& obj) {
  static const std::vector<nobject*> none;
  if (const dependencySpec* record = dependency_record(obj)) return record->Dependents();
  auto it = foreign_dependents().find(&obj);
  return it == foreign_dependents().end() ? none : it->second;
}

void notify_dependents(nobject& obj) {
  if (dependents_of(obj).empty()) return;
  DependencyBatch::Run(update_order(obj), take_fresh_stamp());
}

void recompute_records(const std::vector<dependencySpec*>& records) {
  // Records on a cycle are left out of the order and are not recomputed.
  DependencyBatch::Run(order_records(records), take_fresh_stamp());
}

// Only direct dependents are called here; sample and group records pass their own change on from
// UpdateObservation.
void notify_observation_changed(nobject& obj, int obs) {
  const std::vector<nobject*> dependents = dependents_of(obj);
  ErrorSetAside saved;
  for (nobject* d : dependents) {
    if (dependencySpec* r = dependency_record(*d); r && live_records().count(r)) r->UpdateObservation(obj, obs);
    ClearError();
  }
  // Looked up after the loop, since the updates may have deleted it.
  if (dependencySpec* own = dependency_record(obj)) own->RefreshViews(true);
}

bool register_view(nobject& obj, nobject& view) {
  dependencySpec* record = ensure_dependency_record(obj, dynamic_cast<workfile*>(obj.GetHolder()));
  if (!record) return false;
  record->SetView(&view);
  return true;
}

// Must run while obj still has its name, since SourceDeleted makes the placeholder from it. The
// list is copied because SourceDeleted takes the dependent out of it.
void forget_dependents(nobject& obj) {
  if (obj.TypeCode() == kTypeValMapObject) forget_value_map(static_cast<ValMap&>(obj));
  const std::vector<nobject*> dependents = dependents_of(obj);
  if (dependents.empty()) return;
  ErrorSetAside saved;
  for (nobject* d : dependents) {
    if (dependencySpec* r = dependency_record(*d); r && live_records().count(r)) r->SourceDeleted(obj, true);
    ClearError();
  }
}

void adopt_placeholder(workfile& page, nobject& obj) {
  const std::string name = upper_ascii(obj.GetName().str());
  phantomDep* placeholder = find_placeholder(page, name);
  if (!placeholder) return;
  // A group member's name is taken only by a series-like object.
  if (placeholder->ExpectedType() == kExpectGroupMember && !obj.IsSeries()) return;
  ErrorSetAside saved;
  const std::vector<nobject*> dependents = placeholder->Dependents();
  for (nobject* d : dependents) {
    // Looked up again at each turn, as the previous SourceReplaced may have released the last
    // dependent and deleted the placeholder.
    placeholder = find_placeholder(page, name);
    if (!placeholder) break;
    if (dependencySpec* r = dependency_record(*d); r && live_records().count(r)) r->SourceReplaced(*placeholder, obj);
    ClearError();
  }
}

void notify_placeholder_dependents(workfile& page, const std::string& name) {
  phantomDep* placeholder = find_placeholder(page, name);
  if (!placeholder) return;
  ErrorSetAside saved;
  const std::vector<nobject*> dependents = placeholder->Dependents();
  for (nobject* d : dependents) {
    if (dependencySpec* r = dependency_record(*d); r && live_records().count(r)) r->RecomputeNow();
    ClearError();
  }
}

bool placeholder_accepts(workfile& page, const nobject& obj, const std::string& name) {
  phantomDep* placeholder = find_placeholder(page, name);
  if (!placeholder) return true;
  const int wanted = placeholder->ExpectedType();
  const int code = obj.TypeCode();
  const int kind = expected_type_of(obj);
  if (wanted == code || wanted == kind) return true;
  if (wanted == kExpectGroupMember && obj.IsSeries()) {
    // The first series-like object accepted fixes the type: from then on the placeholder expects
    // that type code and refuses a series that matches it by neither code nor data kind.
    placeholder->SetExpectedType(code);
    return true;
  }
  auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
  };
  std::string type = lower(object_type_word(code, false).str());
  if (code == kTypeLinkObjectCode)
    type += kind == kExpectSeries ? "(series)" : kind == kTypeAlphaObject ? "(alpha)" : "(unknown type)";
  const std::string text =
      wanted == kExpectGroupMember
          ? "You may not name a " + type + " " + name + " while a group contains an object named " + name
          : "You may not name a " + type + " " + name + " while other objects depend on a " +
                lower(object_type_word(wanted, false).str()) + " named " + name;
  SetErrorText(kErrNamedMessage, vstring(text), vstring());
  return false;
}

// Follows sources through other records as SourcesInclude does, but looks for a placeholder by
// exact name.
bool reads_placeholder(const nobject& obj, const std::string& name) {
  const dependencySpec* record = dependency_record(obj);
  if (!record) return false;
  std::unordered_set<const dependencySpec*> seen{record};
  std::vector<const dependencySpec*> stack{record};
  while (!stack.empty()) {
    const dependencySpec* at = stack.back();
    stack.pop_back();
    for (const nobject* s : at->SourceObjects()) {
      if (is_placeholder(s) && s->GetName().str() == name) return true;
      if (const dependencySpec* r = dependency_record(*s); r && seen.insert(r).second) stack.push_back(r);
    }
  }
  return false;
}
