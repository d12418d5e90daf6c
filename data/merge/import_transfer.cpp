/*
 * Carries out a planned import: it settles whether the destination page grows, then creates or
 * updates destination series from the source series. transfer_import counts the source groups
 * without a partner, fixes the resize flags, has GrowDestination add and match rows, and passes
 * the objects one by one to import_object, which picks name, creation mode and conversion before
 * merging. A page's ids come off before it grows and go back in RestoreStructure after the merges,
 * because structuring reorders the rows the plan refers to. Failures travel through the error
 * state, which is read and cleared between objects.
 */
#include "data/merge/import_transfer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/wildcard.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/merge/import_page_structure.h"
#include "data/merge/import_source_spec.h"
#include "data/merge/series_merge.h"
#include "data/merge/split_index.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/date_repr.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::upper_ascii;

namespace {

bool HasIds(workfile* page) {
  WFStructure* s = page ? page->Structure() : nullptr;
  return s && s->UseIrregular() && s->Irregular() && s->Irregular()->IdCount() > 0;
}

// Either of the two high bits normally shuts an entry out; under kImportNaCategory only 0x40 does.
// Code 0x82 is therefore excluded without the flag and used with it.
bool Excluded(uint8_t code, int flags) {
  const uint8_t mask = (flags & kImportNaCategory) ? 0x40 : 0xC0;
  return (code & mask) != 0;
}

// Source groups of the plan in match order, each with its first position and size.
struct SourceGroup {
  int first = 0;
  int size = 0;
};

// Finds the last position of the group containing p, which is the first nonzero flag byte from p
// on. Flags {0, 0, 1, 2} with p = 0 give 2. Without flags each position is a group of its own, and
// the scan never passes the final position.
int GroupEnd(const std::vector<uint8_t>& groups, int p) {
  if (groups.empty()) return p;
  while (p < static_cast<int>(groups.size()) - 1 && groups[static_cast<size_t>(p)] == 0) ++p;
  return p;
}

// The source-only, not excluded entries of the match table.
std::vector<SourceGroup> UnmatchedSourceGroups(const ImportPlan& plan, int flags) {
  std::vector<SourceGroup> out;
  // An entry uses up one group on each side whose bit it carries, so g must move on for matched
  // and excluded entries as well. With source flags {0, 1, 2} and codes {3, 2}, the first entry
  // takes positions 0 and 1, and the second yields a group at 2 of size 1.
  int j = 0, g = 0;
  for (uint8_t code : plan.matchTable) {
    if (code & 1) j = GroupEnd(plan.destination.groups, j) + 1;
    if (code & 2) {
      const int end = GroupEnd(plan.source.groups, g);
      if ((code & 3) == 2 && !Excluded(code, flags)) out.push_back({g, end - g + 1});
      g = end + 1;
    }
  }
  return out;
}

// The fraction is the part of the day gone by: 43200000 ms adds 0.5.
double DateNumber(DatePair d) { return d.day + d.ms / 86400000.0; }

// First and last period (in freq) over the dates of a side's valid groups.
bool SidePeriods(const ImportSide& side, const FreqSpec& freq, int& lo, int& hi) {
  // The first date that can be placed seeds both bounds. If there is none the result is false and
  // lo and hi are left as the caller had them, so they may be read only after a true result.
  bool any = false;
  for (size_t p = 0; p < side.index.size(); ++p) {
    if (!side.groups.empty() && (side.groups[p] & kGroupRejected)) continue;
    const double v = side.RowDate(side.index[p]);
    if (std::isnan(v)) continue;
    const int period = freq_period_of(freq, tabrix::cal::date_split_ms(v), false, nullptr);
    if (period == tabrix::cal::kIntNA) continue;
    lo = any ? std::min(lo, period) : period;
    hi = any ? std::max(hi, period) : period;
    any = true;
  }
  return any;
}

// What GrowDestination learns about the page before changing it, kept until RestoreStructure runs
// after the last merge.
struct ResizeState {
  bool grew = false;
  bool hadIds = false;
  bool dated = false;
  std::vector<IdSeriesRef> ids;
  FreqSpec freq;
  int oldCount = 0;
  int appendPosition = -1;
};

// Ids of a page outermost first, for restructuring it again afterwards.
void SaveIds(workfile& page, ResizeState& state) {
  state.hadIds = HasIds(&page);
  if (!state.hadIds) return;
  const WFIrregular& ir = *page.Structure()->Irregular();
  state.dated = ir.HasDateId();
  state.freq = page.Frequency();
  // Counting down puts a date id last in the list, where GrowDestination and RestoreStructure look
  // for it.
  for (int k = ir.IdCount() - 1; k >= 0; --k) state.ids.push_back({ir.IdSeries(k), ir.IdName(k)});
}

// Rebuilds the destination side over its (grown) rows and merges both sides again.
void Rematch(ImportPlan& plan, const std::vector<int>& index) {
  // Matching sorts the index, so added rows need only be present in it, not in key order.
  plan.destination.index = index;
  plan.destination.count = plan.destination.page->ObsCount();
  match_observations(plan);
}

// New rows old..old+A-1 take the id values of the unmatched source groups, in match order.
void FillNewIdRows(ImportPlan& plan, const std::vector<SourceGroup>& unmatched, int oldCount) {
  // Ids are paired by position on the two sides; those beyond the shorter list are not filled.
  const size_t n = std::min(plan.destination.ids.size(), plan.source.ids.size());
  for (size_t k = 0; k < n; ++k) {
    series* d = plan.destination.ids[k];
    const series* s = plan.source.ids[k];
    for (size_t u = 0; u < unmatched.size(); ++u) {
      // The rows of a group share one key, so its first row supplies the id values. Each group
      // gets one new row: with 100 old rows, the third group fills row 102.
      const int srcRow = plan.source.index[static_cast<size_t>(unmatched[u].first)];
      const int row = oldCount + static_cast<int>(u);
      const bool isDate = k + 1 == plan.source.ids.size() && plan.source.dates == ImportDateSource::IdSeries;
      if (d->IsAlpha() && s->IsAlpha()) {
        static_cast<seriesAlpha*>(d)->SetText(row, static_cast<const seriesAlpha*>(s)->Get(srcRow));
      } else if (!d->IsAlpha() && !s->IsAlpha()) {
        double v = s->Value(srcRow);
        if (isDate && !std::isnan(v) && !plan.source.freq.IsEmpty()) {
          // The first date of the source period holding the value.
          const FreqSpec& f = plan.source.freq.spec;
          const int period = freq_period_of(f, tabrix::cal::date_split_ms(v), false, nullptr);
          if (period != tabrix::cal::kIntNA) v = DateNumber(freq_date_of(f, period, false));
        }
        d->SetValue(row, v);
      }
    }
  }
}

// Grows the page. Returns false (error set) when it cannot.
bool GrowDestination(ImportTransferArgs& args, ResizeState& state, int added, int front,
                     const std::vector<SourceGroup>& unmatched) {
  ImportPlan& plan = *args.plan;
  workfile& page = *plan.destination.page;
  state.oldCount = page.ObsCount();
  // A page dated by its own structure is reframed rather than lengthened, because new periods may
  // also come before its first row.
  const bool datedRegular = !HasIds(&page) && plan.destination.dates == ImportDateSource::PageDates;
  if (datedRegular) {
    if (!page.Reframe(-front, state.oldCount + added)) return false;
    // Old rows have moved down by front. With 3 old rows, front 2 and added 3, the new rows are 0,
    // 1 and 5, and old rows 0 to 2 are now 2 to 4.
    std::vector<int> index;
    for (int i = 0; i < front; ++i) index.push_back(i);
    for (int r : plan.destination.index) index.push_back(r + front);
    for (int i = state.oldCount + front; i < page.ObsCount(); ++i) index.push_back(i);
    Rematch(plan, index);
    state.grew = true;
    return true;
  }
  // The ids must be noted before they are removed, since RestoreStructure rebuilds the page from
  // these names.
  SaveIds(page, state);
  if (state.hadIds && !remove_page_ids(page)) return false;
  if (!page.Resize(state.oldCount + added)) return false;
  state.grew = true;
  // An append pairs nothing by key, so the index and plan.destination.count keep their old values;
  // import_object takes the first new row from that count.
  if (plan.kind == kImportAppend) {
    state.appendPosition = state.oldCount;
    return true;
  }
  std::vector<int> index = plan.destination.index;
  for (int i = state.oldCount; i < page.ObsCount(); ++i) index.push_back(i);
  // Positions are paired one to one here, so the longer index is stored directly and no matching
  // is needed.
  if (plan.kind == kImportSequential) {
    plan.destination.index = index;
    plan.destination.count = page.ObsCount();
    if (state.hadIds && state.dated) {
      // New rows of a date id follow its last old value in the page's frequency.
      series* dates = state.ids.back().ids;
      const double last = dates->Value(state.oldCount - 1);
      // The period is stepped before it is turned into a date: if the last old date lies in period
      // 10, the new rows get the dates of 11, 12 and so on. A last date that cannot be placed ends
      // the loop at once.
      int period = freq_period_of(state.freq, tabrix::cal::date_split_ms(last), false, nullptr);
      for (int i = state.oldCount; i < page.ObsCount() && period != tabrix::cal::kIntNA; ++i)
        dates->SetValue(i, DateNumber(freq_date_of(state.freq, ++period, false)));
    }
    return true;
  }
  // The new rows need their keys before matching, or the source groups they were added for would
  // find no partner.
  FillNewIdRows(plan, unmatched, state.oldCount);
  Rematch(plan, index);
  return true;
}

// Puts a grown page with identifiers back in id order and structures it again.
void RestoreStructure(ImportPlan& plan, ResizeState& state) {
  if (!state.grew || !state.hadIds || ErrorCode()) return;
  // In a dated page the last saved id is the date: ids {firm, day} split into names {firm} and
  // dates {day}.
  std::vector<vstring> names, dates;
  for (size_t k = 0; k < state.ids.size(); ++k)
    (state.dated && k + 1 == state.ids.size() ? dates : names).push_back(state.ids[k].name);
  ImportFrequency freq;
  if (state.dated) {
    freq.spec = state.freq;
    freq.hasStart = true;
  }
  restructure_import_page(*plan.destination.page, names, dates, freq);
}

// Pads the number to the width of the count so that names sort in order: GDP with index 3 of 12
// gives GDP_03, or GDP_03L for a split counted from the end.
vstring SplitName(const vstring& base, int index, int count, bool last) {
  const size_t width = std::to_string(count).size();
  std::string digits = std::to_string(index);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return vstring(base.str() + "_" + digits + (last ? "L" : ""));
}

// The destination name for an existing one under "mode=r": "SERIES" followed by digits keeps
// its stem; others get the next free name built from them.
vstring RenamedName(workfile& page, const vstring& name) {
  // SERIES07 is looked up as SERIES, while GDP2 keeps its digit and is looked up as GDP2.
  std::string stem = name.str();
  while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
  if (upper_ascii(stem) != "SERIES") stem = name.str();
  return page.LookupName(vstring(stem));
}

// The answer to an existing object: the creation bit to use (0x1..0x10), 0 to skip it, -1 for a
// break. Outside programs the user is asked through the host; "All" keeps the bit for the rest.
int AskReplace(const vstring& name, int& flags, std::vector<vstring>* recorded) {
  const int answer = message_box(kMsgYesAllNoCancel, name.str() + " already exists in the workfile.\n\nOverwrite it?",
                                 0, 0, -1, 0, nullptr);
  // The bit goes into the caller's flags, so later objects arrive with a creation mode and the
  // question is not asked again.
  if (answer == kAnswerYesToAll) {
    flags |= kImportOverwrite;
    if (recorded) recorded->push_back(vstring("mode=o"));
    return kImportOverwrite;
  }
  if (answer == kAnswerYes) return kImportOverwrite;
  if (answer == kAnswerNo) return 0;
  return -1;
}

series* CreateSeries(workfile& page, const vstring& name, const series& source) {
  std::unique_ptr<series> made;
  if (source.IsAlpha())
    made = std::make_unique<seriesAlpha>(page, std::max(static_cast<const seriesAlpha&>(source).Width(), 1));
  else
    made = std::make_unique<series>(page);
  made->SetName(name, false);
  made->SetFormatCode(source.FormatCode());
  // The plain pointer is taken before the move, after which the page owns the series.
  series* raw = made.get();
  if (!page.AddObject(std::move(made))) return nullptr;
  return raw;
}

// Naming an object in the command serves as consent to overwrite it in a program, where the user
// is not asked. Case is ignored.
bool NamedByCommand(const ImportTransferArgs& args, const vstring& name) {
  return std::any_of(args.namedObjects.begin(), args.namedObjects.end(),
                     [&](const vstring& n) { return n.caselessEqual(name) != 0; });
}

// Finds or creates the destination of one source object and merges into it.
series* import_object(ImportTransferArgs& args, series& source, int splitIndex, int splitCount) {
  ImportPlan& plan = *args.plan;
  workfile& page = *plan.destination.page;
  vstring name = import_object_name(source, args.renameText);
  const ContractSpec& given = args.contraction;
  // A split that yields a single series keeps the plain name.
  if ((given.method == kContractSplit || given.method == kContractSplitLast) && splitIndex > 0 && splitCount > 1)
    name = SplitName(name, splitIndex, splitCount, given.method == kContractSplitLast);
  // Worked on as a copy, so that a method taken from one object's stored settings does not carry
  // over to the next.
  ContractSpec spec = given;
  int expansion = args.expansion;
  nobject* found = page.FindObject(name, 0, false);
  series* existing = found && found->IsSeries() ? static_cast<series*>(found) : nullptr;
  if (found != nullptr && existing == nullptr) {
    SetErrorText(kErrImportLocked, name, vstring());
    return nullptr;
  }
  int modeBit = args.flags & kImportCreationModes;
  if (existing != nullptr) {
    const bool locked = existing->IsPageBuiltin() || !existing->CanModify();
    // Protection is tested first, so an existing series is passed over quietly, without a question
    // or an error.
    if (modeBit & kImportProtect) return nullptr;
    if (modeBit == 0) {
      if (in_program()) {
        if (!NamedByCommand(args, name)) {
          SetErrorText(kErrImportLocked, name, vstring("(give a creation mode, mode=, to replace or merge it)"));
          return nullptr;
        }
        modeBit = kImportOverwrite;
      } else {
        modeBit = AskReplace(name, args.flags, args.recorded);
        // A break sets an error that ends the loop in transfer_import; a plain No returns null
        // without one, so the object is skipped and not counted as failed.
        if (modeBit < 0) {
          SetError(kErrUserBreak);
          return nullptr;
        }
        if (modeBit == 0) return nullptr;
      }
    }
    // Renaming comes before the lock test because the existing series is then left untouched and
    // its lock does not matter.
    if (modeBit & kImportRename) {
      name = RenamedName(page, name);
      existing = nullptr;
    } else if (locked) {
      SetErrorText(kErrImportLocked, name, vstring());
      return nullptr;
    }
    // When the command names no method, a series being merged into supplies its own stored one. An
    // overwritten series does not, as its contents are being replaced.
    if (existing != nullptr && !(modeBit & kImportOverwrite) && spec.method == kContractDefault && plan.contraction) {
      int method = kContractDefault;
      if (!contraction_from_stored_code(existing->ConversionMethods(), method)) return nullptr;
      spec.method = method;
      spec.naHandling = (existing->ConversionMethods() & kConvPropagateNA) ? kContractNAPropagate : kContractNASkip;
      spec.quantile = dNA;
    }
    if (existing != nullptr && expansion == 0 && !plan.contraction)
      expansion = conversion_to_expansion(existing->ConversionMethods());
    // Must follow the reads of the stored conversion settings above, since the series is deleted
    // here. Clearing the pointer leads to a fresh series below and avoids using the deleted one.
    if (existing != nullptr && (existing->Kind() != kSeriesNumeric && existing->Kind() != kSeriesText) &&
        (modeBit & 0x4f)) {
      page.DeleteObject(name, 0, false);
      existing = nullptr;
    }
  }
  series* destination = existing;
  if (destination == nullptr) {
    destination = CreateSeries(page, name, source);
    if (destination == nullptr) return nullptr;
    // Only the part of the code for the direction of this import is carried over: method and NA
    // bits for a contraction, the low-to-high bits for an expansion.
    const int code = source.ConversionMethods();
    destination->SetConversionMethods(
        static_cast<uint16_t>(plan.contraction ? (code & (0xf | kConvPropagateNA)) : (code & kConvLowToHighMask)));
    destination->SetLabel(source.GetLabel(false), false);
    // A new object is written whole, whatever the merge mode asked of existing ones.
    if ((modeBit & (kImportOverwrite | kImportUpdate | kImportMergePreferSource | kImportMergePreferDest |
                    kImportRename | kImportProtect | kImportUpdateOverwrite)) == 0 ||
        (modeBit & kImportRename))
      modeBit = kImportOverwrite;
  } else if (modeBit & kImportOverwrite) {
    destination->SetLabel(source.GetLabel(false), false);
  }
  // The source's own method is the last choice, after the command and the existing series, and
  // applies to dated imports only.
  if (plan.kind == kImportDated && spec.method == kContractDefault && plan.contraction) {
    int method = kContractDefault;
    if (!contraction_from_stored_code(source.ConversionMethods(), method)) return nullptr;
    spec.method = method;
    if (source.ConversionMethods() & kConvPropagateNA) spec.naHandling = kContractNAPropagate;
  }
  if (expansion == 0 && !plan.contraction) expansion = conversion_to_expansion(source.ConversionMethods());
  if (spec.method == kContractSplit || spec.method == kContractSplitLast) spec.splitPosition = std::max(splitIndex, 1);

  const int mode = modeBit | (args.flags & kImportNaCategory);
  const int appendPosition = plan.kind == kImportAppend ? plan.destination.count : -1;
  // An expansion runs within each cross-section.
  const std::vector<MergePlan> plans =
      plan.contraction ? std::vector<MergePlan>{plan.AsMergePlan(appendPosition, mode)}
                       : plan.SectionPlans(appendPosition, mode);
  for (const MergePlan& mp : plans) MergeSeriesByPlan(*destination, mp, expansion, source, spec);
  if (ErrorCode()) return nullptr;
  // An overwrite replaces the stored link text; other modes fill it in only where the destination
  // has none.
  const vstring link = import_source_spec(source);
  if (!link.isNull() && ((modeBit & kImportOverwrite) || import_source_spec(*destination).isNull()))
    set_import_source_spec(*destination, link, is_import_linked(source));
  destination->SetUpdateTime(static_cast<int64_t>(std::time(nullptr)));
  destination->MarkModified();
  return destination;
}

}  // namespace

