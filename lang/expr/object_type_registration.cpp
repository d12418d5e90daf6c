/*
 * Fills the object type registry: a type code gets its keyword list and, where it has them, a
 * member table, an extra table and a function that computes member values. Such a function casts
 * the object to its class and switches on the member id; true means the id was handled, even when
 * an error was raised, and false means it was not. One function can serve several types: series,
 * links and alphas share one, as do the matrix and vector types.
 */
#include "lang/expr/object_type_registration.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/errors/error_state.h"

#include "core/errors/error_codes.h"
#include "core/objects/nobject.h"
#include "core/objects/object_type_records.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/group_data_ops.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_members.h"
#include "data/workfile/series/series_statistics.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/expr/object_vocabulary.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Member ids of the series, sample and matrix tables.
constexpr int kMemberFirst = 1600;
constexpr int kMemberLast = 1601;
constexpr int kMemberFirstAll = 1602;
constexpr int kMemberLastAll = 1603;
constexpr int kMemberObs = 1628;
constexpr int kMemberDepends = 1752;
// Ids have a meaning only within one type's table: 1354 is the high-to-low conversion of a series,
// the column labels of a matrix and the name list of a group, so a switch must use its own type's
// constants.
constexpr int kMemberHighToLow = 1354;
constexpr int kMemberLowToHigh = 1356;
constexpr int kMemberColumnLabels = 1354;
constexpr int kMemberRowLabels = 1355;
constexpr int kMemberRows = 1691;
constexpr int kMemberCols = 1692;
constexpr int kMemberCount = 1626;
constexpr int kMemberSeriesName = 1345;
constexpr int kMemberNameList = 1354;
constexpr int kMemberCommonObs = 1631;
constexpr int kMemberMaxObs = 1632;
constexpr int kMemberMinObs = 1633;

// A string observation is missing when its text is null, a number when it is NA; i is a 0-based
// page row.
bool series_missing_at(const series& s, int i) {
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(&s)) return alpha->GetText(i).isNull();
  return IsNA(s.Value(i));
}

// Observations of the page's current sample at which the series has a value.
int observations_with_values(const series& s) {
  workfile* page = s.Page();
  if (!page) return 0;
  // Numeric series leave the count to the statistics code; the loop below serves alpha series
  // only.
  if (!s.IsAlpha()) return static_cast<int>(s.StatisticOf(kStatObs, nullptr));
  const sample* smpl = page->CurrentSample();
  int count = 0;
  // Without a current sample every row of the page is eligible.
  for (int i = 0; i < page->ObsCount(); ++i)
    if ((!smpl || smpl->IsIncluded(i)) && !series_missing_at(s, i)) ++count;
  return count;
}

// The cast gives null for an object of another class, which is answered as not handled.
bool series_member_value(nobject& obj, MemberResult& result, const vstring&, const vstring&, int code) {
  const auto* s = dynamic_cast<const series*>(&obj);
  if (!s) return false;
  switch (code) {
    case kMemberObs: result.SetNumber(observations_with_values(*s)); return true;
    // The first flag picks the last observation instead of the first; the second selects the
    // variant behind the "All" ids.
    case kMemberFirst: result.SetText(series_first_last(*s, false, false)); return true;
    case kMemberLast: result.SetText(series_first_last(*s, true, false)); return true;
    case kMemberFirstAll: result.SetText(series_first_last(*s, false, true)); return true;
    case kMemberLastAll: result.SetText(series_first_last(*s, true, true)); return true;
    case kMemberDepends: result.SetText(series_depends_text(*s)); return true;
    // Both conversion members read the same ConversionMethods value; each helper takes its own
    // direction's word from it.
    case kMemberHighToLow: result.SetText(conversion_word_high_to_low(s->ConversionMethods())); return true;
    case kMemberLowToHigh: result.SetText(conversion_word_low_to_high(s->ConversionMethods())); return true;
    default: return false;
  }
}

// The observation count is the one member a sample answers here.
bool sample_member_value(nobject& obj, MemberResult& result, const vstring&, const vstring&, int code) {
  const auto* smpl = dynamic_cast<const sample*>(&obj);
  if (!smpl || code != kMemberObs) return false;
  result.SetNumber(smpl->Count());
  return true;
}

// Bound to the matrix, sym, vector, row vector, coef and svector types, so it relies on their
// objects being LabelMatrix; another class returns false.
bool matrix_member_value(nobject& obj, MemberResult& result, const vstring&, const vstring&, int code) {
  const auto* m = dynamic_cast<const LabelMatrix*>(&obj);
  if (!m) return false;
  switch (code) {
    case kMemberRows: result.SetNumber(m->Rows()); return true;
    case kMemberCols: result.SetNumber(m->Cols()); return true;
    case kMemberRowLabels: result.SetText(m->RowLabelList()); return true;
    case kMemberColumnLabels: result.SetText(m->ColumnLabelList()); return true;
    default: return false;
  }
}

