/*
 * Finds the label of the first or last observation that holds a value, and lists the names a
 * series or group depends on. Plain pages are scanned observation by observation, while panel
 * pages are first gathered by period so that coverage across sections can be tested. Group
 * dependencies come from the members themselves, their formula records or, failing those, the
 * names found in an expression's text.
 */
#include "data/workfile/series/series_members.h"

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// An alpha series counts a null or empty text as missing; other series are tested for NA.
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
  if (!structure.SectionRange(structure.SectionOf(i), first, last)) return i;
  // In a section covering observations 10 to 19, observation 12 has period 2.
  return i - first;
}

vstring panel_first_last(const series& s, workfile& page, const WFStructure& structure, bool last,
                         bool all) {
  struct PeriodData {
    std::set<int> sections;
    int firstObs = -1;
  };
  // The map is ordered by period, so walking it forwards or backwards meets the earliest or latest
  // period first, whatever the page order.
  std::map<int, PeriodData> periods;
  for (int i = 0; i < page.ObsCount(); ++i) {
    if (!has_value_at(s, i)) continue;
    PeriodData& p = periods[panel_period(structure, i)];
    p.sections.insert(structure.SectionOf(i));
    // The scan ascends, so this keeps the lowest observation of the period, which also labels the
    // result when the last period is asked for.
    if (p.firstObs < 0) p.firstObs = i;
  }
  const size_t sections = static_cast<size_t>(structure.SectionCount());
  // Sections are held in a set, so repeated observations of one section count once. With 3
  // sections, a period with values in only 2 fails when all is set.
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

// The names in an expression text (an expression member is named by its text) that are objects
// of the page: function words and quoted texts are passed over.
std::vector<std::string> expression_object_names(workfile& page, const std::string& text) {
  std::vector<std::string> names;
  auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const size_t close = text.find('"', i + 1);
      // An unclosed quote swallows the rest of the text.
      i = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    if (!word_char(c) && c != '@') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && word_char(text[end])) ++end;
    // In "log(gdp)+2*x1" the words are log, gdp, 2 and x1; the number is dropped and the others
    // are kept only if the page has such an object. A word starting with @ is taken whole, so its
    // remainder is not looked up. Repeats stay in the list.
    const std::string word = text.substr(i, end - i);
    const bool number = std::isdigit(static_cast<unsigned char>(word[0]));
    if (word[0] != '@' && !number && page.FindObject(vstring(word))) names.push_back(word);
    i = end;
  }
  return names;
}

}  // namespace

vstring series_first_last(const series& s, bool last, bool all) {
  workfile* page = s.Page();
  if (!page) return vstring("None");
  if (page->IsPanel() && page->Structure()) return panel_first_last(s, *page, *page->Structure(), last, all);
  const int n = page->ObsCount();
  for (int k = 0; k < n; ++k) {
    // For the last value the index runs from the end: with 5 observations, k = 0 reads observation
    // 4. The all flag has no effect off panel pages.
    const int i = last ? n - 1 - k : k;
    if (has_value_at(s, i)) return page->ObsText(i);
  }
  return vstring("None");
}

// Each name followed by one blank, in double quotes when it holds a blank.
vstring name_list_text(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (name.find(' ') != std::string::npos)
      text += "\"" + name + "\" ";
    else
      text += name + " ";
  }
  return vstring(text);
}

vstring series_depends_text(const series& s) { return s.LeafSourcesText(); }

vstring group_depends_text(const var_list& list) {
  workfile* page = list.Page();
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto add = [&](const std::string& name) {
    // The set drops repeats while the vector keeps the order of first appearance.
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  };
  for (int i = 0; i < list.Count(); ++i) {
    nobject* member = list.Member(i);
    if (!member) continue;
    const vstring name = member->GetName();
    // The lookup must return this very member; finding another object under the same name does not
    // make it a page object.
    const bool pageObject = page && !name.isNull() && page->FindObject(name) == member;
    if (pageObject) {
      add(name.str());
      continue;
    }
    // An expression member stands on the objects its expression reads.
    if (const SeriesFormula* formula = series_formula_of(*member)) {
      // These are the formula's direct sources; they are not followed to their leaves as
      // series_depends_text does.
      for (const std::string& source : formula->Sources()) add(source);
    } else if (page && !name.isNull()) {
      for (const std::string& operand : expression_object_names(*page, name.str())) add(operand);
    }
  }
  return name_list_text(names);
}
