/*
 * Builds a new page in a workbook from selected observations of a source page, either copying
 * values or creating links that match on identifiers. The new page starts undated; objects are
 * copied into it one by one, identifier series are added if still absent, and only then is it
 * structured. Groups that failed for want of that structure are tried again afterwards. A date
 * series made just for the copy is removed from the source once its values have been taken.
 */
#include "data/workfile/page_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Decides which option governs an object that is no series, value map or group: estimationObjects
// for these types, allOthers for the rest.
bool is_estimation_type(int type) {
  return type == 3 || type == 8 || type == 9 || type == 10 || type == 12 || type == 13 || type == 14;
}

bool parse_random_value(const vstring& text, double& value) {
  vstring t(text);
  t.trim();
  if (t.isNull()) return false;
  char* end = nullptr;
  value = std::strtod(t.optr(), &end);
  // The number must use up the whole trimmed text: "10" passes, "10%" does not. Zero and negative
  // values pass here and are refused by the caller.
  return end && *end == '\0' && !IsNA(value) && std::isfinite(value);
}

// The observations a random criterion keeps; false (error 1096) for a bad criterion.
bool apply_random_subsample(const PageCopySpec& spec, std::vector<int>& observations) {
  if (spec.randomMode == kCopyNoRandom) return true;
  double value = 0;
  const bool percent = spec.randomMode != kCopyRandomCount;
  // A percentage must lie strictly between 0 and 100. A count has no upper limit here, since a
  // draw of at least the total keeps everything.
  if (!parse_random_value(spec.randomValue, value) || value <= 0 || (percent && value / 100.0 >= 1.0)) {
    SetError(kErrBadSubsample);
    return false;
  }
  // Each observation is drawn on its own, so the number kept varies and can be zero; page_copy
  // then reports that no observations are left.
  if (spec.randomMode == kCopyRandomProbability) {
    std::vector<int> kept;
    const double p = value / 100.0;
    for (int obs : observations)
      if (rndgen_current().Uniform() <= p) kept.push_back(obs);
    observations.swap(kept);
    return true;
  }
  // A count is cut down, 10.7 to 10, while a percentage rounds to the nearest: 10 percent of 25
  // gives 2.5 and so 3. Ten percent of 4 gives 0, which is refused below.
  const int k = spec.randomMode == kCopyRandomCount
                    ? static_cast<int>(std::floor(value))
                    : static_cast<int>(std::floor(observations.size() * value / 100.0 + 0.5));
  if (k < 1) {
    SetError(kErrBadSubsample);
    return false;
  }
  draw_fixed_subsample(observations, k);
  return true;
}

}  // namespace

// Draws k observations without replacement in one pass, keeping their order. Each is kept with
// probability needed / c, where c counts those not yet passed. For 2 out of 5 the first has chance
// 2/5; if it is kept, the second has 1/4. When needed equals c, the rest are all taken, so exactly
// k result. With k at or above the total no random number is used.
void draw_fixed_subsample(std::vector<int>& observations, int k) {
  const int total = static_cast<int>(observations.size());
  if (k >= total) return;
  std::vector<int> kept;
  int needed = k;
  for (int c = total, i = 0; i < total && needed > 0; ++i, --c)
    if (rndgen_current().Uniform() * c < needed) {
      kept.push_back(observations[i]);
      --needed;
    }
  observations.swap(kept);
}

