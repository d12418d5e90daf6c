/*
 * Answers two questions about a series by walking its page: where its first or last value lies,
 * and which names its formula finally rests on. The position search runs straight over the
 * observations on a plain page, but on a panel it first gathers them by period. The dependency
 * search goes depth first through the recorded sources of one formula after another and writes out
 * the names where the walk ends.
 */
#include "data/series/series_members.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/series/alpha_series.h"
#include "data/series/series.h"
#include "data/series/series_formula.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Alpha series are judged by their text, so an empty string counts as missing just like a null
// one.
bool has_value_at(const series& s, int i) {
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(&s)) {
    const vstring text = alpha->GetText(i);
    return !text.isNull() && !text.str().empty();
  }
  return !IsNA(s.Value(i));
}

// The period of observation i in the panel's date dimension: the date period on dated pages,
// the position within its cross-section otherwise.
int panel_period(const WFStructure& structure, int i) {
  if (structure.IsDatedIrregular()) return structure.ObsPeriod(i);
  int first = 0, last = 0;
  // In a section covering observations 10 to 19, observation 13 gives period 3. Without a range
  // the observation's own index stands in.
  if (!structure.SectionRange(structure.SectionOf(i), first, last)) return i;
  return i - first;
}

vstring panel_first_last(const series& s, workfile& page, const WFStructure& structure, bool last,
                         bool all) {
  struct PeriodData {
    std::set<int> sections;
    int firstObs = -1;
  };
  // Keyed in ascending order, so the scans below go by period whatever order the observations have
  // on the page.
  std::map<int, PeriodData> periods;
  for (int i = 0; i < page.ObsCount(); ++i) {
    if (!has_value_at(s, i)) continue;
    PeriodData& p = periods[panel_period(structure, i)];
    p.sections.insert(structure.SectionOf(i));
    // Observations come in ascending order, so this keeps the earliest one with a value, also when
    // the last period is wanted.
    if (p.firstObs < 0) p.firstObs = i;
  }
  const size_t sections = static_cast<size_t>(structure.SectionCount());
  // Sections are held as a set, so repeated observations of one section count once: with 3
  // sections, a period with values from only 2 fails under all.
  auto pick = [&](const PeriodData& p) { return !all || p.sections.size() >= sections; };
  if (last) {
    for (auto it = periods.rbegin(); it != periods.rend(); ++it)
      if (pick(it->second)) return page.ObsText(it->second.firstObs);
  } else {
    for (const auto& [period, data] : periods)
      if (pick(data)) return page.ObsText(data.firstObs);
  }
  return vstring("None");
}

// The leaf names reached from name, each once; visited guards against cycles.
void collect_leaves(workfile& page, const std::string& name, std::set<std::string>& visited,
                    std::vector<std::string>& leaves) {
  // A name reached by two paths is handled once, and a cycle ends here without giving a leaf.
  if (!visited.insert(name).second) return;
  nobject* obj = page.FindObject(vstring(name));
  const SeriesFormula* formula = obj ? series_formula_of(*obj) : nullptr;
  // A formula whose sources are not yet known has an empty list too, so its name is reported as a
  // leaf.
  if (!formula || formula->Sources().empty()) {
    leaves.push_back(name);
    return;
  }
  for (const std::string& source : formula->Sources()) collect_leaves(page, source, visited, leaves);
}

}  // namespace

vstring series_first_last(const series& s, bool last, bool all) {
  workfile* page = s.Page();
  if (!page) return vstring("None");
  if (page->IsPanel() && page->Structure()) return panel_first_last(s, *page, *page->Structure(), last, all);
  const int n = page->ObsCount();
  for (int k = 0; k < n; ++k) {
    const int i = last ? n - 1 - k : k;
    if (has_value_at(s, i)) return page->ObsText(i);
  }
  return vstring("None");
}

vstring series_depends_text(const series& s) {
  const SeriesFormula* formula = series_formula_of(s);
  workfile* page = s.Page();
  if (!formula || !page) return vstring();
  // Seeded with the series' own name, so a chain leading back to it does not list it.
  std::set<std::string> visited{s.GetName().isNull() ? std::string() : s.GetName().str()};
  std::vector<std::string> leaves;
  for (const std::string& source : formula->Sources()) collect_leaves(*page, source, visited, leaves);
  std::string text;
  for (const std::string& name : leaves) {
    if (name.find(' ') != std::string::npos)
      text += "\"" + name + "\" ";
    else
      text += name + " ";
  }
  return vstring(text);
}
