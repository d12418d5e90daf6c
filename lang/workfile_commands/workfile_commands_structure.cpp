/*
 * Turns one PAGESTRUCT command line into one change of the current page's structure. The free
 * words are first sorted into cross-section and date identifiers; those and the options then pick
 * a branch, tried from the most specific request to the least. Branches that succeed hand the page
 * to one page-structure function and return, so the order of the tests decides which reading wins
 * when several options are given. A request that fits no branch ends in an error with the page
 * untouched.
 */
#include "lang/workfile_commands/workfile_commands_structure.h"

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/page.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_structure.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_options.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/page_data_commands.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {


// The identifier words: cross-section names, and the parts of an "@DATE(...)" word.
struct IdentifierWords {
  std::string crossSections;
  std::string dates;
  bool Empty() const { return crossSections.empty() && dates.empty(); }
};

// Blanks around a word are trimmed and an empty word adds nothing, so the list stays separated by
// single spaces: "a" followed by " b " gives "a b".
void append_word(std::string& list, const std::string& word) {
  const std::string w = trim_spaces_and_tabs(word);
  if (w.empty()) return;
  list += (list.empty() ? "" : " ") + w;
}

// A leading "*" stands for the identifiers the page already has, and any words after it are
// ignored. On a page without an identifier structure it yields empty lists, which pagestruct
// treats as no identifiers given.
IdentifierWords identifier_words(const std::string& rest, workfile& page) {
  IdentifierWords ids;
  const std::vector<std::string> words = split_words_keeping_groups(rest);
  if (!words.empty() && words.front() == "*") {
    const WFIrregular* irr = page.Structure()->UseIrregular() ? page.Structure()->Irregular() : nullptr;
    // Without an irregular structure k starts at -1 and the loop is skipped, so irr is not
    // dereferenced. Identifiers are taken from the last index down to 0, the slot that holds the
    // date identifier when there is one.
    for (int k = irr ? irr->IdCount() - 1 : -1; k >= 0; --k)
      append_word(k == 0 && irr->HasDateId() ? ids.dates : ids.crossSections, irr->IdName(k).str());
    return ids;
  }
  for (const std::string& word : words) {
    const std::vector<std::string> entry{word};
    if (upper_ascii(word) != "@DATE" && !has_paren_entry("@DATE", entry)) {
      append_word(ids.crossSections, word);
      continue;
    }
    // @DATE alone (or unclosed): the page's own dates; @DATE(a, b): the date identifiers a and b.
    const std::string inside = paren_argument("@DATE", entry, 1);
    if (inside.empty()) {
      append_word(ids.dates, "@DATE");
      continue;
    }
    size_t from = 0;
    // At most ten parts are read. For "a, b" the first pass takes "a" and sets from to 2, the
    // second takes " b", finds no comma and stops. After a trailing comma from equals the size,
    // which substr accepts, and append_word drops the empty part.
    for (int part = 0; part < 10 && from <= inside.size(); ++part) {
      const size_t comma = inside.find(',', from);
      append_word(ids.dates, inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  return ids;
}

// An endpoint as a date of the page: "@FIRST" and "@LAST" name its first and last observation.
vstring page_endpoint(workfile& page, const std::string& text) {
  const std::string upper = upper_ascii(text);
  if (upper == "@FIRST") return page.ObsText(0);
  if (upper == "@LAST") return page.ObsText(page.ObsCount() - 1);
  return vstring(text);
}

void pagestruct(ExecutionHandler&, const CommandParts& parts) {
  // This test has to precede the dereference of current_workfile().
  if (require_open_workbook()) return;
  workfile& page = *current_workfile();
  const bool structured = page.Structure()->UseIrregular();
  if (structured && parts.options.Has("r")) {
    remove_page_ids(page);
    return;
  }
  const IdentifierWords ids = identifier_words(parts.rest, page);
  if (parts.options.Has("none")) {
    set_page_undated(page);
    return;
  }
  std::string start = parts.options.Value("start");
  std::string end = parts.options.Value("end");
  const std::string freqText = parts.options.Value("freq");
  const bool freqGiven = !freqText.empty();
  int code = page.FrequencyCode();
  if (freqGiven) {
    code = freq_code_from_text(vstring(freqText));
    // An unreadable frequency stops here, before the page has been changed.
    if (ErrorCode()) return;
  }
  if (end.empty()) end = "@LAST";
  // A new regular frequency needs an explicit start date. Naming the page's present frequency also
  // counts as new when the page is structured by identifiers.
  if (ids.Empty() && freqGiven && code != 150 && !start.empty() && (code != page.FrequencyCode() || structured)) {
    set_page_regular_frequency(page, code, vstring(start), vstring(end), true);
    return;
  }
  // Worked out before start gets its default, so a written "@FIRST" counts as a range while
  // "@LAST" as the end does not.
  const bool rangeGiven = !start.empty() || upper_ascii(end) != "@LAST";
  if (start.empty()) start = "@FIRST";
  if (ids.Empty() && rangeGiven && code == page.FrequencyCode() && !structured) {
    set_page_regular_frequency(page, code, page_endpoint(page, start), page_endpoint(page, end), false);
    return;
  }
  if (!ids.Empty()) {
    IdRestructureRequest request;
    request.crossIds = vstring(ids.crossSections);
    request.dateIds = vstring(ids.dates);
    request.start = vstring(start);
    request.end = vstring(end);
    FreqSpec freq;
    // A frequency given without date identifiers is ignored here.
    if (freqGiven && !ids.dates.empty()) {
      if (code == 150 || !freq_spec_for_code(freq, code, DatePair())) {
        SetError(kErrInvalidRestructureFreq);
        return;
      }
      // The request keeps a pointer to the local freq, which must outlive the restructure call
      // below.
      request.freq = &freq;
    }
    const std::string balance = parts.options.Value("bal");
    // Letters may come in any order and case, and others are ignored: "me" sets fillMiddle and
    // balanceEnd.
    for (char c : upper_ascii(balance)) {
      if (c == 'S') request.balanceStart = true;
      if (c == 'M') request.fillMiddle = true;
      if (c == 'E') request.balanceEnd = true;
    }
    // A regular result implies filling the middle even when "bal" has no M.
    if (!ids.dates.empty() && parts.options.Has("reg")) {
      request.fillMiddle = true;
      request.notRegular = false;
    }
    request.createId = parts.options.Has("create");
    request.dropNA = parts.options.Has("dropna");
    request.dropBad = parts.options.Has("dropbad");
    restructure_page_by_ids(page, request);
    return;
  }
  // The structure dialog would ask for what is missing; the console, like a program, has none.
  SetError(kErrIncompleteStructure);
}

}  // namespace

void register_page_structure_commands() {
  register_command("PAGESTRUCT", pagestruct, kPageStructOptions);
  register_command("WFSTRUCTURE", pagestruct, kPageStructOptions);
}
