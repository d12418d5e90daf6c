/*
 * Gives a workfile page a series whose values come from a series on another page, by date with
 * frequency conversion or by matching identifier values. The link stores names and options;
 * BindInto resolves the names to pointers anew, and Refresh recomputes the cached values once the
 * marks taken from the sources no longer agree. Callers bracket their use of the values with
 * Acquire and ReleaseLink, because Refresh computes nothing while the use count is zero. Compute
 * picks ComputeByDate or ComputeByMatch, and guard flags stop links that refer to each other from
 * recursing. The remaining code writes and reads the link's record, registers its creator and
 * turns a link into a plain series.
 */
#include "data/workfile/series/link_series.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/obj_entry.h"
#include "core/objects/object_creators.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"
#include "core/objects/io_specification.h"
#include "data/workfile/matrix/matrix_types.h"
#include "data/workfile/match_merge/contraction.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/workfile/match_merge/match_merge.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_index_cache.h"
#include "data/workfile/series/link_match_plan.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_fetch.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

constexpr int kNoUpConversion = 23;        // bits 8-12 of "No up conversions"
constexpr int kNoDownConversion = 7;
constexpr int kLastPlainUpMethod = 10;     // the up methods 1 to 10 need no indicator

// Splits at blanks and tabs. Runs of separators yield no empty words, so a blank or empty text
// gives an empty list, which BindInto takes as a missing index.
std::vector<std::string> words_of(const vstring& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text.str()) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

bool is_date_word(const std::string& w) { return upper_ascii(w) == "@DATE"; }

// One FNV-1a pass over n bytes. The running hash goes in and comes out, so calls chain and the
// order of the data counts.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Hashes the contents, so that an edit of the values is noticed. Numbers are hashed by their
// bytes, which lets an NA equal itself here although a NaN comparison would not. A series without
// values returns the bare seed.
uint64_t series_checksum(const series& s) {
  uint64_t h = 1469598103934665603ull;
  if (auto* alpha = dynamic_cast<const seriesAlpha*>(&s)) {
    for (int i = 0; i < alpha->Count(); ++i) {
      const std::string t = alpha->Get(i).str();
      // The terminating zero byte is hashed too, which keeps the borders between texts: "ab","c"
      // and "a","bc" get different input.
      h = fnv(h, t.data(), t.size() + 1);
    }
    return h;
  }
  const double* v = s.Values();
  return v ? fnv(h, v, sizeof(double) * static_cast<size_t>(s.Length())) : h;
}

// The workbook of a page: its own, else the open workfile that holds it.
workbook* book_of(workfile* page) {
  if (!page) return nullptr;
  return page->Workbook() ? page->Workbook() : open_workbook_of_page(page);
}

// The date as a day number with the time as its fraction: day 10 with 43200000 ms gives 10.5. A
// negative ms counts as no time of day.
double day_value(const DatePair& d) { return d.day + (d.ms < 0 ? 0.0 : d.ms / 86400000.0); }

// The low-to-high part of a conversion code in memory and in the record's older numbering.
int map_up_bits(int code, bool toFile) {
  // The two tables are parallel and hold the same five numbers in a different order, so writing
  // and then reading restores the code. For example 0x0501 has up part 5 and is stored as 0x1701
  // (up part 23); reading finds 23 at index 0 and returns 0x0501. Other up parts and the bits
  // outside 8-12 pass through unchanged.
  static constexpr int kMemory[] = {5, 6, 7, 8, 23};
  static constexpr int kStored[] = {23, 5, 8, 6, 7};
  const int up = (code >> 8) & 0x1F;
  const int* from = toFile ? kMemory : kStored;
  const int* to = toFile ? kStored : kMemory;
  for (int i = 0; i < 5; ++i)
    if (up == from[i]) return (code & ~0x1F00) | (to[i] << 8);
  return code;
}

// The key column of one identifier: a series' numbers or texts, or a page's observation dates.
LinkKeyColumn key_column(const series* s, const workfile* datesOf) {
  // A non-null datesOf wins and s may then be null, which is how an "@DATE" word arrives here.
  // Dates and numeric series both fill numbers, so the two can be compared with each other; texts
  // go to their own vector with alpha set.
  LinkKeyColumn c;
  if (datesOf) {
    const WFStructure& st = *datesOf->Structure();
    for (int i = 0; i < datesOf->ObsCount(); ++i) c.numbers.push_back(day_value(st.ObsDate(i, false)));
    return c;
  }
  if (auto* alpha = dynamic_cast<const seriesAlpha*>(s)) {
    c.alpha = true;
    for (int i = 0; i < alpha->Count(); ++i) c.texts.push_back(alpha->Get(i).str());
    return c;
  }
  const double* v = s->Values();
  c.numbers.assign(v, v + s->Length());
  return c;
}

// A fixed-width copy of an alpha series' texts for the merge kernels.
StrnVector strn_of(const seriesAlpha& s) {
  // The width is at least 1 even if the series has width 0, so each slot has room for a character.
  const int width = std::max(s.Width(), 1);
  StrnVector v(s.Count(), width);
  for (int i = 0; i < s.Count(); ++i) StrnRef::AssignText(v.Slot(i), width, s.Get(i).str().c_str());
  return v;
}

// Texts read as their presence: the counting contractions of alpha sources see the empty text as
// missing and every other text as a value.
class PresenceConverter final : public IAlphaToNumericConverter {
public:
  bool Convert(double* target, int position, const StrnVector& source, int row) const override {
    // The 0.0 only says "present". This converter is used when the contraction counts observations
    // or NAs, so the size of the value does not enter the result.
    target[position] = source.At(row).IsEmpty() ? dNA : 0.0;
    return true;
  }
};

// Destination rows that no non-missing source value reaches become NA: a contraction of nothing
// is missing (the counting contractions excepted).
void blank_empty_groups(double* values, int n, const double* source, const MergePlan& plan, int method) {
  if (method == kContractObs || method == kContractNas) return;
  // Runs the same plan a second time with a contraction that counts the non-missing source values
  // per destination row. A row whose count is not above zero becomes NA, whatever the first merge
  // left there; a sum over a group holding only NAs is thus NA and not a number.
  std::vector<double> counts(static_cast<size_t>(n), 0.0);
  ContractSpec count;
  count.method = kContractObs;
  count.naHandling = kContractNASkip;
  MergeNumericToNumeric(counts.data(), n, source, plan, kExpandRepeatAverage, count);
  for (int r = 0; r < n; ++r)
    if (!(counts[static_cast<size_t>(r)] > 0)) values[r] = dNA;
}

