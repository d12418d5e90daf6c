/*
 * Works out which source rows of an import go with which destination rows. plan_import resolves
 * both id texts to series and date sources, selects rows by sample, and checks that the two sides
 * can be compared. For dated and matched imports each side is then turned into key columns, sorted
 * and cut into groups, and the two sorted runs are merged into a match table. The ids and the
 * common frequency must be settled before the keys are built, because date keys are period numbers
 * in that frequency. The merge code and the preview read the finished plan through pointers into
 * its arrays.
 */
#include "data/merge/import_plan.h"

#include "data/merge/import_preview.h"
#include "data/merge/import_wizard_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdint>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/grouping.h"
#include "core/errors/status_line.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/date_repr.h"
#include "libs/common/calendar/freq_axis_math.h"

namespace {

constexpr int kFirstPlaceableDay = 7306;     // 0021-01-02
constexpr int kLastPlaceableDay = 3644753;   // 9979-12-31

// Milliseconds become the fraction of a day: 43200000 ms, which is noon, adds 0.5 to the day
// number.
double DateNumber(DatePair d) { return d.day + d.ms / 86400000.0; }

// Returns false so that a caller can set the error and leave in one statement.
bool Fail(int code, const vstring& name = vstring()) {
  SetErrorText(code, name, vstring());
  return false;
}

series* FindSeries(workfile& page, const vstring& name) {
  nobject* obj = page.FindObject(name, 0, false);
  if (obj == nullptr || !obj->IsSeries()) return nullptr;
  return static_cast<series*>(obj);
}

bool PageHasIds(workfile* page) {
  WFStructure* s = page ? page->Structure() : nullptr;
  return s && s->UseIrregular() && s->Irregular() && s->Irregular()->IdCount() > 0;
}

// The page's date identifier series, or none.
series* PageDateId(workfile* page) {
  if (!PageHasIds(page)) return nullptr;
  const WFIrregular& ir = *page->Structure()->Irregular();
  return ir.HasDateId() ? ir.IdSeries(ir.TimeIndex()) : nullptr;
}

ImportFrequency PageFrequency(workfile* page) {
  ImportFrequency f;
  if (page == nullptr || page->Structure() == nullptr) return f;
  f.spec = page->Frequency();
  f.hasStart = f.spec.unit != FreqNone;
  return f;
}

bool RegularDated(workfile* page) {
  return page && !PageHasIds(page) && page->Frequency().unit != FreqUndated && page->Frequency().unit != FreqNone;
}

// Compares the first columns (all by default) of the keys of two rows.
int CompareKeys(const ImportSide& a, int rowA, const ImportSide& b, int rowB, bool* naA, bool* naB,
                size_t columns = SIZE_MAX) {
  // Only the key columns that both sides have are compared, so rows that agree on those count as
  // equal even when one side has more columns.
  const size_t n = std::min({a.keys.size(), b.keys.size(), columns});
  for (size_t k = 0; k < n; ++k) {
    const ImportKeyColumn& ka = a.keys[k];
    const ImportKeyColumn& kb = b.keys[k];
    // The left column's type decides how both are read. Identifier pairs of mixed type must
    // therefore be refused beforehand, which CheckSides does.
    if (ka.alpha) {
      const std::string& x = ka.texts[static_cast<size_t>(rowA)];
      const std::string& y = kb.texts[static_cast<size_t>(rowB)];
      if (x.empty() && naA) *naA = true;
      if (y.empty() && naB) *naB = true;
      // An empty text sorts after every other text, and two empty texts are equal, so rows without
      // an identifier collect in one group at the end. The flags cover only the columns reached: a
      // difference in an earlier column returns before later ones are looked at.
      if (x.empty() != y.empty()) return x.empty() ? 1 : -1;
      const int c = x.compare(y);
      if (c != 0) return c < 0 ? -1 : 1;
    } else {
      const double x = ka.numbers[static_cast<size_t>(rowA)];
      const double y = kb.numbers[static_cast<size_t>(rowB)];
      const bool nx = std::isnan(x), ny = std::isnan(y);
      if (nx && naA) *naA = true;
      if (ny && naB) *naB = true;
      // Missing numbers follow the same rule as empty texts: last in order and equal to each
      // other. Testing for them explicitly is needed because NaN compares unequal even to itself,
      // which would break the sort.
      if (nx != ny) return nx ? 1 : -1;
      if (!nx && x != y) return x < y ? -1 : 1;
    }
  }
  return 0;
}

struct SidePair {
  const ImportSide* left;
  const ImportSide* right;
};

// Adapter for merge_sorted_runs. Left is the destination and right the source, as
// match_observations sets up the pair, and the flags report a missing key on either side.
int CompareRows(void* arg, int leftRow, int rightRow, bool* leftFlag, bool* rightFlag) {
  auto* pair = static_cast<SidePair*>(arg);
  bool na = false, nb = false;
  const int c = CompareKeys(*pair->left, leftRow, *pair->right, rightRow, &na, &nb);
  if (leftFlag) *leftFlag = na;
  if (rightFlag) *rightFlag = nb;
  return c;
}

// The key column of a series over its page's rows.
ImportKeyColumn SeriesKey(const series& s) {
  ImportKeyColumn key;
  const int n = s.Length();
  key.alpha = s.IsAlpha();
  key.rejected.assign(static_cast<size_t>(n), 0);
  if (key.alpha) {
    // The key covers the whole page, not just the sampled rows, so that it can be indexed directly
    // by the row numbers held in ImportSide::index.
    const auto& a = static_cast<const seriesAlpha&>(s);
    key.texts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) key.texts[static_cast<size_t>(i)] = a.Get(i).str();
  } else {
    key.numbers.assign(s.Values(), s.Values() + n);
  }
  return key;
}

