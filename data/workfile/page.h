#pragma once
// workfile: a page of a workfile — the named objects that share one set of observations, the
// page's current sample and its structure. Every name lookup of the program goes through a page.
// The workbook that holds pages comes later; a page works standalone (tests build one directly).
#include <memory>
#include <string>
#include <vector>

#include "core/base/freq_spec.h"
#include "core/matrix/str_vector.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/identifier_structure.h"
#include "platform/tabrixcommon/vstring.h"

class workbook;
class sample;
class series;
class WFStructure;
class series_list;
class ObjectFilter;

inline constexpr int kTypeWorkfile = 54;
inline constexpr int kTypeAnyMatrixLike = 36;
inline constexpr int kTypeSeriesOrGroup = 12;
inline constexpr int kTypeAlias = 58;
inline constexpr int kMaxPageObservations = 120000000;

class workfile : public ObjectHolder, public ILagValidity {
public:
  explicit workfile(workbook* book = nullptr);
  ~workfile() override;
  workfile(const workfile&) = delete;
  workfile& operator=(const workfile&) = delete;

  // Gives the page its observations: the grid whose period 0 is observation 0, and the count.
  // Builds the structure, the current sample over all observations and the built-in series.
  bool Initialize(const FreqSpec& freq, int observations);
  // Page creation shortcuts: a frequency code and the text of the first period, or undated.
  bool InitializeDated(int freqCode, const char* startText, int observations);
  bool InitializeUndated(int observations);
  // Changes the observation count (resize of a regular page): structure reset, series rebased,
  // samples re-applied.
  bool Resize(int observations);
  // New range of a regular page: new observation i is old observation first + i (first may be
  // negative: observations inserted at the start). Series keep the values of the observations
  // both ranges share, NA elsewhere; the grid moves so that observation 0 keeps its date.
  bool Reframe(int first, int observations);
  // The same observations under a new regular grid (observation 0 at period 0 of freq): any
  // identifier structure is dropped, values keep their order, samples are re-applied.
  bool Redate(const FreqSpec& freq, bool unstructured);
  // Structures the page by identifier series (outermost first; with dated the last one holds
  // dates of freq) and re-applies the samples under the derived frequency.
  bool StructureByIds(const std::vector<IdSeriesRef>& ids, bool dated, const FreqSpec* freq);
  // A regular page becomes a balanced panel of sections cross-sections, identified by new series
  // DATEID and CROSSID (or the next free names).
  bool MakePanelIds(int sections);
  // The first numeric series whose values are the page's observation dates, or none.
  series* FindDateSeries() const;