// The indicator methods (Denton, Chow-Lin, Litterman): each source period is distributed over
// the page's periods, guided by the link's indicator series of the page (a constant without
// any), rho as given (NA: estimated).
std::unique_ptr<series> distribute_by_indicators(workfile& page, const series& source, const LinkSpecFields& spec,
                                                 int conversion) {
  // Without an indicator name the IndicatorSpec keeps its defaults and only rho is set. A failed
  // lookup or conversion returns null, which ComputeByDate passes straight on.
  IndicatorSpec indicator;
  if (!spec.indicator.isNull() && !resolve_indicator_series(page, spec.indicator, indicator)) return nullptr;
  indicator.rho = spec.conversionArgument;
  auto out = std::make_unique<series>(page);
  if (!convert_series_by_dates(page, source, conversion, indicator, *out)) return nullptr;
  return out;
}

}  // namespace

// The result of resolving a link's names. The pointers are borrowed from the pages and hold only
// until objects are deleted or replaced, so a Binding is built for one operation and not kept.
// sourceIds and destinationIds run in parallel: entry k of one pairs with entry k of the other.
struct seriesLink::Binding {
  workfile* sourcePage = nullptr;
  series* source = nullptr;
  std::vector<series*> sourceIds;      // null for an "@DATE" word
  // Null for an "@DATE" word here too.
  std::vector<series*> destinationIds;
  bool datePair = false;               // the one pair "@DATE" "@DATE"
};

seriesLink::seriesLink(workfile& page) : series(page, kSeriesLink) {}

seriesLink::~seriesLink() = default;

// Looks the name up in upper case. The error state is cleared afterwards, so a miss shows only as
// null and the caller has to test for it; an object that is not a series gives null as well.
series* link_find_series(workfile& page, const vstring& name) {
  vstring upperName(upper_ascii(name.str()));
  nobject* obj = page.FindObject(upperName, 0, false);
  ClearError();
  return dynamic_cast<series*>(obj);
}

// Computed values decide when there are any. Otherwise the answer rests on the display type left
// by the last successful binding, by the record or by the creator; nothing is computed here.
int seriesLink::DataKind() const {
  if (values_) return values_->IsAlpha() ? kTypeAlphaObject : kTypeSeriesObject;
  return displayType_ == kLinkDisplayAlpha ? kTypeAlphaObject : kTypeSeriesObject;
}

int seriesLink::ViewCodeByName(const vstring& word) {
  // Answered before Acquire, so that a link that cannot be resolved can still be given a new
  // specification.
  if (upper_ascii(word.str()) == "LINKTO") return kLinkProcLinkTo;
  // The views of a link are those of the series its values make (a numeric series while it has
  // none); the view then shows the values or the report.
  Acquire();
  int code = -1;
  if (values_) {
    code = values_->ViewCodeByName(word);
  } else if (page_) {
    // A temporary series on the page stands in to answer the name when there are no values.
    series probe(*page_, kSeriesProxy);
    code = probe.ViewCodeByName(word);
  }
  ReleaseLink();
  // The error was raised by the values or the probe, so it is raised again with the link's own
  // name.
  if (ErrorCode() == kErrNotValidView) {
    ClearError();
    SetErrorText(kErrNotValidView, vstring(upper_ascii(word.str())), GetName());
  }
  return code;
}

// LINKTO takes the link's options; the other methods are those of the values.
const OptionTable& seriesLink::MethodOptions(int code) const {
  return code == kLinkProcLinkTo ? kLinkSpecOptions : nobject::MethodOptions(code);
}

// LINKTO changes the link itself, generic object commands go to the base class, and the rest is
// carried out by the computed values.
object* seriesLink::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  if (code == kLinkProcLinkTo) {
    ParseSpec(text, methodOptions);
    // Zero tells the caller that the command is done. The result of ParseSpec is not returned; a
    // parse failure travels through the error state.
    code = 0;
    return nullptr;
  }
  if (is_generic_object_command(code)) return nobject::HandleCommand(code, methodOptions, text);
  // Views and procedures of the values; without values the report says why there are none.
  Acquire();
  object* result = nullptr;
  if (values_) {
    // Freshly computed values have no name, so they borrow the link's for what they display.
    if (values_->GetName().isNull()) values_->SetNameOverride(GetName());
    result = values_->HandleCommand(code, methodOptions, text);
    // The cached values belong to the link and vanish at the next recomputation, so a command that
    // returns its own object must hand back the link instead.
    if (result == values_.get()) result = this;
  } else {
    // The reason is the report line right after the marker line, giving for instance "Unable to
    // Perform Link: Circular reference". The marker text here must stay identical to the one in
    // Report.
    const std::vector<vstring> report = Report();
    vstring message("Unable to Perform Link");
    for (size_t i = 0; i < report.size(); ++i)
      if (report[i].str() == "***  Unable to Perform Link  ***" && i + 1 < report.size())
        message = message + ": " + report[i + 1];
    SetErrorText(kErrNamedMessage, message, vstring());
  }
  ReleaseLink();
  return result;
}

// Values of the old range are useless after a resize; the next Acquire computes them for the new
// one.
void seriesLink::Rebase(int observations) { DropValues(); }

// The copy goes to the current page if there is one, else to the link's own. The specification and
// labels are copied but not the values or marks, so the copy computes its own at its first
// Acquire. The caller owns the returned object.
nobject* seriesLink::Copy() {
  workfile* page = current_workfile() ? current_workfile() : page_;
  auto* copy = new seriesLink(*page);
  copy->spec_ = spec_;
  copy->displayType_ = displayType_;
  copy->SetConversionMethods(ConversionMethods());
  copy->CopyLabelFrom(*this, true);
  return copy;
}

vstring seriesLink::DisplayText(int i) const {
  if (!values_) return vstring("NA");
  return values_->DisplayText(i);
}