// The date key column of a side: each row's date as its period in the common frequency.
ImportKeyColumn DateKey(const ImportSide& side, const ImportPlan& plan) {
  ImportKeyColumn key;
  key.numbers.assign(static_cast<size_t>(side.count), dNA);
  key.rejected.assign(static_cast<size_t>(side.count), 0);
  for (int r = 0; r < side.count; ++r) {
    const double v = side.RowDate(r);
    if (std::isnan(v)) continue;
    // Without a common frequency the key is the date itself including its time of day, so only
    // identical dates are equal.
    if (!plan.commonValid) {
      key.numbers[static_cast<size_t>(r)] = v;
      continue;
    }
    const tabrix::cal::CalDate d = tabrix::cal::date_split_ms(v);
    bool moved = false;
    // Rows of one period get the same key: with a common quarterly frequency starting in 1990Q1,
    // dates in February and March 1990 both give 0 and one in April gives 1.
    const int p = freq_period_of(plan.common.spec, d, false, &moved);
    // The calendar limits apply only to days from 0 up; negative days, which stand for undated
    // observations, are exempt. A rejected row keeps its NA key and so sorts to the end of its
    // section.
    const bool outside = d.day >= 0 && (d.day < kFirstPlaceableDay || d.day > kLastPlaceableDay);
    if (p == tabrix::cal::kIntNA || moved || outside) {
      key.rejected[static_cast<size_t>(r)] = 1;
      continue;
    }
    key.numbers[static_cast<size_t>(r)] = p;
  }
  return key;
}

// Marks incomplete target periods on the last row of each group: the group's first (last) date
// is not in the side's first (last) period inside the target period.
void MarkIncomplete(ImportSide& side, const ImportPlan& plan) {
  if (!plan.commonValid || side.freq.IsEmpty() || side.dates == ImportDateSource::None) return;
  // Only a side that is more frequent than the common frequency can fill a target period partly;
  // at equal frequency one row is one period.
  if (tabrix::cal::freq_compare(side.freq.spec, plan.common.spec) <= 0) return;
  const ImportKeyColumn& key = side.keys.back();
  int start = 0;
  for (size_t p = 0; p < side.index.size(); ++p) {
    // Positions inside a group have both low bits clear; only the last position of a group carries
    // an end mark.
    if ((side.groups[p] & 3) == 0) continue;
    const int firstRow = side.index[static_cast<size_t>(start)];
    const int lastRow = side.index[p];
    const double period = key.numbers[static_cast<size_t>(firstRow)];
    if (!std::isnan(period) && (side.groups[p] & kGroupRejected) == 0) {
      const int P = static_cast<int>(period);
      const auto own = [&](int row) {
        return freq_period_of(side.freq.spec, tabrix::cal::date_split_ms(side.RowDate(row)), false, nullptr);
      };
      // With a monthly side and a quarterly target 1990Q1, the first period inside is January and
      // the last is March. A group whose first row is in February is marked kGroupLateStart, and
      // one whose last row is in February is marked kGroupEarlyEnd.
      const int firstInside = freq_period_of(side.freq.spec, freq_date_of(plan.common.spec, P, false), false, nullptr);
      const int lastInside = freq_period_of(side.freq.spec, freq_date_of(plan.common.spec, P, true), false, nullptr);
      if (own(firstRow) != firstInside) side.groups[p] |= kGroupLateStart;
      if (own(lastRow) != lastInside) side.groups[p] |= kGroupEarlyEnd;
    }
    start = static_cast<int>(p) + 1;
  }
}

