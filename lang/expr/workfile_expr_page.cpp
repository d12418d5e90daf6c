/*
 * Lets the expression engine work on a workfile page by turning its rows, dates, objects, samples
 * and value maps into the engine's own types. Lookups return an ExprObjectRef whose handle and
 * value pointers lead back into the page's objects, so they are good only while those objects
 * live. The engine then passes the handle back to the calls that read, write or delete, and these
 * cast it without testing the type. A page without a panel structure is treated as one section.
 * Calls that can fail return an empty result, and many also leave an error in the shared error
 * state.
 */
#include "lang/expr/workfile_expr_page.h"

#include <cstdio>
#include <utility>
#include <memory>

#include "core/base/date_pair.h"
#include "core/base/date_parse.h"
#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"

namespace {

// Width an alpha series created by an assignment starts with; SetText widens it as needed.
constexpr int kNewAlphaWidth = 8;

}  // namespace

int WorkfileExprPage::ObsCount() const { return page_.ObsCount(); }

// A page without a structure, or with one that is not a panel, counts as a single cross-section.
int WorkfileExprPage::CrossSections() const {
  WFStructure* s = page_.Structure();
  return s && s->IsPanel() ? s->SectionCount() : 1;
}

bool WorkfileExprPage::HasObs(int i, int k) const { return page_.HasObs(i, k); }

int WorkfileExprPage::PeriodPosition(int row) const {
  WFStructure* s = page_.Structure();
  return s && s->IsPanel() ? s->ObsPeriod(row) : row;
}

// Counts from 0 within the row's section: in a section covering rows 3 to 5, row 4 has position 1.
// Without a panel, or when the section has no range, the row number itself is the position.
int WorkfileExprPage::PositionInSection(int row) const {
  WFStructure* s = page_.Structure();
  if (!s || !s->IsPanel()) return row;
  int first = 0;
  int last = 0;
  return s->SectionRange(s->SectionOf(row), first, last) ? row - first : row;
}

int WorkfileExprPage::SectionOf(int row) const {
  WFStructure* s = page_.Structure();
  return s && s->IsPanel() ? s->SectionOf(row) : 0;
}

int WorkfileExprPage::FrequencyCode() const { return page_.FrequencyCode(); }

int WorkfileExprPage::PeriodsPerYear() const {
  const FreqSpec& f = page_.Frequency();
  // Multiples of a unit, such as every second quarter, have no fixed place in the year here. They
  // give 0, as units not listed below do, and SeasonOf then answers 1.
  if (f.mult != 1) return 0;
  switch (f.unit) {
    case tabrix::cal::FreqAnnual: return 1;
    case tabrix::cal::FreqSemiAnnual: return 2;
    case tabrix::cal::FreqQuarterly: return 4;
    case tabrix::cal::FreqMonthly: return 12;
    default: return 0;
  }
}

int WorkfileExprPage::SeasonOf(int row) const {
  WFStructure* s = page_.Structure();
  const int periods = PeriodsPerYear();
  if (!s || periods <= 0) return 1;
  const DatePair d = s->ObsDate(row, false);
  int year = 0;
  int month = 0;
  int day = 0;
  date_ymd(d.day, year, month, day);
  // Integer division maps the month of the row's start date to a season from 1. For August in
  // quarterly data, (8 - 1) / 3 + 1 = 3; in monthly data the divisor is 1 and the result is 8.
  return (month - 1) / (12 / periods) + 1;
}

DatePair WorkfileExprPage::ObsDate(int row, bool end) const {
  WFStructure* s = page_.Structure();
  return s ? s->ObsDate(row, end) : DatePair();
}