  const vstring& Name() const { return name_; }
  void SetName(const vstring& text);
  workbook* Workbook() const { return workbook_; }
  int ObsCount() const { return observations_; }
  sample* CurrentSample() const { return sample_.get(); }
  WFStructure* Structure() const { return structure_.get(); }
  const FreqSpec& Frequency() const;
  int FrequencyCode() const;
  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }

  // ---- lookups ----
  // The object of that name (as given, then upper-cased outside quotes); type 0 any, 36 any
  // matrix-like, 12 series or group. With report, a missing object is error 6.
  nobject* FindObject(const vstring& name, int type, bool report);
  // The object when it may be replaced; a protected object is error 481.
  nobject* FindReplaceable(const vstring& name, int type, bool report);
  // 1 when an object was deleted; an object in use is refused with error 11.
  int DeleteObject(const vstring& name, int type, bool report);
  // Takes ownership and lists the object (once).
  bool AddObject(std::unique_ptr<nobject> obj);
  // The next free name: base (upper case, "VAR" when empty) and a number of at least two digits
  // from *counter (1 without one); the number used is stored back.
  vstring LookupName(const vstring& base, int* counter = nullptr) const;
  vstring ResolveName(const vstring& name, bool keepIfFree) const;
  // Objects whose names match a pattern ("*", "?" wildcards); without builtins C and RESID are
  // left out; seriesOnly keeps series, alpha series and links.
  void MatchObjects(std::vector<nobject*>& out, const vstring& pattern, bool seriesOnly, bool builtins,
                    bool clearFirst);
  // For each pattern word, the matching objects whose type is among the type words ("series,
  // alpha", "*" any type, "formula", "dblink", "dslink"); an unknown word is error 1559.
  void SelectObjects(std::vector<nobject*>& out, const vstring& patterns, const vstring& typeWords, bool builtins);
  const std::vector<std::unique_ptr<nobject>>& Objects() const { return objects_; }
  bool HoldsObject(const nobject* obj) const;
  void SetActiveObject(nobject* obj);
  nobject* ActiveObject() const;
  // The untitled object of the last command that made one to keep (an equation estimated without
  // a name): the page holds it as its window would, so DEFAULTEQ and _THIS reach it until the next
  // one replaces it or the page goes. It becomes the active object.
  nobject* KeepUntitled(std::unique_ptr<nobject> obj);
  nobject* Untitled() const { return untitled_.get(); }
  // The equation last made active on the page (the current equation of commands such as WALD and
  // RESIDS), while the page still holds it.
  nobject* ActiveEquation() const;

  // ---- observations ----
  // The 0-based observation of an observation text, or -1 (error 2068 outside the page).
  int ObsIndexOf(const vstring& text);
  vstring ObsText(int i);
  bool IsPanel() const;
  bool IsDated() const;
  int FreqMultiplier() const;
  // The lag test: whether observation i + k exists for i as the same unit's observation.
  bool HasObs(int i, int k) const;
  // The same test for the matrix library's lagged views.
  bool Accepts(int obs, int lag) const override { return HasObs(obs, lag); }
  // Page-length NA values that series without their own array read; never writable.
  const double* SharedNAValues() const { return sharedNA_.data(); }
  series* ConstantSeries() const { return constant_; }
  series* ResidSeries() const { return resid_; }
  // The page's coefficient vector C (751 elements), where estimations keep their coefficients.
  nobject* CoefficientVector() const { return coef_; }
  // The series that list members of missing names stand on (all NA, read-only; made on demand).
  series* PlaceholderSeries();
  // Page-owned helpers made on first request (create): a series of zeros, a scratch series and a
  // scratch group holding it. None of them is listed among the page's objects.
  series* ZeroSeries(bool create);
  void DropZeroSeries();
  series* ScratchSeries(bool create);
  series_list* ScratchGroup(bool create);

  // ---- expression series (page_expression_series.cpp) ----
  // The series a text names or computes: the named series, or with create the page's expression
  // series of the text. With report off a failure leaves no error pending.
  series* GetExprSeries(const vstring& text, bool create, bool report);
  // The expression series of a text such as LOG(X) or D(Y(-1)): made on first request and kept
  // by the page under its normalised text, its values computed again on every request so that
  // it follows its sources. A plain object name gives none; a string result makes an alpha
  // series. On failure no series is left behind.
  series* MakeLink(const vstring& text, bool report);
  // The page's expression series, in the order they were made; none is listed among the objects.
  // Each is an unnamed formula series: its record recomputes it when what it reads changes.
  const std::vector<std::unique_ptr<series>>& AutoSeries() const { return autoSeries_; }
  // Computes an expression series again from its text; false (values left alone) on failure.
  bool RefillExprSeries(series& target);

  // ---- ObjectHolder ----
  bool Contains(const nobject& obj) const override;
  nobject* FindObject(const vstring& name) override { return FindObject(name, 0, false); }
  bool InList(const nobject& obj, List list) const override;
  bool AddToList(nobject& obj, List list) override;
  bool RemoveFromList(nobject& obj, List list) override;
  void MarkChanged() override { modified_ = true; }
  int BuiltinIndex(const nobject& obj) const override;
  vstring NextFreeName(const vstring& base) const override { return LookupName(base); }
  nobject* CurrentSampleObject() const override;
  vstring CurrentSampleText() const override;
  // An object leaves its name or its data changed: its dependents follow (see
  // set_page_dependency_hooks).
  void NotifyDependents(nobject& obj) override;
  bool RenameObject(nobject& obj, const vstring& name, bool check, bool visible) override;

  // The filter that decides which objects the page's object list shows (null: every listed
  // object); set by the WFFILTER command.
  const ObjectFilter* Filter() const { return filter_.get(); }
  void SetFilter(std::unique_ptr<ObjectFilter> filter);

  // Named samples and other objects that follow the page's observations (set by the sample).
  void RegisterSample(sample* s);
  void UnregisterSample(sample* s);