// Turns the arguments of an @date term into one date identifier and appends it to the source ids.
// It has to be the last id, because RowDate reads the date from ids.back() and group_import_side
// leaves the last one out of the plain keys.
bool BuildSourceDateId(ImportPlan& plan, const std::vector<vstring>& args) {
  ImportSide& src = plan.source;
  workfile& page = *src.page;
  std::vector<series*> list;
  std::string upper;
  for (const vstring& a : args) {
    series* s = FindSeries(page, a);
    std::string u = a.str();
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper += (upper.empty() ? "" : " ") + u;
    if (s == nullptr) return Fail(kErrImportSourceIds, a);
    list.push_back(s);
  }
  // The arguments are remembered even if a combined series replaces them, so that IsSourceId still
  // recognises them as identifiers.
  plan.dateArguments = list;
  series* dateId = nullptr;
  auto makeDateId = [&](const std::vector<double>& values) {
    auto made = std::make_unique<series>(page);
    vstring name("__DATEID");
    if (page.FindObject(name, 0, false)) name = page.LookupName(name);
    made->SetName(name, false);
    for (int i = 0; i < page.ObsCount() && i < static_cast<int>(values.size()); ++i)
      made->SetValue(i, values[static_cast<size_t>(i)]);
    series* raw = made.get();
    page.AddObject(std::move(made));
    // The page owns the helper series. The plan keeps the bare pointer only so that Reset can find
    // its name and delete it from the page.
    plan.madeDateId = raw;
    return raw;
  };
  const DateArgumentValues dates =
      date_argument_values(std::vector<const series*>(list.begin(), list.end()), page.ObsCount());
  // A combined date needs at least 0.9 of its values read: 95 of 100 is enough, 80 of 100 ends in
  // kErrImportDateFormat. The values that could not be read stay NA.
  if (dates.own)
    dateId = list[0];
  else if (dates.share >= 0.9)
    dateId = makeDateId(dates.values);
  if (dateId == nullptr) return Fail(kErrImportDateFormat, vstring(upper));
  src.ids.push_back(dateId);
  src.dates = ImportDateSource::IdSeries;
  return true;
}

// Settles the source's ids, the origin of its dates and its frequency from the id text. There are
// three routes: no @date term, a bare one, whose dates must be found elsewhere, and one with
// arguments. A bare term that needs detection ends up on the third route with the detected names
// as its arguments.
bool BuildSourceIds(ImportPlan& plan, const vstring& sourceIds, const ImportFrequency& freq) {
  ImportSide& src = plan.source;
  ParsedImportIds parsed;
  if (!parse_import_ids(sourceIds, parsed)) return Fail(kErrImportSourceIds, sourceIds);
  for (const vstring& name : parsed.nameList) {
    series* s = FindSeries(*src.page, name);
    if (s == nullptr) return Fail(kErrImportSourceIds, sourceIds);
    src.ids.push_back(s);
  }
  if (parsed.datePosition < 0) {
    // A start date and no identifiers means that the rows are successive periods: with a start of
    // 1990Q1, row 5 is 1991Q2. With identifiers present the frequency is only recorded, and no
    // date key is added.
    if (!freq.IsEmpty() && freq.hasStart && src.ids.empty()) {
      src.freq = freq;
      src.dates = ImportDateSource::FrequencyStart;
    } else if (!freq.IsEmpty()) {
      src.freq = freq;
    }
    return true;
  }
  if (parsed.argumentList.empty()) {
    // For a bare @date the frequency given by the caller comes first, then the dates of a regular
    // page, then the page's own date identifier, and only then a search among the imported series.
    if (!freq.IsEmpty()) {
      src.freq = freq;
      src.dates = freq.hasStart ? ImportDateSource::FrequencyStart : ImportDateSource::None;
      if (!freq.hasStart) return Fail(kErrImportNoStart);
      return true;
    }
    if (RegularDated(src.page)) {
      src.freq = PageFrequency(src.page);
      src.dates = ImportDateSource::PageDates;
      return true;
    }
    if (series* d = PageDateId(src.page)) {
      src.ids.push_back(d);
      src.freq = PageFrequency(src.page);
      src.dates = ImportDateSource::IdSeries;
      return true;
    }
    vstring answer;
    ImportFrequency detected;
    // The arguments form returns plain names without the @date wrapper, so the parsed name list
    // can stand in for the argument list.
    if (!detect_date_ids(answer, detected, *src.page, list_series(plan.objects), true))
      return Fail(kErrImportDateStructure);
    ParsedImportIds args;
    parse_import_ids(answer, args);
    parsed.argumentList = args.nameList;
  }
  if (!BuildSourceDateId(plan, parsed.argumentList)) return false;
  if (!freq.IsEmpty()) {
    src.freq = freq;
  } else {
    ImportFrequency detected;
    // With more than one id, a date may recur under different values of the first id but not
    // within one value. A frequency supplied by the caller skips this test altogether.
    if (!date_id_series(detected, *src.ids.back(), src.ids.size() > 1 ? src.ids.front() : nullptr, nullptr, nullptr))
      return Fail(kErrImportSourceFrequency);
    src.freq = detected;
  }
  return true;
}

