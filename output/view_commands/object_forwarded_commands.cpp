/*
 * Rewrites short command forms as "object.method(options) rest" and passes them to do_command or
 * show_command, which resolve the object and run the method. Equation and series forms run
 * silently in a program and show when typed; group forms always show, while SOLVE and SYS always
 * run through DO. Failures travel through the shared error state, which each handler tests on
 * entry. The group forms also share a default group with the nested command, set just before it
 * and cleared right after.
 */
#include "output/view_commands/object_forwarded_commands.h"

#include <cctype>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_resolution.h"
#include "libs/common/text/text_helpers.h"
#include "output/view_commands/object_view_commands.h"
#include "output/view_commands/view_command_options.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

// Applies to first_options only; forwarded_options passes on as many options as it is given.
inline constexpr int kMaxForwardedOptions = 9;

// Digits only: a sign or a decimal point makes it an ordinary word, and an empty word is not a
// number.
bool whole_number(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// DO while a program runs, SHOW when typed.
void run_or_show(ExecutionHandler& handler, const std::string& rest) {
  // Options travel inside the rest text, because do_command and show_command read the object,
  // method and options from there.
  CommandParts forwarded;
  forwarded.rest = rest;
  if (command_in_program()) {
    forwarded.word = "DO";
    do_command(handler, forwarded);
  } else {
    forwarded.word = "SHOW";
    show_command(handler, forwarded);
  }
}

std::string joined(const std::string& head, const std::string& tail) { return tail.empty() ? head : head + " " + tail; }

// The first nine non-empty options, each followed by ",", in parentheses.
std::string first_options(const std::vector<std::string>& options, size_t from) {
  // The limit counts positions, so a blank option uses up one of the nine. Starting at 1, the
  // options "S", "" and "N" give "(N,)"; with nothing to add the result is "()".
  std::string text = "(";
  for (size_t i = from; i < options.size() && i < from + kMaxForwardedOptions; ++i)
    if (!trim_spaces_and_tabs(options[i]).empty()) text += options[i] + ",";
  return text + ")";
}

// The named object of the kind: error 6 when it is missing, 72 when it is of another kind.
nobject* find_of_kind(ObjectHolder& page, const std::string& word, int typeCode) {
  // The name is reduced in a fixed order: quotes, then folder, then extension. Taking the folder
  // off first keeps a dot in a folder name from being mistaken for an extension, so "my.dir/eq"
  // ends as EQ and not as MY.
  std::string name = upper_outside_quotes(strip_quotes(word));
  // A path or an extension names the object file of the object; the object is looked up by name.
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  // Also reached when the command had no words, since the callers then pass an empty string.
  if (name.empty()) {
    SetError(kErrNoObjectSpecified);
    return nullptr;
  }
  nobject* obj = page.FindObject(vstring(name));
  if (!obj) {
    SetErrorText(kErrNotDefined, vstring(name), vstring());
    return nullptr;
  }
  if (obj->TypeCode() != typeCode) {
    SetErrorText(kErrOtherType, vstring(name), vstring());
    return nullptr;
  }
  return obj;
}

}  // namespace

// Blank options keep their place here, unlike in first_options: "c" followed by "" gives "(c,,)".
std::string forwarded_options(const std::vector<std::string>& options) {
  std::string text = "(";
  for (const std::string& option : options) text += option + ",";
  return text + ")";
}

// For "X Y 2 @ Z" the series are X and Y and kept becomes "2 @ Z". The marker is "@" with a space
// after it, so a word such as "@trend" does not start the second part.
void split_coint_words(const std::string& rest, std::vector<std::string>& series, std::string& kept) {
  series.clear();
  kept.clear();
  const size_t at = rest.find("@ ");
  const std::string head = at == std::string::npos ? rest : rest.substr(0, at);
  for (const std::string& word : command_words(head)) {
    if (whole_number(word)) kept += word + " ";
    else series.push_back(word);
  }
  if (at != std::string::npos) kept += rest.substr(at);
  kept = trim_spaces_and_tabs(kept);
}

// DEFAULTEQ stands in for the object name, and the command word becomes the method: WALD without
// options on "c(1)=0" runs "DEFAULTEQ.WALD() c(1)=0".
void equation_form_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  run_or_show(handler, joined("DEFAULTEQ." + parts.word + forwarded_options(parts.options.ParserWords()), parts.rest));
}

