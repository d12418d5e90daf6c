// Completion of the @id and @destid texts from the page structures before planning.
#include <algorithm>
#include <string>

#include "data/merge/import_plan.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

// True only for a page whose irregular structure is in use and names at least one id; the
// Irregular() calls below rely on this test.
bool HasIds(workfile* page) {
  WFStructure* s = page ? page->Structure() : nullptr;
  return s && s->UseIrregular() && s->Irregular() && s->Irregular()->IdCount() > 0;
}

// A missing page counts as unstructured.
bool Unstructured(workfile* page) { return page == nullptr || page->Structure()->IsUnstructured(); }

// Dated by its frequency alone; a page with ids is judged by its date id instead.
bool RegularDated(workfile* page) {
  return page && !HasIds(page) && page->Frequency().unit != FreqUndated && page->Frequency().unit != FreqNone;
}

// With hasStart set, check_import_ids no longer treats a bare "@date" as still to be completed.
ImportFrequency FrequencyOf(workfile* page) {
  ImportFrequency f;
  f.spec = page->Frequency();
  f.hasStart = true;
  return f;
}

// Gives "@date(year)" for a page whose date id is YEAR, and a bare "@date" for a page without ids.
vstring DateTermOf(workfile* page) {
  vstring dates, others;
  page_id_names(*page, dates, others);
  return vstring(dates.isNull() ? "@date" : "@date(" + lower_ascii(dates.str()) + ")");
}

// When the source has ids, they alone decide and freq is ignored. Otherwise a frequency given by
// the command is enough.
bool SourceHasDate(workfile* source, const ImportFrequency& freq) {
  if (HasIds(source)) return source->Structure()->Irregular()->HasDateId();
  return RegularDated(source) || !freq.IsEmpty();
}

bool IsPageId(workfile& page, const vstring& name) {
  if (!HasIds(&page)) return false;
  const WFIrregular& ir = *page.Structure()->Irregular();
  // The date id is skipped because it is matched through the date term, not by name.
  for (int k = 0; k < ir.IdCount(); ++k)
    if (k != ir.TimeIndex() && ir.IdName(k).caselessEqual(name)) return true;
  return false;
}

// The destination's ids in the shape of a source id text: all its ids, the date id written
// "@date", when the counts and the date terms agree; "@date" alone for a date term alone.
bool DestinationIdsLike(const vstring& sourceIds, const WFIrregular& ir, vstring& destinationIds) {
  ParsedImportIds parsed;
  if (!parse_import_ids(sourceIds, parsed)) return false;
  const bool sourceDate = parsed.datePosition >= 0;
  // Only the number of ids and the presence of a date are compared, not the names. With page ids
  // id and year, year being the date id, "firm @date(yr)" gives "id @date".
  if (parsed.nameCount + (sourceDate ? 1 : 0) == ir.IdCount() && sourceDate == ir.HasDateId()) {
    std::string dst;
    for (int k = 0; k < ir.IdCount(); ++k)
      if (k != ir.TimeIndex()) dst += (dst.empty() ? "" : " ") + lower_ascii(ir.IdName(k).str());
    if (sourceDate) dst += dst.empty() ? "@date" : " @date";
    destinationIds = vstring(dst);
    return true;
  }
  // A lone date term also fits a page with further ids. When neither shape fits, destinationIds is
  // left as it was.
  if (sourceDate && parsed.nameCount == 0 && ir.HasDateId()) {
    destinationIds = vstring("@date");
    return true;
  }
  return false;
}

}  // namespace