// Parses into a copy, so a text that fails to parse leaves the old specification and values in
// place.
bool seriesLink::ParseSpec(const vstring& text, const CommandOptions& options) {
  LinkSpecFields f = spec_;
  if (!parse_link_spec(text, options, f)) return false;
  // A different source sets neverBound_ again, which makes the next successful Compute take over
  // the label of the new source. Changing only options leaves the label alone.
  if (!same_page_name(f.sourcePage, spec_.sourcePage) || f.sourceSeries.str() != spec_.sourceSeries.str())
    neverBound_ = true;
  // The new specification has to be in place before BindInto below, which reads spec_.
  SetSpec(f);
  if (spec_.contractionFromSource) {
    // The contraction follows the source's high-to-low method (average when it has none).
    Binding b;
    int code = 0;
    // Only the low four bits, the high-to-low method, are wanted. Zero, whether from the source or
    // from a failed binding, falls back to 1 on the next line.
    if (BindInto(b, nullptr) && b.source) code = b.source->ConversionMethods() & 0x0F;
    spec_.contraction = link_contraction_of_conversion(code ? code : 1);
    spec_.contractionFromSource = false;
  }
  MarkModified();
  if (page_) page_->MarkChanged();
  // Computes at once, so that values and label are there after the command. Compute moves its own
  // failures to lastError_, so a link whose source does not exist yet is still accepted.
  Acquire();
  ReleaseLink();
  return !ErrorCode();
}

// The cached values belong to the old specification, so they go with it.
void seriesLink::SetSpec(const LinkSpecFields& spec) {
  spec_ = spec;
  DropValues();
}

// Values and marks are dropped together, since the marks describe what these values were computed
// from.
void seriesLink::DropValues() {
  values_.reset();
  marks_.clear();
}

// Resolves page, source and identifier names in that order and stops at the first failure, adding
// one line on it to diagnosis if given. After false, b may be partly filled, so callers must test
// the result before using it. It computes no values.
bool seriesLink::BindInto(Binding& b, std::vector<vstring>* diagnosis) {
  auto say = [&](const vstring& line) {
    if (diagnosis) diagnosis->push_back(line);
  };
  workbook* book = book_of(page_);
  // A directly set source page takes precedence over the page name in the specification.
  b.sourcePage = foreignSource_ ? foreignSource_ : book ? book->FindPage(spec_.sourcePage) : nullptr;
  if (!b.sourcePage) {
    say("Workfile page \"" + spec_.sourcePage + "\" not found");
    return false;
  }
  if (b.sourcePage == page_) {
    say(vstring("Source and Destination workfile page are the same"));
    // Cleared so that a failed binding does not offer the link's own page as a source.
    b.sourcePage = nullptr;
    return false;
  }
  nobject* found = b.sourcePage->FindObject(vstring(upper_ascii(spec_.sourceSeries.str())), 0, false);
  // A miss is told through the diagnosis and the return value, so the lookup must not leave an
  // error behind.
  ClearError();
  b.source = dynamic_cast<series*>(found);
  if (!b.source) {
    say(found ? spec_.sourceSeries + " is not a series" : "Source series \"" + spec_.sourceSeries + "\" not found");
    return false;
  }
  if (auto* nested = dynamic_cast<seriesLink*>(b.source)) {
    // Catches cycles. If A links to B and B to A, binding A sets A's guard and calls B's Bind; B
    // finds A with its guard set and fails, and A then reports B as an unresolved link.
    if (nested == this || nested->bindGuard_) {
      say(vstring("Circular reference"));
      return false;
    }
    bindGuard_ = true;
    const bool ok = nested->Bind();
    bindGuard_ = false;
    if (!ok) {
      say("Source series \"" + spec_.sourceSeries + "\" is an unresolved link");
      return false;
    }
  }
  if (spec_.linkType == kLinkByMatch) {
    const std::vector<std::string> src = words_of(spec_.sourceIds);
    const std::vector<std::string> dst = words_of(spec_.destinationIds);
    if (src.empty()) {
      say(vstring("Invalid index specification"));
      return false;
    }
    if (src.size() != dst.size()) {
      // Names the first source word without a partner: with three source and two destination words
      // that is src[2]. With more destination than source words it names src[0].
      say("No destinaton index specified to match " + vstring(src[dst.size() < src.size() ? dst.size() : 0]));
      return false;
    }
    int slots = 0;
    for (size_t k = 0; k < src.size(); ++k) {
      const bool sd = is_date_word(src[k]), dd = is_date_word(dst[k]);
      series* s = sd ? nullptr : link_find_series(*b.sourcePage, vstring(src[k]));
      series* d = dd ? nullptr : link_find_series(*page_, vstring(dst[k]));
      if (!sd && !s) {
        say("Invalid source index - " + vstring(src[k]));
        return false;
      }
      if (!dd && !d) {
        say("Invalid destination index - " + vstring(dst[k]));
        return false;
      }
      // Texts and numbers cannot be matched with each other, because key_column puts them in
      // different vectors.
      if (s && d && s->IsAlpha() != d->IsAlpha()) {
        say(vstring(src[k]) + " and " + vstring(dst[k]) + " are of different types");
        return false;
      }
      // A series paired with "@DATE" must be numeric, since its values are compared with day
      // numbers.
      if (sd != dd && (s ? s->IsAlpha() : d->IsAlpha())) {
        say(vstring(sd ? dst[k] : src[k]) + " is not a date");
        return false;
      }
      // Only a lone date pair is matched by the pages' own date keys. Beside other pairs, "@DATE"
      // becomes an ordinary key column of day numbers.
      if (sd && dd && src.size() == 1) b.datePair = true;
      // A pair of two "@DATE" words uses no slot, so it does not count towards kMaxLinkIdPairs; a
      // pair with at least one series uses one.
      slots += (sd && dd) ? 0 : 1;
      if (slots > kMaxLinkIdPairs) {
        say(vstring("Too many index series"));
        return false;
      }
      // Nulls are pushed as well, which keeps the two vectors parallel.
      b.sourceIds.push_back(s);
      b.destinationIds.push_back(d);
    }
  }
  return true;
}

// Tests whether the names resolve and notes the kind of the source, without computing values. A
// call that comes back while this link is already being bound returns false, which ends a circular
// chain.
bool seriesLink::Bind() {
  if (bindGuard_) return false;
  Binding b;
  bindGuard_ = true;
  const bool ok = BindInto(b, nullptr);
  bindGuard_ = false;
  if (ok) displayType_ = b.source->IsAlpha() ? kLinkDisplayAlpha : kLinkDisplayNumeric;
  return ok;
}