namespace {

// Kinds without their own array read the page's shared NA values and cannot be assigned.
ExprObjectRef SeriesRef(series& s) {
  ExprObjectRef ref;
  ref.handle = &s;
  ref.kind = ExprObjectKind::kSeries;
  // A null pointer here marks a series without an array of its own. The values are then taken from
  // the const view, and the cast only fits the type of the field, since readOnly is set for such a
  // series.
  double* own = s.MutableValues();
  ref.values = own ? own : const_cast<double*>(s.Values());
  ref.length = s.Length();
  ref.readOnly = !own || !s.CanModify();
  return ref;
}

// A link reads the values it computes (all NA while it cannot be computed); they stay valid
// until the link computes again.
ExprObjectRef LinkValues(seriesLink& link) {
  // The link is acquired before its values are read and released straight after, so the pointers
  // below are used without holding it.
  link.Acquire();
  const series* values = link.CachedValues();
  link.ReleaseLink();
  ExprObjectRef ref;
  if (values && values->IsAlpha()) {
    ref.kind = ExprObjectKind::kAlpha;
    // AlphaAt and SetAlphaAt turn the handle back into an nobject first, so it is stored as one.
    ref.handle = static_cast<nobject*>(const_cast<series*>(values));
  } else if (values) {
    ref = SeriesRef(*const_cast<series*>(values));
  } else {
    ref.kind = ExprObjectKind::kSeries;
    ref.handle = &link;
    // A link without values still gets an array of full page length, so each row can be read and
    // gives NA.
    ref.values = const_cast<double*>(link.Page()->SharedNAValues());
    ref.length = link.Page()->ObsCount();
  }
  // Has to come last, because SeriesRef replaces the whole reference and may have marked the
  // series as writable.
  ref.readOnly = true;
  return ref;
}

}  // namespace

ExprObjectRef WorkfileExprPage::ExpressionSeries(const std::string& text) {
  series* s = page_.MakeLink(vstring(text), true);
  // Text results are turned away: an expression series is read as numbers, so an alpha series
  // counts as no result.
  if (!s || s->IsAlpha()) return ExprObjectRef();
  ExprObjectRef ref = SeriesRef(*s);
  ref.readOnly = true;
  return ref;
}

ExprObjectRef WorkfileExprPage::ZeroSeries() {
  series* s = page_.ZeroSeries(true);
  if (!s) return ExprObjectRef();
  ExprObjectRef ref = SeriesRef(*s);
  // Overrides what SeriesRef found, so the page's zero series cannot become the target of an
  // assignment.
  ref.readOnly = true;
  return ref;
}

// Null tells the engine that the page has no dates; DateOfText uses the same test before it parses
// anything.
const tabrix::cal::FreqGrid* WorkfileExprPage::DateGrid() const {
  return page_.Structure() && page_.IsDated() ? &page_.Frequency() : nullptr;
}

DatePair WorkfileExprPage::DateOfText(const std::string& text, bool end) const {
  if (!DateGrid()) return DatePair();
  int day = -1;
  int ms = -1;
  // The date order from the current settings goes along as a hint, because a text such as 01/02
  // can be read in two ways. The page frequency is passed as well. Text that cannot be parsed
  // gives a default DatePair.
  const int hints = DateHintFromOrder(CurrentDateSettings().dateOrder);
  if (!date_parse(&day, &ms, text.c_str(), -1, nullptr, false, end, &page_.Frequency(), hints)) return DatePair();
  return DatePair(day, ms);
}