bool BuildDestinationIds(ImportPlan& plan, const vstring& destinationIds, bool sourceHasNames) {
  ImportSide& dst = plan.destination;
  ParsedImportIds parsed;
  if (!parse_import_ids(destinationIds, parsed)) return Fail(kErrImportDestIds, destinationIds);
  for (const vstring& name : parsed.nameList) {
    series* s = FindSeries(*dst.page, name);
    if (s == nullptr) return Fail(kErrImportDestIds, destinationIds);
    dst.ids.push_back(s);
  }
  // The page's own dates are used when the text asks for them with @date, or when neither side
  // names any identifier. If only the source has names, an empty destination text adds no key
  // here, and CheckSides then reports the differing counts.
  const bool usePage = parsed.datePosition >= 0 || (parsed.nameList.empty() && !sourceHasNames);
  if (!usePage) return true;
  if (!PageHasIds(dst.page)) {
    dst.freq = PageFrequency(dst.page);
    // An undated page passes on its frequency but gets no date source, so it has no date key.
    if (RegularDated(dst.page)) dst.dates = ImportDateSource::PageDates;
    return true;
  }
  series* d = PageDateId(dst.page);
  if (d == nullptr) return Fail(kErrImportNoDestDates);
  dst.ids.push_back(d);
  dst.freq = PageFrequency(dst.page);
  dst.dates = ImportDateSource::IdSeries;
  return true;
}

int SideKeyCount(const ImportSide& side) {
  int n = static_cast<int>(side.ids.size());
  // A date identifier is already among the ids. Page dates and dates counted from a start have no
  // series behind them and need the extra one.
  if (side.dates == ImportDateSource::PageDates || side.dates == ImportDateSource::FrequencyStart) ++n;
  return n;
}

bool CheckSides(ImportPlan& plan) {
  ImportSide& s = plan.source;
  ImportSide& d = plan.destination;
  // A side that has a frequency but neither ids nor dates still counts as one key.
  const int ns = std::max(SideKeyCount(s), s.freq.IsEmpty() ? 0 : 1);
  const int nd = std::max(SideKeyCount(d), d.freq.IsEmpty() ? 0 : 1);
  if (ns != nd) return Fail(kErrImportIdCount);
  const size_t n = std::min(s.ids.size(), d.ids.size());
  for (size_t k = 0; k < n; ++k)
    if (s.ids[k]->IsAlpha() != d.ids[k]->IsAlpha()) return Fail(kErrImportIdTypes);
  const bool srcDate = s.dates != ImportDateSource::None;
  const bool dstDate = d.dates != ImportDateSource::None;
  // When only one side is dated, its dates are compared with the other side's first identifier, so
  // the values of that series must be acceptable as dates of this frequency.
  if (srcDate && !dstDate && !d.ids.empty() && !series_fits_frequency(*d.ids.front(), s.freq.spec))
    return Fail(kErrImportSourceDates, d.ids.front()->GetName());
  if (dstDate && !srcDate && !s.ids.empty() && !series_fits_frequency(*s.ids.front(), d.freq.spec))
    return Fail(kErrImportDestDates, s.ids.front()->GetName());
  return true;
}

bool SetCommonFrequency(ImportPlan& plan) {
  const ImportFrequency& s = plan.source.freq;
  const ImportFrequency& d = plan.destination.freq;
  const bool sd = plan.source.dates != ImportDateSource::None;
  const bool dd = plan.destination.dates != ImportDateSource::None;
  // With dates on one side only, commonValid stays false and DateKey falls back to the dates
  // themselves.
  if (!sd || !dd) return true;
  if ((s.spec.unit == FreqUndated) != (d.spec.unit == FreqUndated)) return Fail(kErrImportDateIdMismatch);
  if (s.IsEmpty() && d.IsEmpty()) return true;
  plan.commonValid = true;
  if (s.IsEmpty())
    plan.common = d;
  else if (d.IsEmpty())
    plan.common = s;
  else
    plan.common = tabrix::cal::freq_compare(s.spec, d.spec) <= 0 ? s : d;
  return true;
}

}  // namespace

double ImportSide::RowDate(int row) const {
  switch (dates) {
    case ImportDateSource::IdSeries: return ids.back()->Value(row);
    case ImportDateSource::PageDates: return DateNumber(page->Structure()->ObsDate(row, false));
    case ImportDateSource::FrequencyStart: return DateNumber(freq_date_of(freq.spec, row, false));
    case ImportDateSource::None: break;
  }
  return dNA;
}

ImportPlan::~ImportPlan() { Reset(); }