// Takes a snapshot of what the values depend on: the source, the identifier pairs, then the pages.
// IsCurrent compares two snapshots entry by entry, so the order must stay fixed. "@DATE" words add
// no entry of their own; the page entry covers their dates.
std::vector<seriesLink::SourceMark> seriesLink::MarkSources(const Binding& b) const {
  std::vector<SourceMark> marks;
  auto mark = [&](const series* s) {
    if (!s) return;
    SourceMark m;
    m.object = s;
    m.stamp = s->Stamp();
    m.checksum = series_checksum(*s);
    // For a source that is a link the checksum of its computed values counts, so a change further
    // up the chain also makes this link stale.
    if (auto* nested = dynamic_cast<const seriesLink*>(s); nested && nested->values_)
      m.checksum = series_checksum(*nested->values_) ^ 0x9E3779B97F4A7C15ull;
    marks.push_back(m);
  };
  mark(b.source);
  for (size_t k = 0; k < b.sourceIds.size(); ++k) {
    mark(b.sourceIds[k]);
    mark(b.destinationIds[k]);
  }
  // The structures of both pages: a new range or new dates make the values stale.
  SourceMark pages;
  pages.object = b.sourcePage;
  // The destination's row count is shifted by 40 bits to keep it clear of the source's count,
  // which fills the low bits; otherwise equal counts would cancel in the exclusive or.
  pages.checksum = b.sourcePage->Structure()->Stamp() * 1000003ull ^ page_->Structure()->Stamp() ^
                   (static_cast<uint64_t>(page_->ObsCount()) << 40) ^ static_cast<uint64_t>(b.sourcePage->ObsCount());
  marks.push_back(pages);
  return marks;
}

// Binds the names again and compares fresh marks with the stored ones, so a source deleted and
// recreated under the same name is noticed by its pointer, and an edited one by stamp or checksum.
// Linked sources must have been refreshed first, as Refresh does, or their old values would be
// compared.
bool seriesLink::IsCurrent() const {
  if (!values_ || bindGuard_) return false;
  Binding b;
  // The cast serves only to set and clear the guard around the binding; specification and values
  // stay as they are.
  auto* self = const_cast<seriesLink*>(this);
  self->bindGuard_ = true;
  const bool ok = self->BindInto(b, nullptr);
  self->bindGuard_ = false;
  if (!ok) return false;
  const std::vector<SourceMark> now = MarkSources(b);
  if (now.size() != marks_.size()) return false;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i].object != marks_[i].object || now[i].checksum != marks_[i].checksum ||
        !(now[i].stamp == marks_[i].stamp))
      return false;
  return true;
}

// A null target asks whether the link depends on itself. The walk goes by name along the source
// series and does not follow identifier series.
bool seriesLink::DependsOnObject(const nobject* target) const {
  const nobject* wanted = target ? target : this;
  std::vector<const seriesLink*> visited;
  const seriesLink* at = this;
  // Links of links form a chain through their source series; a cycle ends the walk.
  while (at) {
    // A link seen before closes a loop. For a null target that counts as circular even if the loop
    // does not pass through this link, as in A to B to C to B; for a given target it means the
    // target was not found.
    if (std::find(visited.begin(), visited.end(), at) != visited.end()) return target == nullptr;
    visited.push_back(at);
    workbook* book = book_of(at->page_);
    workfile* page = book ? book->FindPage(at->spec_.sourcePage) : nullptr;
    if (!page) return false;
    series* s = link_find_series(*page, at->spec_.sourceSeries);
    if (!s) return false;
    if (s == wanted) return true;
    at = dynamic_cast<const seriesLink*>(s);
  }
  return false;
}

// The count goes up before Refresh, which computes only for links in use. Each call needs a
// matching ReleaseLink, also when no values came out; CachedValues is then null.
int seriesLink::Acquire() {
  ++inUse_;
  Refresh();
  return inUse_;
}

// Values are kept after the last release, so the next Acquire can reuse them if IsCurrent agrees.
// The count never goes below zero.
void seriesLink::ReleaseLink() {
  if (inUse_ > 0) --inUse_;
}

// Brings the cached values up to date and returns whether they were dropped or computed anew. A
// link not in use only has its display type updated. The refresh guard makes a nested call on the
// same link return at once.
bool seriesLink::Refresh() {
  if (!page_ || refreshGuard_ || bindGuard_) return false;
  refreshGuard_ = true;
  bool changed = false;
  Binding b;
  bindGuard_ = true;
  const bool bound = BindInto(b, nullptr);
  bindGuard_ = false;
  if (bound) displayType_ = b.source->IsAlpha() ? kLinkDisplayAlpha : kLinkDisplayNumeric;
  if (inUse_ > 0) {
    if (!bound || DependsOnObject(nullptr)) {
      // No computation took place, so an old message would mislead; Report finds the binding
      // failure again by itself.
      lastError_ = vstring();
      changed = values_ != nullptr;
      DropValues();
    } else {
      // Sources and identifiers that are links themselves compute their values first; this link
      // reads those values.
      std::vector<seriesLink*> held;
      // Returns true for a plain series, and for a link whether it has values after being
      // acquired. The links are collected in held, to be released at the end on success and
      // failure alike.
      auto hold = [&](series*& s) {
        auto* nested = dynamic_cast<seriesLink*>(s);
        if (!nested) return true;
        nested->Acquire();
        held.push_back(nested);
        return nested->CachedValues() != nullptr;
      };
      bool ready = hold(b.source);
      for (size_t k = 0; k < b.sourceIds.size(); ++k) {
        // The call stands left of the && on purpose: each identifier link is acquired even when an
        // earlier one was not ready.
        if (b.sourceIds[k]) ready = hold(b.sourceIds[k]) && ready;
        if (b.destinationIds[k]) ready = hold(b.destinationIds[k]) && ready;
      }
      if (!ready) {
        changed = values_ != nullptr;
        DropValues();
      } else if (!values_ || !IsCurrent()) {
        Binding effective = b;
        // Replaces a link by its cached values, so the computation sees plain series only.
        auto values_of = [](series* s) -> series* {
          auto* nested = dynamic_cast<seriesLink*>(s);
          return nested ? const_cast<series*>(nested->CachedValues()) : s;
        };
        effective.source = values_of(b.source);
        for (size_t k = 0; k < b.sourceIds.size(); ++k) {
          if (b.sourceIds[k]) effective.sourceIds[k] = values_of(b.sourceIds[k]);
          if (b.destinationIds[k]) effective.destinationIds[k] = values_of(b.destinationIds[k]);
        }
        // The old values go first, so a failed computation leaves none rather than stale ones.
        DropValues();
        std::unique_ptr<series> computed = Compute(effective);
        if (computed) {
          // The marks are taken from b, which holds the link objects, and not from effective,
          // which holds their values. IsCurrent binds by name and finds the link objects again, so
          // marks from effective would not compare equal.
          marks_ = MarkSources(b);
          values_ = std::move(computed);
        }
        changed = true;
      }
      // Released only now, because effective points into values owned by these links.
      for (seriesLink* nested : held) nested->ReleaseLink();
    }
  }
  refreshGuard_ = false;
  return changed;
}