ExprObjectRef WorkfileExprPage::Find(const std::string& name) {
  ExprObjectRef ref;
  nobject* object = page_.FindObject(vstring(name), 0, false);
  if (!object) return ref;
  ref.handle = object;
  ref.readOnly = !object->CanModify();
  // Links leave before the switch because their reference describes the computed values and is
  // always read-only.
  if (object->TypeCode() == kTypeLinkObject) return LinkValues(*static_cast<seriesLink*>(object));
  switch (object->TypeCode()) {
    case kTypeSeriesObject:
      // SeriesRef builds the reference anew, including readOnly, so the values set above do not
      // survive for a series.
      ref = SeriesRef(*static_cast<series*>(object));
      break;
    case kTypeAlphaObject:
      // An alpha series passes no array, only its handle; its texts are fetched row by row through
      // AlphaAt.
      ref.kind = ExprObjectKind::kAlpha;
      break;
    case kTypeSampleObject:
      ref.kind = ExprObjectKind::kSample;
      break;
    case kTypeGroupObject: {
      auto* list = static_cast<series_list*>(object);
      // The member list is a copy made at lookup time, but the values inside it still point to the
      // arrays of the member series.
      auto members = std::make_shared<std::vector<ExprGroupMember>>();
      for (int i = 0; i < list->Count(); ++i) {
        ExprGroupMember m;
        m.name = list->ItemName(i).str();
        m.lag = list->Lag(i);
        nobject* member = list->Member(i);
        if (member && member->TypeCode() == kTypeSeriesObject) {
          m.values = static_cast<series*>(member)->Values();
        } else if (member && member->TypeCode() == kTypeAlphaObject) {
          m.alpha = member;
        }
        // A member that is neither numeric nor alpha is added without values, so positions in the
        // copy match those in the group.
        members->push_back(m);
      }
      ref.kind = ExprObjectKind::kGroup;
      ref.members = std::move(members);
      break;
    }
    case kObjCoef:
    case kObjVector:
    case kObjRowVector: {
      auto* vector = static_cast<BaseMatrix*>(object);
      ref.kind = ExprObjectKind::kCoefVector;
      // Points into the object's own payload, so the elements are not copied and the object must
      // outlive the reference.
      ref.values = vector->Payload();
      ref.length = static_cast<int>(vector->Length());
      break;
    }
    case kObjScalar:
      ref.kind = ExprObjectKind::kScalar;
      // Scalars and strings are copied into the reference, so a later change of the object is not
      // seen through it.
      ref.scalar = static_cast<Scalar*>(object)->Value();
      break;
    case kObjString:
      ref.kind = ExprObjectKind::kString;
      ref.text = static_cast<StringObj*>(object)->Text().str();
      break;
    default:
      // The handle stays set, which lets a caller tell an object of another type from a name that
      // was not found.
      ref.kind = ExprObjectKind::kOther;
      break;
  }
  return ref;
}

ExprObjectRef WorkfileExprPage::CreateSeries(const std::string& name, bool alpha) {
  std::unique_ptr<series> created;
  if (alpha) created = std::make_unique<seriesAlpha>(page_, kNewAlphaWidth);
  else created = std::make_unique<series>(page_);
  if (!created->SetName(vstring(name), true)) return ExprObjectRef();
  // The page takes over ownership here and the local pointer is empty afterwards, which is why the
  // new series is looked up by name. If naming it fails, the unique_ptr frees the series.
  if (!page_.AddObject(std::move(created))) return ExprObjectRef();
  return Find(name);
}

ExprObjectRef WorkfileExprPage::MissingSeries() {
  // No object stands behind this reference, so the handle is not set. The array is shared by the
  // whole page, and readOnly keeps assignments away from it.
  ExprObjectRef ref;
  ref.kind = ExprObjectKind::kSeries;
  ref.values = const_cast<double*>(page_.SharedNAValues());
  ref.length = page_.ObsCount();
  ref.readOnly = true;
  return ref;
}

bool WorkfileExprPage::Delete(void* handle) {
  auto* object = static_cast<nobject*>(handle);
  // Deletion goes by name through the page, and only the answer 1 counts as done. The handle is
  // read for that name, so the object must still exist.
  return page_.DeleteObject(object->GetName(), 0, false) == 1;
}

std::string WorkfileExprPage::AlphaAt(void* handle, int row) const {
  // The casts go back step by step from the stored nobject and nothing checks them, so the handle
  // must come from a reference of kind kAlpha.
  return static_cast<seriesAlpha*>(static_cast<series*>(static_cast<nobject*>(handle)))->GetText(row).str();
}