void ImportPlan::Reset() {
  // This must come before source is cleared, because it needs the page pointer. The page may have
  // been deleted since planning, taking the helper series with it, hence the check that it is
  // alive.
  if (madeDateId != nullptr && source.page != nullptr && page_is_alive(source.page))
    source.page->DeleteObject(madeDateId->GetName(), 0, false);
  madeDateId = nullptr;
  kind = kImportNotPlanned;
  contraction = true;
  destination = ImportSide{};
  source = ImportSide{};
  dateArguments.clear();
  matchTable.clear();
  commonValid = false;
  common.Clear();
  previewSample.reset();
  previewRows.clear();
}

// The result points into the plan's own vectors, so it holds only until the plan is reset, planned
// again or destroyed. Empty group or match arrays become null pointers, which stands for pairing
// rows by position.
MergePlan ImportPlan::AsMergePlan(int appendPosition, int mode) const {
  MergePlan p;
  p.destination.rowIndex = destination.index.data();
  p.destination.groupFlags = destination.groups.empty() ? nullptr : destination.groups.data();
  p.destination.positions = static_cast<int>(destination.index.size());
  p.source.rowIndex = source.index.data();
  p.source.groupFlags = source.groups.empty() ? nullptr : source.groups.data();
  p.source.positions = static_cast<int>(source.index.size());
  p.matchTable = matchTable.empty() ? nullptr : matchTable.data();
  p.stepCount = static_cast<int>(matchTable.size());
  p.appendPosition = appendPosition;
  p.mode = mode;
  return p;
}

// Cuts the match table wherever the keys before the date change, giving one plan for each section
// of a panel. With three steps for firm A and two for firm B the result is two plans of 3 and 2
// steps, the second marked partOfWhole. Without dates on both sides, or with the date as the only
// key, the whole plan is returned as it is.
std::vector<MergePlan> ImportPlan::SectionPlans(int appendPosition, int mode) const {
  const MergePlan whole = AsMergePlan(appendPosition, mode);
  const ImportSide& d = destination;
  const ImportSide& s = source;
  const size_t outer = std::min(d.keys.size(), s.keys.size());
  if (matchTable.empty() || outer < 2 || s.dates == ImportDateSource::None || d.dates == ImportDateSource::None)
    return {whole};
  const auto groupEnd = [](const ImportSide& side, size_t p) {
    while (p + 1 < side.groups.size() && (side.groups[p] & 3) == 0) ++p;
    return p;
  };
  // Keys other than the date (the last) of two rows, each of either side.
  const auto sameSection = [&](const ImportSide& a, int rowA, const ImportSide& b, int rowB) {
    return CompareKeys(a, rowA, b, rowB, nullptr, nullptr, outer - 1) == 0;
  };
  std::vector<MergePlan> sections;
  size_t j = 0, g = 0, sectionStep = 0, sectionJ = 0, sectionG = 0;
  const ImportSide* keySide = nullptr;
  int keyRow = -1;
  // Ends the section before the given step, with j and g as the first rows not yet used. Only
  // pointers are shifted and the group flags are not rewritten, so kGroupLastEnd still stands just
  // at the last position of each whole side.
  const auto close = [&](size_t step) {
    MergePlan p = whole;
    p.destination.rowIndex = d.index.data() + sectionJ;
    p.destination.groupFlags = d.groups.data() + sectionJ;
    p.destination.positions = static_cast<int>(j - sectionJ);
    p.source.rowIndex = s.index.data() + sectionG;
    p.source.groupFlags = s.groups.data() + sectionG;
    p.source.positions = static_cast<int>(g - sectionG);
    p.matchTable = matchTable.data() + sectionStep;
    p.stepCount = static_cast<int>(step - sectionStep);
    p.partOfWhole = !sections.empty();
    if (p.stepCount > 0) sections.push_back(p);
    sectionStep = step;
    sectionJ = j;
    sectionG = g;
  };
  for (size_t step = 0; step < matchTable.size(); ++step) {
    // Bit 1 says that the step uses a destination group and bit 2 a source group; 3 is a match of
    // both.
    const uint8_t code = matchTable[step];
    const bool hasD = (code & 1) != 0 && j < d.index.size();
    const bool hasS = (code & 2) != 0 && g < s.index.size();
    const ImportSide* side = hasD ? &d : &s;
    const int row = hasD ? d.index[j] : (hasS ? s.index[g] : -1);
    if (row < 0) break;
    // The section is closed before j and g move on, so the current step becomes the first of the
    // next one.
    if (keySide != nullptr && !sameSection(*keySide, keyRow, *side, row)) close(step);
    keySide = side;
    keyRow = row;
    if (hasD) j = groupEnd(d, j) + 1;
    if (hasS) g = groupEnd(s, g) + 1;
  }
  close(matchTable.size());
  return sections;
}

