#pragma once
// Dependency records. An object that keeps its contents in step with others (a formula series, a
// sample following its IF condition, a group) holds a record in its header that lists the
// objects it reads (its sources); the record of every source lists the objects reading it (its
// dependents). A change travels from the changed object outwards, and update stamps let a
// record that was recomputed after the change skip it. Names that do not exist yet stand as
// placeholders, so a definition written before its operands comes alive when they are made.
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "core/objects/update_stamp.h"

class workfile;

inline constexpr int kTypePlaceholderObject = 57;
inline constexpr int kExpectSeries = 44;        // the type a placeholder of a missing name expects
inline constexpr int kExpectGroupMember = 207;  // a placeholder standing for a group member

// Sets the pending error aside for a scope and puts it back at the end, whatever was raised in
// between: a record's failure never becomes the failure of the change that reached it.
class ErrorSetAside {
public:
  ErrorSetAside() { SaveError(saved_); }
  ~ErrorSetAside() { RestoreError(saved_); }
  ErrorSetAside(const ErrorSetAside&) = delete;
  ErrorSetAside& operator=(const ErrorSetAside&) = delete;

private:
  ErrorState saved_;
};

// What records need of the expression engine (the command layer installs it): the data layer
// keeps definitions as text.
class DefinitionEngine {
public:
  virtual ~DefinitionEngine() = default;
  // The upper-case names text reads: a formula is the right side of owner's assignment, other
  // texts are plain expressions. False with the error set when the text does not compile;
  // readsOwner tells that a formula reads its own series directly.
  virtual bool SourceNames(workfile& page, nobject& owner, const std::string& text, bool formula,
                           std::vector<std::string>& names, bool& readsOwner) = 0;
  // Computes the owner series from its formula over the whole page, or at observation obs
  // only (obs >= 0); false when it does not compute.
  virtual bool Compute(workfile& page, nobject& owner, const std::string& formula, int obs = -1) = 0;
  // The offsets at which text reads source (0 for source itself, -1 for source(-1)); whole
  // tells that text reads source through a function of the whole series, so that a change of
  // one observation may change every observation of the owner.
  virtual std::vector<int> ReadOffsets(workfile& page, nobject& owner, const std::string& text, bool formula,
                                       const std::string& source, bool& whole) = 0;
};
DefinitionEngine* definition_engine();
void set_definition_engine(DefinitionEngine* engine);

// How recomputed objects reach the views that show them: the object's own window and a view
// registered with its record (a group's graph or report shown outside the group's window). The
// window layer installs it; the console has no windows and installs none.
class DependencyViewHooks {
public:
  virtual ~DependencyViewHooks() = default;
  // owner changed; view is the registered view (null when none). With redraw the windows are
  // redrawn at once, else marked to be redrawn when next painted.
  virtual void RefreshViews(nobject& owner, nobject* view, bool redraw) = 0;
};
DependencyViewHooks* dependency_view_hooks();
void set_dependency_view_hooks(DependencyViewHooks* hooks);  // not owned; null removes them

// A name that records read while no object has it. It lives in its page's placeholder list as
// long as some record lists it, and hands its dependents to the object that takes the name.
class phantomDep final : public nobject {
public:
  phantomDep(const std::string& name, int expectedType);
  int TypeCode() const override { return kTypePlaceholderObject; }
  int ExpectedType() const { return expectedType_; }
  void SetExpectedType(int type) { expectedType_ = type; }
  std::vector<nobject*>& Dependents() { return dependents_; }

private:
  int expectedType_;
  std::vector<nobject*> dependents_;
};

// The page's placeholder of a name (upper case), or null.
phantomDep* find_placeholder(workfile& page, const std::string& name);
// The placeholder of name with dependent among its dependents (made when missing).
phantomDep* placeholder_for_name(workfile& page, const std::string& name, nobject& dependent, int expectedType);
// The page's placeholders.
std::vector<phantomDep*> page_placeholders(workfile& page);
// The number of placeholders the page holds (tests).
size_t placeholder_count(workfile& page);

class dependencySpec : public DependencySpec {
public:
  dependencySpec(nobject& owner, workfile* page);
  // Leaves the sources; dependents that still list the owner switch to a placeholder of its name.
  ~dependencySpec() override;
  dependencySpec(const dependencySpec&) = delete;
  dependencySpec& operator=(const dependencySpec&) = delete;

  nobject& Owner() const { return *owner_; }
  workfile* Page() const { return page_; }
  // A record made before its owner was placed in a page learns the page when it is bound.
  void AdoptPage(workfile* page) {
    if (!page_) page_ = page;
  }
  const std::vector<nobject*>& SourceObjects() const { return sources_; }
  const std::vector<nobject*>& Dependents() const { return dependents_; }
  bool Valid() const { return valid_; }
  bool Circular() const { return circular_; }
  int32_t LastError() const { return lastError_; }
  // The view shown outside the owner's window that follows the owner (not owned; null when none).
  nobject* View() const { return view_; }
  void SetView(nobject* view) { view_ = view; }
  bool ForgetView(const nobject& view) override;
  // Tells the owner's windows and the registered view that the owner changed.
  void RefreshViews(bool redraw);