std::unique_ptr<series> seriesLink::Compute(const Binding& b) {
  // An error pending from before must not be taken for a failure of this computation, so nothing
  // is attempted.
  if (ErrorCode()) return nullptr;
  std::unique_ptr<series> out;
  {
    CurrentWorkfileScope scope(page_);
    out = spec_.linkType == kLinkByMatch ? ComputeByMatch(b) : ComputeByDate(b);
  }
  if (ErrorCode()) {
    // A failed computation does not stop the command that caused it; the report shows it.
    GetAndClearErrorText(lastError_);
    object_environment().StatusMessage(lastError_);
    return nullptr;
  }
  lastError_ = vstring();
  // The label comes over from the source once, at the first success; later computations keep what
  // the user has changed in it.
  if (neverBound_ && out) {
    neverBound_ = false;
    CopyLabelFrom(*b.source, true);
  }
  if (out) {
    // The history is replaced at each computation by one lower-case line: page Annual and series
    // GDP give "page link: annual\gdp". This follows CopyLabelFrom, so that a history taken over
    // with the label does not remain.
    std::string line = "Page Link: " + spec_.sourcePage.str() + "\\" + spec_.sourceSeries.str();
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ClearHistory();
    AddHistory(vstring(line), false);
  }
  return out;
}

// Converts along the dates of the two pages. The direction comes from link_is_high_to_low: high to
// low contracts groups of source rows, low to high expands each source period over the page's
// rows.
std::unique_ptr<series> seriesLink::ComputeByDate(const Binding& b) {
  const workfile& src = *b.sourcePage;
  const series& source = *b.source;
  if (!src.IsDated() || !page_->IsDated()) {
    SetErrorText(kErrNamedMessage, vstring("Links by date need dated source and destination pages"), vstring());
    return nullptr;
  }
  // The method: the link's own, else the source's, else the defaults (average, constant).
  int down = spec_.conversion & 0x0F;
  bool propagate = (spec_.conversion & 0x80) != 0;
  // Propagation is taken from the same place as the down method, so the two are never mixed from
  // link and source. The up method below falls back on its own.
  if (down == 0) {
    down = source.ConversionMethods() & 0x0F;
    propagate = (source.ConversionMethods() & 0x80) != 0;
  }
  if (down == 0) down = source.IsAlpha() ? 3 : 1;
  int up = (spec_.conversion >> 8) & 0x1F;
  if (up == 0) up = (source.ConversionMethods() >> 8) & 0x1F;
  if (up == 0) up = 1;

  // The observations of a panel destination are converted one cross-section at a time, each
  // section's dates against the source's.
  const std::vector<std::pair<int, int>> sectionRows = cross_section_rows(*page_);
  std::vector<bool> includedSource;
  const bool highToLow = link_is_high_to_low(src, *page_);
  // The sample applies only when going from high to low. An empty includedSource therefore means
  // that no source row is left out, and the loop in section_keys then does nothing.
  if (highToLow && spec_.sampleText.str() != "@ALL") {
    sample smpl(const_cast<workfile*>(&src));
    if (!smpl.Set(spec_.sampleText, 0, false)) return nullptr;
    includedSource.resize(static_cast<size_t>(src.ObsCount()));
    for (int i = 0; i < src.ObsCount(); ++i) includedSource[static_cast<size_t>(i)] = smpl.IsIncluded(i);
  }
  // The date keys of one cross-section, source rows outside the sample left out.
  auto section_keys = [&](const std::pair<int, int>& rows, std::vector<int>& sourceKeys,
                          std::vector<int>& destinationKeys) {
    link_date_keys(src, *page_, sourceKeys, destinationKeys, rows.first, rows.second);
    for (size_t i = 0; i < includedSource.size(); ++i)
      if (!includedSource[i]) sourceKeys[i] = -1;
  };
  const int n = page_->ObsCount();
  ContractSpec contract;
  contract.naHandling = propagate ? kContractNAPropagate : kContractNASkip;
  int expansion = kExpandRepeatAverage;
  bool noConversion = false;
  if (highToLow) {
    contract.method = conversion_to_contraction(down);
    if (down == kConvSplit || down == kConvSplitLast) contract.splitPosition = spec_.splitIndex;
    noConversion = down == kNoDownConversion;
  } else {
    if (up == kNoUpConversion) noConversion = true;
    else if (up > kLastPlainUpMethod) {
      // Numeric sources leave here for the indicator methods, which work on the whole page and not
      // by section. An alpha source has nothing to distribute and goes on to the text branch.
      if (!source.IsAlpha())
        return distribute_by_indicators(*page_, source, spec_, down | (propagate ? 0x80 : 0) | (up << 8));
    } else {
      // The function expects a whole conversion code, so the method is shifted back to bits 8-12.
      expansion = conversion_to_expansion(up << 8);
    }
    contract.method = kContractMean;
  }
  if (source.IsAlpha()) {
    auto out = std::make_unique<seriesAlpha>(*page_, std::max(static_cast<const seriesAlpha&>(source).Width(), 1));
    // "No conversion" gives a series of the right type on the page with no texts copied into it.
    if (noConversion) return out;
    if (expansion >= kExpandCubicFirst) expansion = kExpandRepeatAverage;
    StrnVector target(n, out->Width());
    const StrnVector texts = strn_of(static_cast<const seriesAlpha&>(source));
    ContractSpec alphaSpec = contract;
    // Going from low to high, the first text is taken where a contraction is still needed.
    if (!highToLow) alphaSpec.method = kContractFirst;
    for (const auto& rows : sectionRows) {
      std::vector<int> sourceKeys, destinationKeys;
      section_keys(rows, sourceKeys, destinationKeys);
      const LinkMatchPlan plan(sourceKeys, destinationKeys);
      MergeAlphaToAlpha(target, texts, plan.Plan(), highToLow ? kExpandDefault : kExpandPointFirst, alphaSpec);
      for (int r = rows.first; r <= rows.second; ++r) {
        const StrnRef t = target.At(r);
        out->Set(r, vstring(t.text, t.Length()), false);
      }
      // Point expansion writes the run's first row; every row of a run takes the text.
      if (!highToLow)
        for (int r = rows.first + 1; r <= rows.second; ++r)
          if (destinationKeys[static_cast<size_t>(r)] >= 0 &&
              destinationKeys[static_cast<size_t>(r)] == destinationKeys[static_cast<size_t>(r - 1)])
            out->Set(r, out->Get(r - 1), false);
    }
    return out;
  }
  auto out = std::make_unique<series>(*page_);
  double* values = out->MutableValues();
  // Rows outside the sections, and the whole series under "no conversion", stay NA.
  std::fill(values, values + n, dNA);
  if (noConversion) return out;
  std::vector<double> part(static_cast<size_t>(n));
  for (const auto& rows : sectionRows) {
    std::vector<int> sourceKeys, destinationKeys;
    section_keys(rows, sourceKeys, destinationKeys);
    const LinkMatchPlan plan(sourceKeys, destinationKeys);
    // Each section converts into a scratch column, so blanking its empty groups leaves the
    // sections already done alone.
    std::fill(part.begin(), part.end(), dNA);
    MergeNumericToNumeric(part.data(), n, source.Values(), plan.Plan(), highToLow ? kExpandDefault : expansion,
                          contract);
    if (highToLow) blank_empty_groups(part.data(), n, source.Values(), plan.Plan(), contract.method);
    // Only the rows of this section are taken from the scratch column; a row without a matching
    // source period is NA whatever the merge wrote there.
    for (int r = rows.first; r <= rows.second; ++r)
      values[r] = plan.Matched()[static_cast<size_t>(r)] ? part[static_cast<size_t>(r)] : dNA;
  }
  // Records the methods in effect after the fallbacks: down 1, up 2 with propagation gives 0x0281.
  out->SetConversionMethods(static_cast<uint16_t>(down | (up << 8) | (propagate ? 0x80 : 0)));
  return out;
}