bool ImportPlan::IsSourceId(const series* s) const {
  return std::find(source.ids.begin(), source.ids.end(), s) != source.ids.end() ||
         std::find(dateArguments.begin(), dateArguments.end(), s) != dateArguments.end();
}

std::vector<series*> list_series(const series_list* list) {
  std::vector<series*> out;
  if (list == nullptr) return out;
  for (int i = 0; i < list->Count(); ++i) {
    nobject* obj = list->Member(i);
    if (obj != nullptr && obj->IsSeries()) out.push_back(static_cast<series*>(obj));
  }
  return out;
}

// Builds the keys of one side, sorts its row index by them and marks where each run of equal keys
// ends. index must already hold the selected rows, and the ids, date source and common frequency
// must be final.
void group_import_side(ImportSide& side, const ImportPlan& plan) {
  side.keys.clear();
  side.dropped = 0;
  // A date identifier is left out of the plain columns, since it enters as the period column that
  // DateKey adds last.
  const size_t plain = side.dates == ImportDateSource::IdSeries ? side.ids.size() - 1 : side.ids.size();
  for (size_t k = 0; k < plain; ++k) side.keys.push_back(SeriesKey(*side.ids[k]));
  if (side.dates != ImportDateSource::None) side.keys.push_back(DateKey(side, plan));
  const int n = static_cast<int>(side.index.size());
  side.groups.assign(static_cast<size_t>(n), 0);
  if (n == 0) return;
  // Without keys there is nothing to sort by: the rows keep their order and each is a group of its
  // own.
  if (side.keys.empty()) {
    for (int p = 0; p < n; ++p) side.groups[static_cast<size_t>(p)] = kGroupEnd;
    side.groups.back() = kGroupLastEnd;
    return;
  }
  // The sort has to be stable, so that rows with equal keys stay in page order and a group's first
  // and last rows are well defined.
  std::stable_sort(side.index.begin(), side.index.end(),
                   [&](int a, int b) { return CompareKeys(side, a, side, b, nullptr, nullptr) < 0; });
  const ImportKeyColumn* dateKey = side.dates != ImportDateSource::None ? &side.keys.back() : nullptr;
  for (int p = 0; p < n; ++p) {
    const int row = side.index[static_cast<size_t>(p)];
    const bool last = p == n - 1 ||
                      CompareKeys(side, row, side, side.index[static_cast<size_t>(p + 1)], nullptr, nullptr) != 0;
    // Sorted keys 0, 0, 1 give the flags 0, kGroupEnd, kGroupLastEnd.
    if (!last) continue;
    side.groups[static_cast<size_t>(p)] = p == n - 1 ? kGroupLastEnd : kGroupEnd;
    if (dateKey && dateKey->rejected[static_cast<size_t>(row)]) {
      side.groups[static_cast<size_t>(p)] |= kGroupRejected;
      // Counts groups, not rows: rejected rows of one section share the NA key and thus form a
      // single group.
      ++side.dropped;
    }
  }
  MarkIncomplete(side, plan);
}

void match_observations(ImportPlan& plan) {
  // The status line names each phase; each side is named for what it is.
  show_status_message("Indexing dest workfile...");
  group_import_side(plan.destination, plan);
  show_status_message("Indexing source workfile...");
  group_import_side(plan.source, plan);
  const ImportSide& d = plan.destination;
  const ImportSide& s = plan.source;
  show_status_message("Matching source with dest...");
  // A step uses up at least one row, so the two row counts together bound the table: 3 and 4 rows
  // need at most 7 steps. The table is cut to the real number afterwards.
  plan.matchTable.assign(d.index.size() + s.index.size(), 0);
  SidePair pair{&d, &s};
  const int steps = merge_sorted_runs(plan.matchTable.data(), CompareRows, static_cast<int>(d.index.size()),
                                      d.index.data(), d.groups.data(), static_cast<int>(s.index.size()),
                                      s.index.data(), s.groups.data(), &pair);
  plan.matchTable.resize(static_cast<size_t>(steps));
  show_status_message("");
}