// Member i of a group by its 1-based number; error 33 names the number when there is none.
bool group_member_name(const var_list& list, const vstring& argument, MemberResult& result) {
  // The whole argument has to parse as a finite number. "2" gives index 1, "2.7" is cut to 2 and
  // gives 1 too, while "X", "2 " and empty text give -1.
  char* end = nullptr;
  const std::string text = argument.str();
  const double value = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end && *end == '\0' && std::isfinite(value);
  const long long i = number ? static_cast<long long>(value) - 1 : -1;
  // In a group of three, "7" gives i = 6 and the error names 7; "X" gives i = -1 and the error
  // names 0.
  if (i < 0 || i >= list.Count()) {
    SetErrorText(kErrBadIndex, vstring(std::to_string(i + 1)), vstring());
    // True although it failed: the member id was recognised, and the error state carries the
    // failure.
    return true;
  }
  result.SetText(list.ItemName(static_cast<int>(i)));
  return true;
}

// Only the series name member uses the argument; the others describe the whole group.
bool group_member_value(nobject& obj, MemberResult& result, const vstring&, const vstring& argument, int code) {
  const auto* list = dynamic_cast<const var_list*>(&obj);
  if (!list) return false;
  switch (code) {
    case kMemberCount: result.SetNumber(list->Count()); return true;
    case kMemberSeriesName: return group_member_name(*list, argument, result);
    case kMemberNameList: result.SetText(list->GetText(true, false)); return true;
    case kMemberCommonObs: result.SetNumber(group_common_obs(*list)); return true;
    case kMemberMaxObs: result.SetNumber(group_max_obs(*list)); return true;
    case kMemberMinObs: result.SetNumber(group_min_obs(*list)); return true;
    case kMemberDepends: result.SetText(group_depends_text(*list)); return true;
    default: return false;
  }
}

// The arguments are ordered differently from the record, where the extra table comes before the
// value function. Tables and functions left out are stored as null.
void bind(int typeCode, const KeywordTable* keywords, const KeywordTable* members,
          MemberValueFunction value = nullptr, const KeywordTable* extra = nullptr) {
  register_object_type_record(typeCode, ObjectTypeRecord{keywords, members, extra, value});
}

}  // namespace

// Registers the common tables, then one record per type code. Types bound without a value function
// bring their words and member ids, but no evaluation from this code.
void register_object_type_vocabulary() {
  register_common_object_tables(&common_members, &common_keywords);
  bind(kObjSeries, &series_keywords, &series_members, series_member_value);
  bind(kObjLink, &series_keywords, &series_members, series_member_value);
  bind(kObjAlpha, &alpha_keywords, &series_members, series_member_value);
  bind(kObjValmap, &valmap_keywords, nullptr);
  bind(kObjGroup, &group_keywords, &group_members, group_member_value);
  bind(kObjSample, &sample_keywords, &sample_members, sample_member_value);
  bind(kObjMatrix, &matrix_keywords, &matrix_members, matrix_member_value);
  // Sym shares the keywords of a matrix but has its own member table; vectors, row vectors and
  // coefs do the same with the vector keywords.
  bind(kObjSym, &matrix_keywords, &sym_members, matrix_member_value);
  bind(kObjVector, &vector_keywords, &colvector_members, matrix_member_value);
  bind(kObjRowVector, &vector_keywords, &rowvector_members, matrix_member_value);
  bind(kObjCoef, &vector_keywords, &coef_members, matrix_member_value);
  bind(kObjScalar, &scalar_keywords, nullptr);
  bind(kObjString, &string_keywords, nullptr);
  bind(kObjStringObj, &string_keywords, nullptr);
  bind(kObjSVector, &svector_keywords, &svector_members, matrix_member_value);
  // Equations, tables, text objects and spools answer their members themselves.
  bind(kObjEquation, &equation_keywords, nullptr, nullptr, &estimation_stat_members);
  bind(kObjPool, &pool_keywords, &pool_members, nullptr, &estimation_stat_members);
  // The equation record holds no member table of its own; equation_members is handed over
  // separately here.
  set_equation_member_table(&equation_members);
  bind(kObjSystem, &system_keywords, &system_members);
  bind(kObjVar, &var_keywords, &var_members);
  bind(kObjSspace, &sspace_keywords, &sspace_members);
  bind(kObjLogl, &logl_keywords, &logl_members);
  bind(kObjModel, &model_keywords, &model_members);
  bind(kObjGraph, &graph_keywords, &graph_members);
  bind(kObjLiveGraph, &livegraph_keywords, &graph_members);
  bind(kObjTable, &table_keywords, nullptr);
  bind(kObjText, &text_keywords, nullptr);
  bind(kObjSpool, &spool_keywords, nullptr);
  bind(kObjFactor, &factor_keywords, &factor_members);
  bind(kObjDatabase, &database_keywords, nullptr);
  bind(kObjDigraph, &directed_graph_keywords, nullptr);
  bind(kObjGeomap, &shapefile_keywords, &shapefile_members);
}