// Matches rows by equal identifiers, contracting source rows that share a key and repeating the
// result over destination rows with that key. All ways of matching first become integer keys in
// MatchPart, so the merging below is the same for each.
std::unique_ptr<series> seriesLink::ComputeByMatch(const Binding& b) {
  const workfile& src = *b.sourcePage;
  const series& source = *b.source;
  std::vector<bool> include;
  // An empty include stands for the full source page; it has one entry per source row only when a
  // sample restricts it.
  if (!spec_.sampleText.isNull() && upper_ascii(spec_.sampleText.str()) != "@ALL") {
    sample smpl(const_cast<workfile*>(&src));
    if (!smpl.Set(spec_.sampleText, 0, false)) return nullptr;
    include.resize(static_cast<size_t>(src.ObsCount()));
    for (int i = 0; i < src.ObsCount(); ++i) include[static_cast<size_t>(i)] = smpl.IsIncluded(i);
  }
  // The keys of each part of the destination matched on its own: a panel's cross-sections when
  // matching by date (their dates repeat), else the whole page.
  struct MatchPart {
    std::vector<int> sourceKeys, destinationKeys;
    // The default range 0 to -1 is empty, so the row loops below skip it; a page without
    // observations yields the same range.
    int first = 0, last = -1;
  };
  std::vector<MatchPart> parts;
  if (b.datePair) {
    // Dates can only be matched between two dated or two undated pages.
    if (src.IsDated() != page_->IsDated()) {
      SetError(kErrCannotMatchMerge);
      return nullptr;
    }
    for (const auto& rows : cross_section_rows(*page_)) {
      MatchPart& part = parts.emplace_back();
      part.first = rows.first;
      part.last = rows.second;
      link_date_keys(src, *page_, part.sourceKeys, part.destinationKeys, rows.first, rows.second);
      // A key of -1 takes a source row outside the sample out of the match. The identifier branch
      // passes include to link_identifier_keys instead.
      for (size_t i = 0; i < include.size(); ++i)
        if (!include[i]) part.sourceKeys[i] = -1;
    }
  } else {
    MatchPart& part = parts.emplace_back();
    part.last = page_->ObsCount() - 1;
    std::vector<int>& sourceKeys = part.sourceKeys;
    std::vector<int>& destinationKeys = part.destinationKeys;
    std::vector<LinkKeyColumn> srcCols, dstCols;
    std::vector<const series*> srcKeys, dstKeys;
    for (size_t k = 0; k < b.sourceIds.size(); ++k) {
      srcKeys.push_back(b.sourceIds[k]);
      dstKeys.push_back(b.destinationIds[k]);
      const series* s = b.sourceIds[k];
      const series* d = b.destinationIds[k];
      // When "@DATE" is paired with a series, the match is refused if the page that must supply
      // the dates is undated while the other is dated. Two undated pages pass.
      if ((!s || !d) && src.IsDated() != page_->IsDated() && (s ? !page_->IsDated() : !src.IsDated())) {
        SetError(kErrCannotMatchMerge);
        return nullptr;
      }
      srcCols.push_back(key_column(s, s ? nullptr : &src));
      dstCols.push_back(key_column(d, d ? nullptr : page_));
    }
    // Both orders come from the match index cache; the second lookup may evict the first
    // entry, so the source order is copied.
    LinkIndexCache& cache = link_index_cache();
    const std::vector<int> srcOrder = cache.Lookup(src, srcKeys, srcCols);
    const std::vector<int>& dstOrder = cache.Lookup(*page_, dstKeys, dstCols);
    link_identifier_keys(srcCols, dstCols, spec_.naCategory, include, sourceKeys, destinationKeys, &srcOrder,
                         &dstOrder);
  }
  const int n = page_->ObsCount();
  ContractSpec contract;
  contract.method = spec_.contraction;
  contract.naHandling = kContractNASkip;
  contract.quantile = spec_.quantile;
  if (contract.method == 19 || contract.method == 20) contract.splitPosition = spec_.splitIndex;
  // The counting contractions differ twice: they give numbers even for an alpha source, and a row
  // without a match counts 0 where the others give NA.
  const bool counts = spec_.contraction == kLinkContractObs || spec_.contraction == kLinkContractNas;
  if (source.IsAlpha() && !counts) {
    auto out = std::make_unique<seriesAlpha>(*page_, std::max(static_cast<const seriesAlpha&>(source).Width(), 1));
    StrnVector target(n, out->Width());
    for (const MatchPart& part : parts) {
      const LinkMatchPlan plan(part.sourceKeys, part.destinationKeys);
      MergeAlphaToAlpha(target, strn_of(static_cast<const seriesAlpha&>(source)), plan.Plan(), kExpandRepeatAverage,
                        contract);
      for (int r = part.first; r <= part.last; ++r) {
        const StrnRef t = target.At(r);
        // Only matched rows are set; the others keep the content of a new alpha series.
        if (plan.Matched()[static_cast<size_t>(r)]) out->Set(r, vstring(t.text, t.Length()), false);
      }
    }
    return out;
  }
  auto out = std::make_unique<series>(*page_);
  double* values = out->MutableValues();
  std::vector<double> scratch(static_cast<size_t>(n));
  for (const MatchPart& part : parts) {
    const LinkMatchPlan plan(part.sourceKeys, part.destinationKeys);
    // Each part merges into a scratch column, so blanking its empty groups leaves the other
    // parts alone.
    std::fill(scratch.begin(), scratch.end(), dNA);
    // An alpha source gets this far only for a counting contraction; the branch above has returned
    // for the others.
    if (source.IsAlpha()) {
      MergeAlphaToNumeric(scratch.data(), n, strn_of(static_cast<const seriesAlpha&>(source)), plan.Plan(),
                          kExpandRepeatAverage, contract, PresenceConverter());
    } else {
      MergeNumericToNumeric(scratch.data(), n, source.Values(), plan.Plan(), kExpandRepeatAverage, contract);
      blank_empty_groups(scratch.data(), n, source.Values(), plan.Plan(), contract.method);
    }
    // A destination identifier that the source lacks gives 0 under a count and NA under, say, a
    // mean.
    for (int r = part.first; r <= part.last; ++r)
      values[r] = plan.Matched()[static_cast<size_t>(r)] ? scratch[static_cast<size_t>(r)] : (counts ? 0.0 : dNA);
  }
  return out;
}