bool plan_import(ImportPlan& plan, workfile* destination, const vstring& sampleText, workfile* source,
                 const vstring& sourceSampleText, int kind, const vstring& destinationIds, const vstring& sourceIds,
                 const ImportFrequency& freq, series_list* objects) {
  plan.Reset();
  plan.kind = kind;
  plan.destination.page = destination;
  plan.source.page = source;
  plan.objects = objects;
  if (ErrorCode()) return false;
  // Resetting on failure also removes a helper date series that was already added to the source
  // page.
  auto failed = [&]() {
    plan.Reset();
    return false;
  };
  if (source == nullptr) return Fail(kErrImportUnmatched), failed();
  const bool newPage = kind == kImportNewPage || kind == kImportNewWorkfile;
  if (!newPage && destination == nullptr) return Fail(kErrImportUnmatched), failed();

  vstring dstIds = destinationIds, srcIds = sourceIds;
  // A working copy, so that freq keeps what the caller passed for the contraction test further
  // down.
  ImportFrequency scratch = freq;
  if ((kind == kImportDated || kind == kImportMatched) &&
      ((is_date_only_ids(srcIds) && freq.IsEmpty()) || dstIds.isNull())) {
    if (!default_import_ids(dstIds, srcIds, scratch, destination, source, list_series(objects)))
      return Fail(kErrImportUnmatched), failed();
  }
  // A frequency such as "Q" without a start cannot tell which period the first row is. Sequential
  // and append imports pair rows by position and do not need to know.
  if (is_date_only_ids(srcIds) && !freq.IsEmpty() && !freq.hasStart && kind != kImportSequential &&
      kind != kImportAppend)
    return Fail(kErrImportNoStart), failed();

  if (!newPage) {
    plan.destination.count = destination->ObsCount();
    // An append leaves the destination index empty, since no existing row takes part in the
    // matching.
    if (kind != kImportAppend) {
      std::unique_ptr<sample> own;
      sample* smpl = destination->CurrentSample();
      if (!sampleText.isNull()) {
        own = std::make_unique<sample>(destination, sampleText);
        if (ErrorCode()) return failed();
        smpl = own.get();
      }
      for (int i = 0; i < plan.destination.count; ++i)
        if (smpl == nullptr || smpl->IsIncluded(i)) plan.destination.index.push_back(i);
    }
  }
  plan.source.count = source->ObsCount();
  if (!sourceSampleText.isNull()) {
    sample smpl(source, sourceSampleText);
    if (ErrorCode()) return failed();
    for (int i = 0; i < plan.source.count; ++i)
      if (smpl.IsIncluded(i)) plan.source.index.push_back(i);
  } else {
    for (int i = 0; i < plan.source.count; ++i) plan.source.index.push_back(i);
  }

  // Sequential and append plans skip identifiers altogether. Their match table stays empty, and
  // the rows are paired by position.
  if (kind == kImportDated || kind == kImportMatched || newPage) {
    if (!BuildSourceIds(plan, srcIds, scratch)) return failed();
  }
  if (kind == kImportDated || kind == kImportMatched) {
    ParsedImportIds parsedSource;
    parse_import_ids(srcIds, parsedSource);
    if (!BuildDestinationIds(plan, dstIds, parsedSource.nameCount > 0)) return failed();
    if (!CheckSides(plan) || !SetCommonFrequency(plan)) return failed();
    const ImportFrequency& df = plan.destination.freq;
    // A frequency below the destination's, such as annual into quarterly, means that one source
    // value spreads over several rows instead of several being combined. The next test repeats
    // this with the frequency the source finally got, which may have been detected.
    if (!freq.IsEmpty() && !df.IsEmpty() && freq.spec.unit != FreqUndated && df.spec.unit != FreqUndated &&
        tabrix::cal::freq_compare(freq.spec, df.spec) < 0)
      plan.contraction = false;
    if (plan.source.dates != ImportDateSource::None && plan.destination.dates != ImportDateSource::None &&
        !plan.source.freq.IsEmpty() && !df.IsEmpty() &&
        tabrix::cal::freq_compare(plan.source.freq.spec, df.spec) < 0)
      plan.contraction = false;
    match_observations(plan);
    return true;
  }
  if (newPage) {
    if (!plan.source.ids.empty() || plan.source.dates != ImportDateSource::None) {
      // No common frequency is set for a new page, so dates are compared exactly here, and two
      // different days of the same quarter are not a repeat.
      group_import_side(plan.source, plan);
      int groups = 0;
      for (size_t p = 0; p < plan.source.index.size(); ++p) {
        if ((plan.source.groups[p] & 3) == 0) continue;
        ++groups;
        bool na = false;
        // Comparing a row with itself never finds a difference, so the loop runs through all the
        // key columns and reports a missing value in whichever holds one.
        CompareKeys(plan.source, plan.source.index[p], plan.source, plan.source.index[p], &na, nullptr);
        if (na) return Fail(kErrImportNAIds), failed();
      }
      // Every row must be a group of its own: 10 rows in 9 groups means that some identifier
      // occurs twice.
      if (groups < static_cast<int>(plan.source.index.size())) return Fail(kErrImportRepeatedIds), failed();
    }
  }
  return true;
}