workfile* page_copy(workfile& source, const PageCopySpec& spec, workbook& destination) {
  if (ErrorCode()) return nullptr;
  vstring pageName(spec.pageName);
  pageName.trim();
  if (!pageName.isNull() && validate_page_name(pageName, true)) return nullptr;
  PageIdentifiers ids = page_identifiers(source, false);
  if (spec.byLink && ids.Empty()) {
    // Links match on identifiers: an unstructured page gets its observation numbers as OBSID.
    auto obsid = std::make_unique<series>(source);
    obsid->SetName(free_object_name(source, "OBSID", true), false);
    for (int i = 0; i < source.ObsCount(); ++i) obsid->SetValue(i, observation_date_value(source, i));
    // The name is read back because free_object_name may have settled on another one than OBSID.
    ids.date = obsid->GetName();
    ids.created = true;
    source.AddObject(std::move(obsid));
  }
  // Cross identifiers first, then the date, separated by blanks. Links use this same text for both
  // pages, as identifiers keep their names in the copy.
  std::string idList;
  for (const vstring& c : ids.cross) idList += (idList.empty() ? "" : " ") + c.str();
  if (!ids.date.isNull()) idList += (idList.empty() ? "" : " ") + ids.date.str();
  // A copy by link leaves OBSID in the source: the links match on it.
  auto drop_temporary = [&]() {
    if (!ids.created || spec.byLink) return;
    ErrorHolder keep;
    source.DeleteObject(ids.date, 0, false);
    ClearError();
  };
  std::vector<int> observations;
  if (!sample_observations(source, spec.sample, observations) ||
      (!spec.byLink && !apply_random_subsample(spec, observations))) {
    drop_temporary();
    return nullptr;
  }
  const int k = static_cast<int>(observations.size());
  if (k <= 0) {
    SetError(kErrNoObservationsLeft);
    drop_temporary();
    return nullptr;
  }
  std::vector<nobject*> objects;
  if (spec.listedOnly)
    source.SelectObjects(objects, spec.listed, vstring("*"), false);
  else
    for (const auto& obj : source.Objects()) objects.push_back(obj.get());
  workfile* page = ErrorCode() ? nullptr : add_undated_page(destination, pageName, k);
  if (!page) {
    drop_temporary();
    return nullptr;
  }
  std::vector<nobject*> retry;
  auto is_identifier = [&](const vstring& name) {
    return name == ids.date || std::find(ids.cross.begin(), ids.cross.end(), name) != ids.cross.end();
  };
  auto copy_one = [&](nobject* obj, bool firstPass) {
    const int type = obj->TypeCode();
    const vstring name = obj->GetName();
    if (page->FindObject(name, 0, false)) return;  // a value map copied along with its series
    if (spec.byLink) {
      // Identifiers are not linked, because the links match on them; they are copied by value
      // after the main loop when seriesAndMaps is set. Besides series, only value maps go along in
      // a copy by link.
      if (obj->IsSeries() && !is_identifier(name) && (type != kTypeLink || spec.links)) {
        auto link = std::make_unique<seriesLink>(*page);
        LinkSpecFields fields;
        fields.linkType = kLinkByMatch;
        fields.sourcePage = source.Name();
        fields.sourceSeries = name;
        fields.sourceIds = fields.destinationIds = vstring(idList);
        fields.contraction = kLinkContractNone;
        link->SetSpec(fields);
        link->SetDisplayType(static_cast<series*>(obj)->IsAlpha() ? kLinkDisplayAlpha : kLinkDisplayNumeric);
        link->SetName(name, false);
        link->CopyLabelFrom(*obj, false);
        page->AddObject(std::move(link));
      } else if (type == kTypeValMapObject) {
        copy_object_into(*page, *obj, name);
      }
      return;
    }
    if (obj->IsSeries()) {
      if (type == kTypeLink ? !spec.links : !spec.seriesAndMaps) return;
      copy_series_values(*page, *static_cast<series*>(obj), name, observations);
      return;
    }
    if (type == kTypeValMapObject) {
      if (spec.seriesAndMaps) copy_object_into(*page, *obj, name);
      return;
    }
    if (type == kTypeGroupObject) {
      if (!spec.allOthers || !spec.seriesAndMaps) return;
      copy_object_into(*page, *obj, name);
      // The page is still undated here, so a group may fail with kErrGrowth. Its partial copy is
      // deleted and the group queued for a second pass after structuring, where the same error
      // stands.
      if (firstPass && ErrorCode() == kErrGrowth) {
        ClearError();
        page->DeleteObject(name, 0, false);
        retry.push_back(obj);
      }
      return;
    }
    if (is_estimation_type(type) ? spec.estimationObjects : spec.allOthers) copy_object_into(*page, *obj, name);
  };
  for (nobject* obj : objects) {
    if (ErrorCode()) break;
    // The new page has its own built-in objects and constant.
    if (source.BuiltinIndex(*obj) >= 0 || obj == source.ConstantSeries()) continue;
    copy_one(obj, true);
  }
  // Supplies identifiers that the selection or the options left out, since structuring needs them;
  // those already in the page are skipped.
  if (!ErrorCode() && spec.seriesAndMaps) {
    std::vector<vstring> idNames = ids.cross;
    if (!ids.date.isNull()) idNames.push_back(ids.date);
    for (const vstring& name : idNames)
      if (!page->FindObject(name, 0, false))
        if (nobject* obj = source.FindObject(name, 0, false); obj && obj->IsSeries())
          copy_series_values(*page, *static_cast<series*>(obj), name, observations);
  }
  drop_temporary();
  if (!ErrorCode()) {
    vstring cross, date;
    // An identifier that is constant over the kept observations is dropped. If none varies, the
    // page stays undated.
    varying_identifiers(*page, ids, cross, date);
    if (!cross.isNull() || !date.isNull()) {
      restructure_page_by_ids(*page, cross, date, nullptr);
      // A regular structure carries the dates itself, so the date series created for the copy can
      // go from the new page too; with an irregular one it stays.
      if (!ErrorCode() && ids.created && !spec.byLink && !page->Structure()->UseIrregular())
        page->DeleteObject(ids.date, 0, false);
    }
  }
  for (nobject* obj : retry) {
    if (ErrorCode()) break;
    copy_one(obj, false);
  }
  update_all_page(*page);
  page->MarkChanged();
  destination.SetModified(true);
  return ErrorCode() ? nullptr : page;
}