// The name is put in upper case only when the rename list changes it, and is cut to 300
// characters.
vstring import_object_name(const series& source, const vstring& renameText) {
  vstring name = source.GetName();
  if (!renameText.isNull()) {
    vstring renamed = name;
    if (rename_name_by_list(renamed, renameText.optr(), nullptr, true)) name = vstring(upper_ascii(renamed.str()));
  }
  if (name.len() > 300) name = vstring(name.str().substr(0, 300));
  return name;
}

bool contraction_from_stored_code(int code, int& method) {
  static constexpr int kMethods[] = {kContractDefault, kContractMean,  kContractSum,       kContractFirst,
                                     kContractLast,    kContractMax,   kContractMin,       kContractNone,
                                     kContractSplit,   kContractSplitLast};
  // The low four bits select from a table of ten: code 3 gives kContractFirst, while 10 to 15 set
  // an error and leave method unchanged.
  const int low = code & 0xf;
  if (low >= static_cast<int>(std::size(kMethods))) {
    SetError(kErrBadMergeContraction);
    return false;
  }
  method = kMethods[low];
  return true;
}

// A page with ids can grow only if the import matches on exactly those ids, outermost first,
// because each new row needs a value for every one. Without ids the page must be unstructured, or
// be matched by date alone.
bool resizable_destination(workfile* page, const std::vector<series*>& destinationIds, const ImportFrequency& freq) {
  if (page == nullptr || page->Structure() == nullptr) return true;
  if (!HasIds(page)) return page->Structure()->IsUnstructured() || (destinationIds.empty() && !freq.IsEmpty());
  const WFIrregular& ir = *page->Structure()->Irregular();
  if (static_cast<int>(destinationIds.size()) != ir.IdCount()) return false;
  for (int i = 0; i < ir.IdCount(); ++i)
    if (destinationIds[static_cast<size_t>(i)] != ir.IdSeries(ir.IdCount() - 1 - i)) return false;
  return true;
}