private:
  // A workbook that takes a page in, or lets it go, moves its link.
  friend class workbook;
  int FindIndex(const vstring& name, int type) const;
  void MakeBuiltins();

  workbook* workbook_ = nullptr;
  vstring name_ = "UNTITLED";
  int observations_ = 0;
  bool modified_ = false;
  std::unique_ptr<WFStructure> structure_;
  std::vector<std::unique_ptr<nobject>> objects_;
  std::unique_ptr<nobject> untitled_;
  nobject* activeEquation_ = nullptr;
  std::unique_ptr<sample> sample_;
  std::vector<sample*> samples_;
  std::vector<double> sharedNA_;
  series* constant_ = nullptr;
  series* resid_ = nullptr;
  nobject* coef_ = nullptr;
  std::unique_ptr<series> placeholder_;
  std::unique_ptr<series> zero_;
  std::unique_ptr<series> scratch_;
  std::unique_ptr<series_list> scratchGroup_;
  std::vector<std::unique_ptr<series>> autoSeries_;
  std::unique_ptr<ObjectFilter> filter_;
};

// Computes the values of an expression series over the whole page: target is a numeric series,
// or an alpha series when the expression has a string result. Installed by the language layer;
// false with the thread error set (861 for a string result into a numeric target).
using ExpressionSeriesFiller = bool (*)(workfile& page, const std::string& expression, series& target);
void set_expression_series_filler(ExpressionSeriesFiller filler);

// What the dependency records of a page's objects learn from the page (the command layer
// installs them): whether an object may take a name (false with the error set when it would
// read itself), that the object under a name changed, appeared or left, and that an object is
// leaving its name (deleted or renamed away) while it still exists.
using RenameGuard = bool (*)(workfile& page, nobject& obj, const vstring& name);
using NameChangeNotifier = void (*)(workfile& page, const vstring& name);
using ObjectLeavingNotifier = void (*)(workfile& page, nobject& obj);
void set_page_dependency_hooks(RenameGuard guard, NameChangeNotifier notifier, ObjectLeavingNotifier leaving);

// Whether a page pointer still names a live page (pages register at construction).
bool page_is_alive(const workfile* page);

// The names of SelectObjects, lower case, each followed by one blank.
vstring object_names_text(workfile& page, const vstring& patterns, const vstring& typeWords, bool builtins);

// The current page (process-wide, the interface thread's); none when no workfile is open.
workfile* current_workfile();
void set_current_workfile(workfile* page);
// Makes a page current for a scope and restores the previous one.
class CurrentWorkfileScope {
public:
  explicit CurrentWorkfileScope(workfile* page) : saved_(current_workfile()) { set_current_workfile(page); }
  ~CurrentWorkfileScope() { set_current_workfile(saved_); }
  CurrentWorkfileScope(const CurrentWorkfileScope&) = delete;
  CurrentWorkfileScope& operator=(const CurrentWorkfileScope&) = delete;

private:
  workfile* saved_;
};
// 0 when a current page exists; else 1, with error 20 when report is set.
int require_workfile(bool needObjects, bool report);
// 0 when the current page is not structured by identifiers; else 1 (error 1049 with report).
int require_regular_page(bool report);