// Describes the link, then the marker line, then the reasons found by binding again. The marker is
// added whether or not a reason follows, so the report is meant for a link without values.
std::vector<vstring> seriesLink::Report() {
  std::vector<vstring> lines;
  lines.push_back(vstring("Series Link"));
  lines.push_back("Source series: " + spec_.sourceSeries);
  lines.push_back("Source page: " + spec_.sourcePage);
  if (spec_.linkType == kLinkByMatch) {
    lines.push_back(vstring("Link by: Matched merge"));
    lines.push_back("Source index: " + spec_.sourceIds);
    lines.push_back("Destination index: " + spec_.destinationIds);
  } else {
    lines.push_back(vstring("Link by: Date (with frequency conversion)"));
    if (!spec_.indicator.isNull()) lines.push_back("Indicator: " + spec_.indicator);
  }
  lines.push_back(vstring());
  lines.push_back(vstring("***  Unable to Perform Link  ***"));
  Binding b;
  // The guard is set as in a real binding, so that a chain leading back to this link is recognised
  // here as well.
  bindGuard_ = true;
  const bool ok = BindInto(b, &lines);
  bindGuard_ = false;
  if (ok && DependsOnObject(nullptr)) lines.push_back(vstring("Circular reference"));
  // Holds the message of the last failed computation, which binding alone cannot find again.
  if (!lastError_.isNull()) lines.push_back(lastError_);
  return lines;
}

// ---- the record ----

void seriesLink::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  diskBuffer buffer(file, kRecLink, 6 * 2 + 6 * kEntryHeader64Bytes + 3 * 8 + 8);
  ObjEntry h;
  buffer.PutShort(static_cast<int16_t>(spec_.linkType), "link type");
  buffer.PutShort(static_cast<int16_t>(map_up_bits(spec_.conversion, true)), "convert method");
  buffer.PutShort(static_cast<int16_t>(spec_.contraction), "contraction method");
  for (const auto& [text, key] : {std::pair<const vstring*, const char*>{&spec_.sourcePage, "src page name"},
                                  {&spec_.sourceSeries, "src series name"},
                                  {&spec_.sourceIds, "src index names"},
                                  {&spec_.destinationIds, "dest index names"},
                                  {&spec_.sampleText, "sample string"}})
    buffer.PutString(h, text, false, key);
  buffer.PutShort(static_cast<int16_t>(displayType_), "display type");
  buffer.PutShort(spec_.naCategory ? 1 : 0, "na as category");
  buffer.PutShort(neverBound_ ? 1 : 0, "never bound");
  buffer.PutDouble(spec_.quantile, "quantile");
  // The binary form has its own stand-in for NA; the keyed form writes NaN.
  const double argument = spec_.conversionArgument;
  buffer.PutDouble(IsNA(argument) && file.IsBinary() ? kStoredNA : argument, "freq convert arg");
  buffer.PutString(h, &spec_.indicator, false, "dest indicator name");
  buffer.PutLong(spec_.splitIndex, "freq convert split index");
  // The keyed record has no byte length; its entry only has to show that it exists.
  file.WriteEntry(&entry, kRecLink, &buffer, file.IsBinary() ? buffer.RecordSize() : 1, nullptr, 0, 0, false);
}