vstring import_resize_question(int discarded, int total, int added) {
  // Reads "All" once the discarded count reaches the total: 2 of 5 gives "2", 5 of 5 gives "All".
  const std::string count = discarded < total ? std::to_string(discarded) : "All";
  return vstring(count + " source observation" + (discarded > 1 ? "s" : "") + " will be discarded unless " +
                 std::to_string(added) + " observation" + (added > 1 ? "s are" : " is") +
                 " added to the destination workfile.\n\nResize destination workfile now?");
}

// Returns the number of failed objects, or the full object count when it stops before the first
// transfer. The caller's arguments change: the resize decision stays in args.flags, and handled
// objects leave args.objects.
int transfer_import(ImportTransferArgs& args) {
  ImportPlan& plan = *args.plan;
  workfile* page = plan.destination.page;
  const int objectCount = args.objects ? args.objects->Count() : 0;
  if (page == nullptr) return objectCount;

  // Unmatched source groups and the observations they hold.
  std::vector<SourceGroup> unmatched;
  // U counts groups, which is the number of rows to add, and D the observations in them: groups of
  // 3 and 1 give U = 2 and D = 4.
  int U = 0, D = 0;
  if (!plan.matchTable.empty()) {
    unmatched = UnmatchedSourceGroups(plan, args.flags);
    U = static_cast<int>(unmatched.size());
    for (const SourceGroup& g : unmatched) D += g.size;
  } else {
    // Without a table, only the surplus is unmatched: 12 source positions against 10 give 2. An
    // append pairs nothing, so all 12 count.
    U = std::max(0, static_cast<int>(plan.source.index.size()) -
                        (plan.kind == kImportAppend ? 0 : static_cast<int>(plan.destination.index.size())));
    D = U;
  }
  const bool resizable = resizable_destination(page, plan.destination.ids, plan.destination.freq) ||
                         (plan.kind == kImportSequential && !page->IsPanel());
  int A = U, K = 0;
  // A dated page must stay without gaps, so it grows to span both period ranges. With 10 rows,
  // periods 0 to 9, and source periods -2 to 11, p1 = -2 and p2 = 11 give A = 4, of which K = 2 go
  // in front.
  if (plan.destination.ids.empty() && plan.destination.dates == ImportDateSource::PageDates && U > 0) {
    int sl = 0, sh = 0;
    if (SidePeriods(plan.source, page->Frequency(), sl, sh)) {
      const int p1 = std::min(sl, 0), p2 = std::max(sh, page->ObsCount() - 1);
      A = p2 - page->ObsCount() - p1 + 1;
      K = -p1;
    }
  }

  int& flags = args.flags;
  // Rows are added only if the part of the page in use runs to its end. Without a table the last
  // position must be the last row; with one, the index must cover the whole page.
  const bool reachesEnd = plan.matchTable.empty()
                              ? (plan.destination.index.empty() ? plan.kind == kImportAppend
                                                                : plan.destination.index.back() >= page->ObsCount() - 1)
                              : static_cast<int>(plan.destination.index.size()) >= page->ObsCount();
  if (plan.kind == kImportAppend) {
    flags = (flags | kImportResize) & ~kImportNoResize;
  } else if (U > 0 && !(flags & (kImportResize | kImportNoResize))) {
    // Where no question can be put, or growth is not possible, the unmatched observations are
    // discarded.
    if (!reachesEnd || answer_without_asking() || !resizable) {
      flags |= kImportNoResize;
    } else {
      const int answer = message_box(kMsgYesNo, import_resize_question(D, static_cast<int>(plan.source.index.size()), A).str(),
                                     0, 0, -1, 0, nullptr);
      if (answer == kAnswerYes) {
        flags |= kImportResize;
        if (args.recorded) args.recorded->push_back(vstring("resize"));
      } else {
        flags |= kImportNoResize;
      }
    }
  } else if ((flags & (kImportResize | kImportNoResize)) && !reachesEnd) {
    // Even an explicit resize request gives way when the destination rows stop short of the page's
    // end.
    flags = (flags & ~kImportResize) | kImportNoResize;
  }

  ResizeState state;
  // A can be 0 while U is not, when the unmatched dates already lie within the page; nothing is
  // added then.
  if ((flags & kImportResize) && A > 0 && U > 0) {
    if (!resizable && plan.kind != kImportAppend) {
      SetError(kErrImportResizeIds);
      return objectCount;
    }
    if (!GrowDestination(args, state, A, K, unmatched)) return objectCount;
  }

  std::vector<int> splits{1};
  int failed = 0;
  vstring names;
  ErrorState firstError;
  bool haveFirst = false;
  const bool split = args.contraction.method == kContractSplit || args.contraction.method == kContractSplitLast;
  if (split && !split_index_spec(plan.source.freq.spec, plan.destination.freq.spec,
                                 vstring(args.contraction.optionText), splits))
    return objectCount;

  // An append without a creation mode borrows the update bit, so that import_object does not ask
  // about existing series. It is taken out again after the loop to leave the caller's flags as
  // they were.
  const bool appendDefault = plan.kind == kImportAppend && (flags & kImportCreationModes) == 0;
  if (appendDefault) flags |= kImportUpdate;
  // The loop has no step of its own, because removing a handled object brings the next one to i.
  // Only a discarded object is stepped over, so it remains in the list.
  for (int i = 0; args.objects != nullptr && i < args.objects->Count();) {
    nobject* obj = args.objects->Member(i);
    series* source = obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
    const bool discard = source && std::any_of(plan.discard.begin(), plan.discard.end(), [&](const vstring& n) {
                           return n.caselessEqual(source->GetName()) != 0;
                         });
    if (discard) {
      ++i;
      continue;
    }
    // Source ids are not transferred, but they still leave the list below.
    if (source != nullptr && !plan.IsSourceId(source)) {
      for (size_t k = 0; k < splits.size() && !ErrorCode(); ++k) {
        series* written = import_object(args, *source, split ? splits[k] : 0, static_cast<int>(splits.size()));
        if (written && args.written) args.written->push_back(written);
      }
      // Leaves before the removal, so the interrupted object and those after it stay in the list.
      if (ErrorCode() == kErrUserBreak) break;
      if (ErrorCode()) {
        ++failed;
        names = vstring(names.str() + " " + source->GetName().str());
        // The first error is saved before being cleared, since the next object must start without
        // one.
        if (!haveFirst) SaveError(firstError), haveFirst = true;
        if (!in_program()) ReportError();
        ClearError();
      }
    }
    // Taken off the list before the source is deleted, so the list does not hold a pointer to a
    // deleted series.
    args.objects->Remove(i);
    if ((flags & kImportDeleteEachSource) && source && !plan.IsSourceId(source) && source->Page())
      source->Page()->DeleteObject(source->GetName(), 0, false);
  }
  if (appendDefault) flags &= ~kImportUpdate;
  RestoreStructure(plan, state);
  // The interrupted object counts as one more failure, and the break stays set for the caller.
  if (ErrorCode() == kErrUserBreak) return failed + 1;
  // In a program a single failure gets its own error back, while several are merged into one error
  // listing their names. Outside programs each was reported in the loop.
  if (failed == 1 && in_program()) RestoreError(firstError);
  if (failed > 1 && in_program()) SetErrorText(kErrImportMultiple, vstring(), names);
  return failed;
}