// The listed words become a group that the nested SHOW reaches as DEFAULTGROUP. Everything that
// can fail while building that group comes before set_default_group, so those early returns have
// nothing to undo.
void group_form_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  workfile* wf = as_workfile_page(page);
  if (!wf) {
    // An error is set here only for a page that exists but is not a workfile page.
    if (page) SetError(kErrNoWorkfile);
    return;
  }
  std::vector<std::string> words;
  std::string kept;
  // Only COINT mixes numbers and an "@ " part with its series; for the other words the whole rest
  // is the series list.
  if (parts.word == "COINT") {
    split_coint_words(parts.rest, words, kept);
  } else {
    words = command_words(parts.rest);
  }
  if (words.empty()) {
    // The Series List prompt would ask for the series.
    SetError(kErrBatchIncomplete);
    return;
  }
  nobject* group = nullptr;
  std::unique_ptr<series_list> temporary;
  // A single word may already name a group, which is then used directly. A single series still
  // gets a temporary group of one.
  if (words.size() == 1) {
    nobject* named = page->FindObject(vstring(upper_outside_quotes(words.front())));
    if (named && named->TypeCode() == kObjGroup) group = named;
  }
  if (!group) {
    temporary = std::make_unique<series_list>(wf);
    ListParseOptions options;
    for (const std::string& word : words)
      if (temporary->AddSpec(vstring(upper_outside_quotes(word)), options) < 0) return;
    group = temporary.get();
  }
  // The temporary group lives for this command only: nothing can hold on to it afterwards.
  set_default_group(group);
  CommandParts forwarded;
  forwarded.word = "SHOW";
  // Apart from COINT, kept is empty because the words have already gone into the group: COV X Y
  // becomes "DEFAULTGROUP.COV()".
  forwarded.rest = joined("DEFAULTGROUP." + parts.word + forwarded_options(parts.options.ParserWords()), kept);
  show_command(handler, forwarded);
  // This must come before the function ends: temporary is destroyed on return, and the shared
  // pointer would otherwise refer to a dead group. No return stands between setting and clearing,
  // so it also happens when the nested command fails.
  set_default_group(nullptr);
}

// The first word is the target and the remainder stays as the method's arguments: "SMOOTH X XS"
// becomes "X.SMOOTH() XS".
void series_form_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.empty()) {
    // The Series Name prompt would ask for the series.
    SetError(kErrBatchIncomplete);
    return;
  }
  run_or_show(handler, joined(words.front() + "." + parts.word + forwarded_options(parts.options.ParserWords()),
                              rest_after_first_word(parts.rest)));
}

// The model is looked up first, so a missing name or an object of another kind is reported before
// anything runs. The forwarded line uses the name the object itself holds, without the path or
// extension the user may have typed.
void solve_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  const std::vector<std::string> words = command_words(parts.rest);
  nobject* model = find_of_kind(*page, words.empty() ? std::string() : words.front(), kObjModel);
  if (!model) return;
  CommandParts forwarded;
  forwarded.word = "DO";
  // Only the model name and options are forwarded; further words on the line are not used.
  forwarded.rest = model->GetName().str() + ".SOLVE" + first_options(parts.options.ParserWords(), 0);
  do_command(handler, forwarded);
}

void sys_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  const std::vector<std::string> words = command_words(parts.rest);
  nobject* system = find_of_kind(*page, words.empty() ? std::string() : words.front(), kObjSystem);
  if (!system) return;
  const std::vector<std::string> options = parts.options.ParserWords();
  const std::string choice = options.empty() ? std::string() : upper_ascii(trim_spaces_and_tabs(options.front()));
  // The first option selects the estimation method, and LS is used for no option or another
  // letter. That option is spent on the choice, so forwarding starts at index 1: "S" and "N" on a
  // system S1 give "S1.SUR(N,)".
  const char* method = choice == "S" ? "SUR" : choice == "W" ? "WLS" : choice == "2" ? "TSLS" : choice == "J" ? "WTSLS"
                     : choice == "3" ? "3SLS" : choice == "F" ? "FIML" : "LS";
  CommandParts forwarded;
  forwarded.word = "DO";
  forwarded.rest = system->GetName().str() + "." + method + first_options(options, 1);
  do_command(handler, forwarded);
}

// The three shared handlers write the registered word after the dot, so a new word in these lists
// needs a method of the same name on the target object. SOLVE and SYS have handlers that choose
// the method themselves.
void register_object_forwarded_commands() {
  for (const char* word : {"ADD", "ARCHTEST", "AUTO", "BREAK", "CHOW", "COEFCOV", "DROP", "FACBREAK", "RESET", "RLS",
                           "RESIDS", "SPEC", "TEST", "TESTDROP", "TESTADD", "TESTFIT", "WALD", "WHITE"})
    register_command(word, equation_form_command, kForwardedOptions);
  for (const char* word : {"COINT", "CAUSE", "CROSSTAB", "COV", "COR", "CROSS", "STATS", "XTAB"})
    register_command(word, group_form_command, kForwardedOptions);
  for (const char* word : {"ADF", "HIST", "HPF", "IDENT", "ONEWAY", "SMOOTH", "SEAS", "TABULATE", "UROOT", "VRATIO"})
    register_command(word, series_form_command, kForwardedOptions);
  register_command("SOLVE", solve_command, kForwardedOptions);
  register_command("SYS", sys_command, kForwardedOptions);
}