void WorkfileExprPage::SetAlphaAt(void* handle, int row, const std::string& text) {
  static_cast<seriesAlpha*>(static_cast<series*>(static_cast<nobject*>(handle)))->SetText(row, vstring(text));
}

bool WorkfileExprPage::SampleIncludes(void* handle, int row) const {
  return static_cast<sample*>(static_cast<nobject*>(handle))->IsIncluded(row);
}

// Without a current sample, or when the sample has no index, all observations of the page are
// counted.
int WorkfileExprPage::CurrentSampleCount() const {
  sample* s = page_.CurrentSample();
  if (!s) return ObsCount();
  const std::vector<int>* index = s->GetIndex();
  return index ? static_cast<int>(index->size()) : ObsCount();
}

// Changes are noted for the page as a whole, so the handle plays no part.
void WorkfileExprPage::Touched(void* handle) { page_.MarkChanged(); }

std::string WorkfileExprPage::CurrentSampleSpec() const {
  sample* s = page_.CurrentSample();
  return s && !s->Spec().isNull() ? s->Spec().str() : std::string("@ALL");
}

bool WorkfileExprPage::SampleRows(const std::string& spec, std::vector<uint8_t>& rows, std::string& normalised) {
  // An error that is already pending ends the call, since the check after building the sample
  // could not tell it from a new one.
  if (ErrorCode() != 0) return false;
  sample temporary(&page_, vstring(spec));
  if (ErrorCode() != 0) return false;
  const int n = page_.ObsCount();
  // The mask belongs to the temporary sample and goes away with it, so its rows are copied, one
  // byte each. The outputs are left untouched when the specification fails.
  rows.assign(temporary.Mask(), temporary.Mask() + n);
  normalised = temporary.Spec().isNull() ? std::string("@ALL") : temporary.Spec().str();
  return true;
}

std::string WorkfileExprPage::SampleObjectSpec(void* handle) const {
  auto* object = static_cast<nobject*>(handle);
  if (!object || object->TypeCode() != kTypeSampleObject) return std::string();
  return static_cast<sample*>(object)->Spec().str();
}

std::string WorkfileExprPage::ObsLabel(int row) const { return page_.ObsText(row).str(); }

namespace {

// A value map object of the page, read through the engine's interface.
class WorkfileValueMap : public ExprValueMap {
public:
  // Adapts the page's types to the engine's: each lookup converts through vstring and writes its
  // output only when an entry was found.
  explicit WorkfileValueMap(const ValMap& map) : map_(map) {}
  bool LabelOfNumber(double x, std::string& label) const override {
    vstring text;
    if (!map_.LabelOf(x, text)) return false;
    label = text.str();
    return true;
  }
  bool LabelOfText(const std::string& value, std::string& label) const override {
    vstring text;
    if (!map_.LabelOfText(vstring(value), text)) return false;
    label = text.str();
    return true;
  }
  bool NumberOfLabel(const std::string& label, double& number) const override {
    return map_.NumberForLabel(vstring(label), number);
  }
  bool TextOfLabel(const std::string& label, std::string& text) const override {
    const int i = map_.FindByLabel(vstring(label), false);
    if (i < 0) return false;
    text = map_.Entry(i).valueText.str();
    return true;
  }

private:
  // A reference, not a copy: the shared_ptr given to the engine keeps this wrapper alive but not
  // the map, so the map object must outlive it.
  const ValMap& map_;
};

}  // namespace

std::shared_ptr<const ExprValueMap> WorkfileExprPage::FindValueMap(const std::string& name) {
  nobject* object = page_.FindObject(vstring(name), 0, false);
  if (!object || object->TypeCode() != kTypeValMapObject) return nullptr;
  return std::make_shared<WorkfileValueMap>(*static_cast<ValMap*>(object));
}