// Fills in whichever id texts and frequency are still open, by the kind of destination: a date id
// alone, several ids, or no ids. False means the ids could not be settled, but the texts may
// already have been changed by then.
bool default_import_ids(vstring& destinationIds, vstring& sourceIds, ImportFrequency& freq, workfile* destination,
                        workfile* source, const std::vector<series*>& objects) {
  if (destination == nullptr || destination->Structure() == nullptr || source == nullptr) return false;
  const bool sourceDate = SourceHasDate(source, freq);
  WFStructure& ds = *destination->Structure();
  if (HasIds(destination)) {
    const WFIrregular& ir = *ds.Irregular();
    if (ir.IdCount() == 1 && ir.HasDateId()) {
      destinationIds = vstring("@date");
      if (!sourceIds.isNull()) return true;
      if (!sourceDate) {
        vstring answer;
        ImportFrequency detected;
        // Detection in argument form returns bare names, which is why "@date(" and ")" are added
        // below.
        if (!detect_date_ids(answer, detected, *source, objects, true)) {
          sourceIds = vstring("@date");
          return false;
        }
        sourceIds = vstring("@date(" + answer.str() + ")");
      } else {
        sourceIds = DateTermOf(source);
      }
    } else {
      // Ids the command gives for the source are kept: the destination's follow their shape.
      if (!is_date_only_ids(sourceIds)) return DestinationIdsLike(sourceIds, ir, destinationIds);
      std::string dst, src;
      bool added = false;
      // Both texts grow at the front in step, so their terms stay paired. With ids 0 = year (the
      // date id) and 1 = id, and a source dated by yr, the results are "id @date(year)" and "id
      // @date(yr)".
      for (int k = 0; k < ir.IdCount(); ++k) {
        std::string dterm, sterm;
        if (k == ir.TimeIndex()) {
          // Without a source date the date id is dropped, and the other ids can still match by
          // name.
          if (!sourceDate) continue;
          dterm = "@date(" + lower_ascii(ir.IdName(k).str()) + ")";
          sterm = DateTermOf(source).str();
          if (freq.IsEmpty() && source->Frequency().unit != FreqUndated) freq = FrequencyOf(source);
        } else {
          const std::string name = lower_ascii(ir.IdName(k).str());
          const bool inList = std::any_of(objects.begin(), objects.end(), [&](series* s) {
            return s != nullptr && lower_ascii(s->GetName().str()) == name;
          });
          // An id of the source page's own structure matches too when @keep left it out of the
          // list: without it the cross-sections would be merged by date.
          if (!inList && !IsPageId(*source, ir.IdName(k))) continue;
          dterm = sterm = name;
        }
        dst = dterm + (dst.empty() ? "" : " ") + dst;
        src = sterm + (src.empty() ? "" : " ") + src;
        added = true;
      }
      if (added) {
        destinationIds = vstring(dst);
        sourceIds = vstring(src);
      } else {
        // Nothing shares a name: the source's own date identifier (with a cross-section id
        // before it) is found among its series.
        vstring answer;
        ImportFrequency detected;
        // The full form is requested, since the answer becomes the whole source text and sets the
        // shape for the destination.
        if (!detect_date_ids(answer, detected, *source, objects, false)) return false;
        sourceIds = answer;
        if (!DestinationIdsLike(answer, ir, destinationIds)) return false;
      }
    }
  } else {
    // Ids given once, without a frequency, serve both sides.
    if (!sourceIds.isNull() && freq.IsEmpty() && destinationIds.isNull()) destinationIds = sourceIds;
    if (Unstructured(destination)) return false;
    // A structured but undated page has no date to match on, so it needs an explicit destination
    // text.
    if (!destination->IsDated()) return !destinationIds.isNull();
    destinationIds = vstring("@date");
    // Source ids beyond a bare date are kept, and freq is left as given.
    if (!is_date_only_ids(sourceIds)) return true;
    if (!sourceDate) {
      vstring answer;
      ImportFrequency detected;
      if (detect_date_ids(answer, detected, *source, objects, true)) {
        sourceIds = vstring("@date(" + answer.str() + ")");
      } else {
        sourceIds = vstring("@date");
        // An unstructured source with no date found may borrow the destination's frequency only if
        // it brings exactly one object.
        if (Unstructured(source) && objects.size() != 1) return false;
        freq = FrequencyOf(destination);
        return true;
      }
    } else {
      sourceIds = DateTermOf(source);
    }
  }
  // Reached when the ids were completed without a frequency: a dated source supplies its own.
  if (freq.IsEmpty() && source->Frequency().unit != FreqUndated && source->Frequency().unit != FreqNone)
    freq = FrequencyOf(source);
  return true;
}

// Adjusts the ids to the kind of import and reports whether it can go ahead. dateOnly means that
// neither the source text nor a start date says how the rows are dated, so something must be
// derived.
bool check_import_ids(vstring& destinationIds, vstring& sourceIds, ImportFrequency& freq, int kind,
                      workfile* destination, workfile* source, const std::vector<series*>& objects) {
  const bool dateOnly = is_date_only_ids(sourceIds) && (freq.IsEmpty() || !freq.hasStart);
  switch (kind) {
    case kImportNewPage:
    case kImportNewWorkfile: {
      if (!dateOnly || source == nullptr) return true;
      vstring answer;
      ImportFrequency detected;
      if (!detect_date_ids(answer, detected, *source, objects, false)) return false;
      sourceIds = answer;
      // Here a non-empty freq has no start, or dateOnly would be false. The command's frequency is
      // kept and only its origin comes from the detected dates.
      if (source->ObsCount() == 1 && !freq.IsEmpty()) {
        FreqSpec kept = freq.spec;
        kept.origin = detected.spec.origin;
        freq.spec = kept;
        freq.hasStart = true;
      }
      return true;
    }
    case kImportMatched:
      if (dateOnly || destinationIds.isNull())
        return default_import_ids(destinationIds, sourceIds, freq, destination, source, objects);
      return true;
    case kImportDated: {
      if (dateOnly) {
        const bool single = objects.size() == 1 && Unstructured(source);
        // A single object from an unstructured source skips the defaults and, like a failed
        // default, takes the destination's frequency. That needs a structured destination.
        if (single || !default_import_ids(destinationIds, sourceIds, freq, destination, source, objects)) {
          if (Unstructured(destination)) return false;
          freq = FrequencyOf(destination);
        }
      }
      ParsedImportIds parsed;
      // The destination text is rewritten whatever it held: a source with names and a date gets
      // the page's other ids plus "@date", any other source "@date" alone.
      if (parse_import_ids(sourceIds, parsed) && parsed.nameCount > 0 && parsed.datePosition >= 0) {
        vstring dates, others;
        if (destination) page_id_names(*destination, dates, others);
        destinationIds = vstring(others.isNull() ? "@date" : lower_ascii(others.str()) + " @date");
      } else {
        destinationIds = vstring("@date");
      }
      return true;
    }
    default: return true;
  }
}
