/*
 * Parses the definition text of a linked series into its parts, keeps that text in the object's
 * dependency record, and rebuilds an import command from the parts when the series is refreshed.
 * Linking stores the record, then sets the kind, then writes the history, and refreshing relies on
 * both record and kind being there. The import itself is done by a runner function installed from
 * outside, held in one file-wide pointer that stays null until then.
 */
#include "data/workfile/series/series_source.h"

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/update_stamp.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::lower_outside_quotes;
using tabrix::common::starts_with_ignoring_case;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

SourceImportRunner g_runner = nullptr;

std::string unquote(const std::string& s) {
  std::string t = trim_spaces_and_tabs(s);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

// Words separated by blanks; quoted stretches and parenthesised groups stay whole.
std::vector<std::string> command_words(const std::string& text) {
  // Quotes and parentheses remain part of the words, so callers strip them. The text (type=csv,
  // mode=uo) "my data.csv" @keep X gives four words, the first being the whole group with its
  // inner blank.
  std::vector<std::string> words;
  std::string w;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && (c == ' ' || c == '\t')) {
      if (!w.empty()) words.push_back(w);
      w.clear();
      continue;
    }
    w += c;
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

bool balanced(const std::string& s) {
  bool quoted = false;
  int depth = 0;
  for (char c : s) {
    if (c == '\n' || c == '\r' || c == '\0') return false;
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    // A closing parenthesis ahead of its opening one fails at once, so ")(" is refused although
    // the counts match. Parentheses inside quotes are not counted.
    if (!quoted && c == ')' && --depth < 0) return false;
  }
  return !quoted && depth == 0;
}

}  // namespace

bool is_dataset_link_text(const vstring& text) {
  return text.str().size() >= 10 && starts_with_ignoring_case(text.str(), "***IMPORT");
}

SourceSpec::SourceSpec(const vstring& text) {
  // Has to come before the assignment, since it empties the text along with the parsed parts.
  Clear();
  text_ = text;
  Parse();
}

void SourceSpec::Clear() {
  dataset_ = database_ = false;
  text_ = location_ = name_ = options_ = arguments_ = type_ = vstring();
}