namespace {

// The link goes to the page being loaded, else to the current one. Names are not resolved here;
// that waits for the first Bind or Acquire. The caller owns the returned link.
object* read_link_record(diskBuffer& buffer, workIOFile& file, bool) {
  auto* page = dynamic_cast<workfile*>(file.LoadTarget());
  if (!page) page = current_workfile();
  if (!page) {
    SetErrorText(kErrBadWorkfile, "", file.Spec().Path());
    return nullptr;
  }
  LinkSpecFields f;
  f.linkType = buffer.GetShort("link type");
  // The cast to unsigned keeps a code with its top bit set positive: a stored -32767 becomes 32769
  // (0x8001) and not a number whose upper bits are all set.
  f.conversion = map_up_bits(static_cast<uint16_t>(buffer.GetShort("convert method")), false);
  f.contraction = buffer.GetShort("contraction method");
  f.sourcePage = buffer.GetText("src page name");
  f.sourceSeries = buffer.GetText("src series name");
  f.sourceIds = buffer.GetText("src index names");
  f.destinationIds = buffer.GetText("dest index names");
  f.sampleText = buffer.GetText("sample string");
  if (f.sampleText.isNull()) f.sampleText = vstring("@ALL");
  const int version = file.Version();
  // These defaults stand for older records, which end before the fields below. Each version test
  // must stay in step with the order of the fields, or later reads would be displaced.
  int display = kLinkDisplayUnresolved;
  bool neverBound = true;
  f.conversionArgument = 1.0;
  if (version > 800459) {
    display = buffer.GetShort("display type");
    f.naCategory = buffer.GetShort("na as category") != 0;
    neverBound = buffer.GetShort("never bound") != 0;
    f.quantile = buffer.GetDouble("quantile");
    if (version >= 801006) {
      const double arg = buffer.GetDouble("freq convert arg");
      f.conversionArgument = arg == kStoredNA || IsNA(arg) ? dNA : arg;
    }
    if (version >= 801007) f.indicator = buffer.GetText("dest indicator name");
    // Records before 800600 number the display types differently from 203 on: 206 becomes 208,
    // while 203 becomes 204 and 205 becomes 206.
    if (version < 800600 && display >= 203) display += display == 206 ? 2 : 1;
  }
  if (version >= 801033) f.splitIndex = buffer.GetLong("freq convert split index");
  // Tested once after the last read, before a link is created, so a damaged record leaves no
  // object to clean up.
  if (ErrorCode()) return nullptr;
  if (f.linkType != kLinkByDate && f.linkType != kLinkByMatch) {
    SetErrorText(kErrBadWorkfile, "", file.Spec().Path());
    return nullptr;
  }
  // A display type other than numeric or alpha counts as unresolved until a binding settles it.
  if (display != kLinkDisplayNumeric && display != kLinkDisplayAlpha) display = kLinkDisplayUnresolved;
  auto* link = new seriesLink(*page);
  link->SetSpec(f);
  link->SetDisplayType(display);
  link->SetNeverBound(neverBound);
  return link;
}

}  // namespace

// Further calls do nothing, so any start-up path may call it.
void register_link_record_reader() {
  static std::once_flag once;
  std::call_once(once, [] { register_record_reader(kRecLink, &read_link_record); });
}

void register_link_object_kind() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_object_creator(kTypeLinkObject, [](const ObjectCreateRequest& request) -> nobject* {
      workfile* page = current_workfile();
      if (!page) {
        SetError(kErrNoWorkfile);
        return nullptr;
      }
      // The new link has a default specification and gets its source through LINKTO. If the name
      // is refused the link is deleted here, since nobody else owns it yet.
      auto* link = new seriesLink(*page);
      if (!request.name.isNull() && !link->SetName(request.name, true)) {
        delete link;
        return nullptr;
      }
      return link;
    });
  });
}

// ---- unlinking ----

series* unlink_link_series(seriesLink& link) {
  if (ErrorCode()) return nullptr;
  workfile* page = link.Page();
  if (!page) return nullptr;
  link.Acquire();
  const series* values = link.CachedValues();
  std::unique_ptr<series> fixed;
  const int n = page->ObsCount();
  if (values && values->IsAlpha()) {
    const auto& texts = static_cast<const seriesAlpha&>(*values);
    auto alpha = std::make_unique<seriesAlpha>(*page, std::max(texts.Width(), 1));
    // Stops at the shorter of page and values, so a length mismatch cannot read past the end.
    for (int i = 0; i < n && i < texts.Count(); ++i) alpha->Set(i, texts.Get(i), false);
    fixed = std::move(alpha);
  } else {
    fixed = std::make_unique<series>(*page);
    // Without values the link still becomes a series, numeric and with the contents of a new one.
    if (values) fixed->CopyValuesFrom(*values);
  }
  // Released only after copying, as the values belong to the link.
  link.ReleaseLink();
  fixed->CopyLabelFrom(link, true);
  fixed->SetConversionMethods(link.ConversionMethods());
  fixed->ClearHistory();
  std::string source = link.Spec().sourcePage.str() + "\\" + link.Spec().sourceSeries.str();
  for (char& c : source) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A bare backslash means that both names are empty, so there is no source to record.
  if (source != "\\") fixed->AddHistory(vstring(source), false);
  const vstring name = link.GetName();
  // The link must leave the page before the new series can take its name. Everything needed from
  // the link has been read by now.
  if (page->DeleteObject(name, 0, false) != 1) {
    if (!ErrorCode()) SetErrorText(kErrCannotRename, name, vstring());
    return nullptr;
  }
  if (!fixed->SetName(name, false)) return nullptr;
  // The pointer is taken before the move, which leaves fixed empty.
  series* placed = fixed.get();
  if (!page->AddObject(std::move(fixed))) return nullptr;
  page->MarkChanged();
  return placed;
}

// Builds a link that matches on the same identifier names on both pages and takes name, labels and
// type from model. It is neither bound nor added to the page; the caller does that. The display
// type is set from model so that DataKind answers correctly before the first binding.
std::unique_ptr<seriesLink> make_match_link(workfile& page, const vstring& sourcePage, const series& model,
                                            const vstring& ids) {
  auto link = std::make_unique<seriesLink>(page);
  LinkSpecFields fields;
  fields.linkType = kLinkByMatch;
  fields.sourcePage = sourcePage;
  fields.sourceSeries = model.GetName();
  fields.sourceIds = fields.destinationIds = ids;
  fields.contraction = kLinkContractNone;
  link->SetSpec(fields);
  link->SetDisplayType(model.IsAlpha() ? kLinkDisplayAlpha : kLinkDisplayNumeric);
  link->SetName(model.GetName(), false);
  link->CopyLabelFrom(model, false);
  return link;
}

// Gives an independent copy of the values under the link's name, not added to a page and owned by
// the caller. Without values it is a new numeric series on the link's page, and null if the link
// has no page.
std::unique_ptr<series> link_values_copy(seriesLink& link) {
  link.Acquire();
  const series* values = link.CachedValues();
  std::unique_ptr<series> copy;
  if (values && values->IsAlpha())
    copy = std::make_unique<seriesAlpha>(*static_cast<const seriesAlpha*>(values), 0);
  else if (values)
    copy = std::make_unique<series>(*values, 0);
  else if (link.Page())
    copy = std::make_unique<series>(*link.Page());
  // The copy is complete by now, so the link's own values may change from here on.
  link.ReleaseLink();
  if (copy) copy->SetName(link.GetName(), false);
  return copy;
}