std::shared_ptr<const ExprValueMap> WorkfileExprPage::AttachedValueMap(void* series) {
  auto* object = static_cast<nobject*>(series);
  if (!object || (object->TypeCode() != kTypeSeriesObject && object->TypeCode() != kTypeAlphaObject)) return nullptr;
  // The parameter hides the class of the same name, hence the leading colons.
  ValMap* map = static_cast<::series*>(object)->ValueMap();
  return map ? std::make_shared<WorkfileValueMap>(*map) : nullptr;
}

// Gives 0 when the object does not exist. The member's code is not wanted here, so null is passed
// for it.
int WorkfileExprPage::MemberToken(const std::string& object, const std::string& member) {
  nobject* found = page_.FindObject(vstring(object), 0, false);
  return found ? found->LookupMember(vstring(member), nullptr) : 0;
}

namespace {

// Element (row, col) of a vector or matrix member from a 1-based index text "r" or "r,c".
bool MemberElement(const object* value, const std::string& member, const std::string& index, double& out) {
  const auto* matrix = dynamic_cast<const BaseMatrix*>(value);
  if (!matrix || index.empty()) {
    SetError(kErrSyntax);
    return false;
  }
  long row = 0;
  long col = 1;
  char tail = 0;
  // "3,2" reads two numbers, while "3" reads one and leaves col at 1. In "3,2x" the extra
  // character is read too and makes the count 3, which is neither form, so the index is refused.
  const int read = std::sscanf(index.c_str(), " %ld , %ld %c", &row, &col, &tail);
  const bool single = read == 1 || (read == 0 && std::sscanf(index.c_str(), " %ld %c", &row, &tail) == 1);
  // A single index normally selects a row. For a 1 by 5 row vector "4" would mean row 4, so the
  // two are swapped to row 1, column 4.
  if (read != 2 && single && matrix->Rows() == 1) std::swap(row, col);  // a row vector's position
  if (!(read == 2 || single) || row < 1 || col < 1 || row > matrix->Rows() || col > matrix->Cols()) {
    SetErrorText(kErrInvalidIndex, vstring(index), vstring(member));
    return false;
  }
  // Element takes the column first and counts from 0, so the index "2,3" becomes Element(2, 1).
  out = *const_cast<BaseMatrix*>(matrix)->Element(static_cast<int>(col - 1), static_cast<int>(row - 1));
  return true;
}

}  // namespace

bool WorkfileExprPage::MemberValue(const std::string& object, const std::string& member, const std::string& argument,
                                   ExprMemberValue& out, const std::string& element) {
  nobject* found = page_.FindObject(vstring(object), 0, false);
  // An unknown object returns false without setting an error here, unlike the failures further
  // down.
  if (!found) return false;
  int code = 0;
  // The lookup is made for the code it fills in, which GetAttribute needs next.
  found->LookupMember(vstring(member), &code);
  MemberResult result;
  found->GetAttribute(result, vstring(member), vstring(argument), code);
  if (ErrorCode() != 0) return false;
  switch (result.kind) {
    case MemberResult::Kind::Text:
      out.isText = true;
      out.text = result.text.str();
      return true;
    case MemberResult::Kind::Number:
      out.isText = false;
      out.number = result.number;
      return true;
    case MemberResult::Kind::Object:
      // A vector or matrix is a value of an expression only through one of its elements.
      out.isText = false;
      // The result keeps hold of the object while the element is read. The element text matters
      // only in this case; text and number members ignore it.
      return MemberElement(result.value.get(), member, element, out.number);
    default:
      SetError(kErrSyntax);
      return false;
  }
}

int WorkfileExprPage::ObsOfText(const std::string& text) const {
  ErrorState saved;
  // A text that names no observation is an ordinary answer here, so the error state is put back as
  // it was and -1 reports the miss.
  SaveError(saved);
  const int row = page_.ObsIndexOf(vstring(text));
  RestoreError(saved);
  return row >= 0 && row < page_.ObsCount() ? row : -1;
}