void SourceSpec::Parse() {
  std::string t = text_.str();
  // Drops the three stars so that a stored link and a plain command share one parser. For
  // ***IMPORT(type=csv) "my data.csv" colhead=1 @keep GDP->Y the result is type csv, location my
  // data.csv, arguments colhead=1 and name GDP.
  if (starts_with_ignoring_case(t, "***IMPORT")) t = "IMPORT" + t.substr(9);
  if (t.size() < 7 || !(starts_with_ignoring_case(t, "IMPORT(") || starts_with_ignoring_case(t, "IMPORT "))) {
    const size_t sep = t.find("::");
    // Text that is neither an import nor contains "::" leaves both flags false, which is how
    // callers recognise an unusable definition.
    if (sep == std::string::npos) return;
    database_ = true;
    location_ = vstring(unquote(t.substr(0, sep)));
    name_ = vstring(upper_ascii(unquote(t.substr(sep + 2))));
    return;
  }
  dataset_ = true;
  std::vector<std::string> words = command_words(t.substr(6));
  size_t k = 0;
  if (k < words.size() && words[k].front() == '(') {
    std::string group = words[k++];
    if (group.size() >= 2 && group.back() == ')') group = group.substr(1, group.size() - 2);
    else group = group.substr(1);
    options_ = vstring(trim_spaces_and_tabs(group));
    size_t pos = 0;
    const std::string opts = options_.str();
    while (pos <= opts.size()) {
      const size_t end = opts.find(',', pos);
      const std::string item = trim_spaces_and_tabs(opts.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
      if (starts_with_ignoring_case(item, "TYPE=")) {
        type_ = vstring(lower_ascii(trim_spaces_and_tabs(item.substr(5))));
        break;
      }
      if (end == std::string::npos) break;
      pos = end + 1;
    }
  }
  if (k < words.size()) location_ = vstring(unquote(words[k++]));
  std::string arguments;
  std::string kept;
  for (; k < words.size(); ++k) {
    arguments += words[k] + " ";
    if (upper_ascii(words[k]) == "@KEEP" && k + 1 < words.size()) {
      kept = words[++k];
      arguments += kept + " ";
    }
  }
  arguments = trim_spaces_and_tabs(arguments);
  const size_t keepAt = upper_ascii(arguments).find("@KEEP");
  // The arguments end at the first @keep, because CommandText writes its own keep clause from the
  // name. The position found in the upper-cased copy fits the original, as ASCII case changes do
  // not alter the length.
  if (keepAt != std::string::npos) arguments = trim_spaces_and_tabs(arguments.substr(0, keepAt));
  arguments_ = vstring(arguments);
  const size_t arrow = kept.find("->");
  name_ = vstring(upper_ascii(unquote(arrow == std::string::npos ? kept : kept.substr(0, arrow))));
}

vstring SourceSpec::CommandText(bool forRun, bool withKeep, const vstring& newName) const {
  auto quoted_if_blank = [](const std::string& s) { return s.find(' ') != std::string::npos ? "\"" + s + "\"" : s; };
  if (dataset_) {
    std::string out = forRun ? "IMPORT" : "***IMPORT";
    std::string options = lower_ascii(options_.str());
    // With the options type=csv, the location my data.csv, the name GDP and the new name Y, a run
    // gives IMPORT(type=csv,mode=uo) "my data.csv" @keep GDP->Y. The stored form starts with the
    // stars and gets no added mode.
    if (forRun && options.find("mode") == std::string::npos) options += std::string(options.empty() ? "" : ",") + "mode=uo";
    if (!options.empty()) out += "(" + options + ")";
    out += " \"" + location_.str() + "\"";
    if (!arguments_.isNull()) out += " " + arguments_.str();
    if (withKeep) {
      std::string kept = name_.str();
      if (!newName.isNull()) kept += "->" + newName.str();
      out += " @keep " + quoted_if_blank(kept);
    }
    return vstring(out);
  }
  if (database_) {
    std::string out = quoted_if_blank(location_.str());
    if (withKeep) out += "::" + quoted_if_blank(name_.str());
    return vstring(out);
  }
  return vstring();
}

vstring SourceSpec::ShortText() const { return location_ + "::" + name_; }

bool SourceSpec::IsRunnable() const {
  if (!dataset_ || location_.isNull()) return false;
  if (location_.str().find('"') != std::string::npos) return false;
  return balanced(text_.str()) && balanced(options_.str()) && balanced(arguments_.str()) &&
         name_.str().find('"') == std::string::npos;
}

// Null covers three cases: no header, no dependency, or a dependency of another type such as a
// formula.
const SeriesSourceRecord* series_source_of(const nobject& obj) {
  const NobHeader* h = obj.header();
  return h ? dynamic_cast<const SeriesSourceRecord*>(h->dependency) : nullptr;
}

SeriesSourceRecord* series_source_of(nobject& obj) {
  NobHeader* h = obj.header();
  return h ? dynamic_cast<SeriesSourceRecord*>(h->dependency) : nullptr;
}

bool set_series_source_record(nobject& obj, const std::string& text, int64_t refreshed) {
  NobHeader* h = obj.header();
  if (!h) return false;
  if (h->dependency && !dynamic_cast<SeriesSourceRecord*>(h->dependency) && !dynamic_cast<SeriesFormula*>(h->dependency))
    return false;
  // The header owns its dependency, so a record pointer obtained earlier from series_source_of is
  // dangling after this call.
  delete h->dependency;
  h->dependency = text.empty() ? nullptr : new SeriesSourceRecord(text, refreshed);
  return true;
}

bool set_series_external_source(series& s, const vstring& text) {
  if (ErrorCode()) return false;
  vstring definition(text);
  definition.trim();
  if (definition.isNull()) return false;
  const bool dataset = is_dataset_link_text(definition);
  // An import command without the leading stars is refused here as well, since it parses as a
  // dataset and not as a database.
  if (!dataset && SourceSpec(definition).IsDatabase() == false) {
    SetErrorText(kErrNotFound, definition, vstring());
    return false;
  }
  // Storing the record is the step that can still refuse, so it precedes the changes to kind and
  // history. The kind must then be set before the remark is built, because the remark's wording is
  // chosen by it.
  if (!set_series_source_record(s, definition.str(), 0)) return false;
  s.SetKind(dataset ? kSeriesDsLink : kSeriesDbLink);
  s.ClearHistory();
  const vstring remark = series_source_remark(s, definition);
  if (!remark.isNull()) s.AddHistory(remark, false);
  s.MarkModified();
  return true;
}

vstring series_source_remark(series& s, const vstring& text) {
  const std::string shown = lower_outside_quotes(text.str());
  if (s.Kind() == kSeriesExpression || (series_formula_of(s) && !series_source_of(s)))
    return vstring("Formula: " + shown);
  if (s.Kind() == kSeriesDbLink) return vstring("DB Link: " + shown);
  // This branch writes its remarks directly and falls through to the empty return, so the caller
  // adds no further history line. The original name is mentioned only if it differs from the
  // series name in more than case.
  if (s.Kind() == kSeriesDsLink) {
    const SourceSpec spec(text);
    s.AddRemark(vstring("Imported from '" + spec.Location().str() + "'"));
    if (!spec.Name().isNull() && upper_ascii(spec.Name().str()) != upper_ascii(s.GetName().str()))
      s.AddRemark("Original name: " + spec.Name());
  }
  return vstring();
}

void set_source_import_runner(SourceImportRunner runner) { g_runner = runner; }

bool refresh_series_source(series& s, bool explicitRequest) {
  if (ErrorCode()) return false;
  const SeriesSourceRecord* record = series_source_of(s);
  if (!record || (s.Kind() != kSeriesDbLink && s.Kind() != kSeriesDsLink)) return false;
  const vstring text(record->Definition());
  const SourceSpec spec(text);
  if (s.Kind() == kSeriesDbLink || spec.IsDatabase()) {
    SetErrorText(kErrNamedMessage,
                 vstring("Series databases are not available in this version; database link not refreshed: ") + text,
                 vstring());
    return false;
  }
  if (!spec.IsRunnable()) {
    SetErrorText(kErrNamedMessage, "Invalid dataset link of " + s.GetName() + ": " + text, vstring());
    return false;
  }
  // The file is named inside a workfile: a program reads it only when it asked for the refresh,
  // and an interactive user confirms first.
  ObjectEnvironment& env = object_environment();
  if (!env.MayAsk()) {
    // A refresh nobody asked for ends quietly: false is returned and no error is set, as also
    // happens when the user declines below.
    if (!explicitRequest) return false;
  } else if (env.AskYesNo("Series " + s.GetName() + " is linked to the file '" + spec.Location() +
                          "'.\n\nRead the file now to refresh its values?") != 6) {
    return false;
  }
  if (!g_runner) {
    SetErrorText(kErrNamedMessage, vstring("Dataset links cannot be refreshed here"), vstring());
    return false;
  }
  // The name is copied before the run because the import may replace the series, so s should not
  // be used after the runner returns. Passing it as the new name brings the data back under the
  // present name even if the source calls it something else.
  const vstring name = s.GetName();
  if (!g_runner(spec.CommandText(true, true, name)) || ErrorCode()) return false;
  // The import replaced or refilled the series; the record of whichever object now holds the
  // name is stamped by the caller that looks it up again.
  return true;
}