  // ---- the protocol ----
  // The owner is recomputed after a change announced with stamp; what reads the owner follows.
  void Update(const UpdateStamp& stamp);
  // Observation obs of source changed; true when the owner changed.
  virtual bool UpdateObservation(nobject& source, int obs) { return false; }
  // source is leaving its name (deleted or renamed away): a placeholder of the name takes its place.
  virtual bool SourceDeleted(nobject& source, bool clear);
  // The object now holding placeholder's name takes its place among the sources.
  virtual bool SourceReplaced(phantomDep& placeholder, nobject& object);
  // Gathers the sources from the owner's definition again.
  virtual bool RebuildSources();
  // A record with nothing to do: no definition, no sources, no dependents, no view.
  virtual bool IsEmpty() const { return sources_.empty() && dependents_.empty() && !view_; }
  // Recomputes the owner once as if its sources changed, keeping its update stamp.
  void RecomputeNow();

  // ---- sources ----
  // Adds a source (once); the source's record lists the owner. The owner itself is error 1055.
  bool AddSource(nobject& source);
  void RemoveSource(nobject& source);
  // Leaves every source; with deleteEmpty sources whose records became empty lose them.
  void DropSources(bool deleteEmpty);
  // Names (upper case) become sources: existing objects of the page, placeholders for others.
  bool AddSourcesByName(const std::vector<std::string>& names);
  // Whether the owner reads target through its sources, directly or through their records.
  // Each record is visited once per query, so the walk ends on a graph that holds a cycle.
  bool SourcesInclude(const nobject& target) const;
  bool DependsOn(const nobject& other) const override { return SourcesInclude(other); }
  std::vector<nobject*> SourceList() const override { return sources_; }

  void AddDependent(nobject& dependent);
  void RemoveDependent(nobject& dependent);

protected:
  // Computes the owner from its definition (the part of Update after the skip rule).
  virtual void Recompute() {}
  // Whether an update announced with stamp finds the owner already newer.
  bool Skips(const UpdateStamp& stamp) const;
  void SetCircular(bool circular) { circular_ = circular; }
  void SetValid(bool valid) { valid_ = valid; }
  void SetLastError(int32_t code) { lastError_ = code; }
  friend class DependencyBatch;

private:
  nobject* owner_;
  nobject* view_ = nullptr;
  workfile* page_;
  std::vector<nobject*> sources_;
  std::vector<nobject*> dependents_;
  bool valid_ = true;
  bool circular_ = false;
  bool updating_ = false;
  int32_t lastError_ = 0;
};

// An expression record: the owner follows a definition text (a formula, an IF condition).
// Sources are known once the text is bound: a definition read from a file is bound the first
// time its page's records are consulted.
class RpnDepSpec : public dependencySpec {
public:
  RpnDepSpec(nobject& owner, workfile* page, std::string text);
  vstring Text() const override { return vstring(text_); }
  const std::string& Expression() const { return text_; }
  // The upper-case names the definition reads (known once bound; kept when a source is deleted,
  // so that re-creating it brings the owner back).
  bool SourcesKnown() const { return bound_; }
  const std::vector<std::string>& Sources() const { return names_; }
  // A new definition (empty: none); sources are found at the next bind.
  void SetDefinition(std::string text);
  // Compiles the definition and registers its sources; error 1055 when the owner would read
  // itself. False with the error set.
  bool Bind();
  // Binds with names already known (the caller compiled the text).
  bool BindNames(std::vector<std::string> names);
  bool RebuildSources() override;
  bool SourceDeleted(nobject& source, bool clear) override;
  bool SourceReplaced(phantomDep& placeholder, nobject& object) override;
  bool IsEmpty() const override { return text_.empty() && dependencySpec::IsEmpty(); }

protected:
  // Whether the definition is read as a formula of the owner (else a plain expression).
  virtual bool IsFormula() const { return true; }
  // What a change of observation obs of source reaches: nothing (no definition, the owner newer
  // than the source, a record that cannot compute), the whole owner (recomputed here: the source
  // is read through a function of the whole series), or the observations listed in reading.
  enum class ObservationReach { None, Whole, Some };
  ObservationReach ObservationsReading(nobject& source, int obs, std::vector<int>& reading);

private:
  std::string text_;
  std::vector<std::string> names_;
  bool bound_ = false;
};

// view (shown outside obj's window) follows obj's changes: obj gets a record when it has none.
// False when obj's header holds another kind of record.
bool register_view(nobject& obj, nobject& view);

// The record an object holds (null when none or when its header holds another kind of record).
dependencySpec* dependency_record(const nobject& obj);
// The object's record, made when missing (null when its header holds another kind of record).
dependencySpec* ensure_dependency_record(nobject& obj, workfile* page);
// The objects whose records read obj.
const std::vector<nobject*>& dependents_of(const nobject& obj);
// Drops the record when it has nothing to do.
void drop_empty_record(nobject& obj);

// Recomputes what reads obj, each record once and after every record it reads. Errors of the
// records are cleared; the error pending before is kept.
void notify_dependents(nobject& obj);
// Recomputes the records, each after the records of the set it reads.
void recompute_records(const std::vector<dependencySpec*>& records);
// One observation of obj changed: only the observations that read it are recomputed.
void notify_observation_changed(nobject& obj, int obs);
// obj is leaving its name: what reads it switches to a placeholder of the name and is cleared.
void forget_dependents(nobject& obj);
// The placeholder of obj's name hands its dependents to obj (they are recomputed).
void adopt_placeholder(workfile& page, nobject& obj);
// The name left the page: what reads its placeholder is recomputed (it reads NA there now).
void notify_placeholder_dependents(workfile& page, const std::string& name);
// Whether obj may take name: a placeholder of the name expecting another type refuses it with
// error 998 (a group member's placeholder takes any series-like object).
bool placeholder_accepts(workfile& page, const nobject& obj, const std::string& name);
// Whether obj reads (through its record) the placeholder of name.
bool reads_placeholder(const nobject& obj, const std::string& name);