void fill_preview_rows(const ImportPlan& plan, std::vector<int>& rows, int flags, bool markRepeats) {
  // INT_MIN marks a source row that goes nowhere, either because it is outside the sample or
  // because its step is masked out below. Other entries are a destination row, or a negative
  // number for a source group without a match.
  rows.assign(static_cast<size_t>(plan.source.count), INT_MIN);
  const bool nacat = (flags & kImportNaCategory) != 0;
  // A step with one of these bits set leaves its source rows unplaced. With kImportNaCategory, bit
  // 0x80 no longer excludes a step.
  const uint8_t mask = nacat ? 0x40 : 0xC0;
  const MergePlan mp = plan.AsMergePlan(-1, 0);
  const auto groupEnd = [](const MergeSide& side, int p) {
    if (side.groupFlags == nullptr) return p;
    while (p < side.positions - 1 && side.groupFlags[p] == 0) ++p;
    return p;
  };
  const auto row = [](const MergeSide& side, int p) { return side.rowIndex ? side.rowIndex[p] : p; };
  // Without a table the rows are paired by position: 3 destination and 5 source rows give three
  // matched steps and two with only a source row, numbered -1 and -2.
  const int steps = mp.matchTable ? mp.stepCount : std::max(mp.destination.positions, mp.source.positions);
  int j = 0, g = 0, unmatched = 0, previous = INT_MIN;
  for (int st = 0; st < steps; ++st) {
    const uint8_t code = mp.matchTable
                             ? mp.matchTable[st]
                             : static_cast<uint8_t>((st < mp.destination.positions ? 1 : 0) +
                                                    (st < mp.source.positions ? 2 : 0));
    const bool hasD = (code & 1) != 0, hasS = (code & 2) != 0;
    const int jEnd = hasD ? groupEnd(mp.destination, j) : j - 1;
    const int gEnd = hasS ? groupEnd(mp.source, g) : g - 1;
    if ((code & mask) == 0 && hasS) {
      int target = hasD ? row(mp.destination, j) : -(++unmatched);
      if (hasD && markRepeats && target == previous) target = INT_MIN;
      if (hasD) previous = row(mp.destination, j);
      // All rows of a source group get the same target, so an unmatched group uses up one negative
      // number, however many rows it has.
      for (int p = g; p <= gEnd; ++p) rows[static_cast<size_t>(row(mp.source, p))] = target;
    }
    if (hasD) j = jEnd + 1;
    if (hasS) g = gEnd + 1;
  }
}

void set_preview_sample(ImportPlan& plan, WFImportPreview& preview, series_list* objects, int flags,
                        const vstring& renameText) {
  plan.previewSample.reset();
  plan.previewRows.clear();
  const std::vector<int>* rows = nullptr;
  // This relies on the kinds that write into an existing page being numbered up to kImportAppend.
  // A plan that was reset on failure has no pages, so it takes neither branch and the preview gets
  // no sample and no row map.
  if (plan.kind <= kImportAppend && plan.destination.page != nullptr) {
    fill_preview_rows(plan, plan.previewRows, flags, plan.kind == kImportDated || plan.kind == kImportMatched);
    plan.previewSample = std::make_unique<sample>(plan.destination.page);
    rows = &plan.previewRows;
  } else if (plan.source.page != nullptr &&
             (!plan.source.ids.empty() || (plan.source.dates == ImportDateSource::FrequencyStart))) {
    if (!plan.source.ids.empty())
      plan.previewSample = std::make_unique<sample>(plan.source.page);
    else
      plan.previewSample = std::make_unique<sample>(plan.source.freq.spec, plan.source.count);
  }
  std::string kept;
  for (const series* s : plan.source.ids) kept += (kept.empty() ? "" : " ") + s->GetName().str();
  for (const series* s : plan.dateArguments) kept += (kept.empty() ? "" : " ") + s->GetName().str();
  // The sample and the row map remain owned by the plan and are handed over as pointers, so
  // replanning replaces them and the preview has to be set again.
  preview.SetContents(objects, nullptr, nullptr, nullptr, plan.previewSample.get(), rows, renameText, vstring(kept));
}

bool refresh_import_preview(ImportPlan& plan, WFImportPreview& preview, ImportWizardOptions& o, bool checkIds) {
  const std::vector<series*> objects = list_series(o.objects);
  if (checkIds)
    check_import_ids(o.destinationIds, o.sourceIds, o.frequency, o.kind, o.destinationPage, o.sourcePage, objects);
  // Planning comes after the id check, so it works with the ids and frequency as that check leaves
  // them in the options.
  const bool planned = plan_import(plan, o.destinationPage, o.destinationSample, o.sourcePage, o.sourceSample, o.kind,
                                   o.destinationIds, o.sourceIds, o.frequency, o.objects);
  // The frequency found is written back to the options, where the next refresh takes it as given
  // instead of detecting it again.
  if (planned && !plan.source.ids.empty() && !plan.source.freq.IsEmpty()) o.frequency = plan.source.freq;
  // This runs after a failed plan too, so the preview does not go on showing the sample of the
  // previous one.
  set_preview_sample(plan, preview, o.objects, o.flags, o.renameText);
  return planned;
}
