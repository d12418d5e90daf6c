/*
 * Builds and reshapes pages from existing data: appending, contracting, copying, stacking,
 * unstacking, fetching objects and making pages from identifier values. Each command turns its
 * words and options into a request and leaves the data work to the page functions. Commands that
 * make a page may direct it to another workfile, created if it is not open; that workfile becomes
 * current on success and is closed again if it was made for a page that failed. Sources are open
 * pages found by reference, and fetching can also read a workfile from disk.
 */
#include "lang/workfile_commands/page_data_commands.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/name_rules.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_append.h"
#include "data/workfile/page_contract.h"
#include "data/workfile/page_copy.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_fetch.h"
#include "data/workfile/page_from_ids.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/page_stack.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "data/workfile/workfile_io.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/wffilter_command.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

// Reports a command that lacks a required argument, with the command's name in the message.
void incomplete(const char* command) { SetErrorText(kErrBatchIncomplete, vstring(command), vstring()); }

// Splits off the first word, a quoted one counting as one word: "\"a b\" c d" gives a b, with c d
// as rest. A quote that is never closed takes the whole text and keeps its opening mark. Empty
// text gives an empty word, which the callers treat as a missing argument.
std::string first_word(const std::string& text, std::string* rest) {
  const std::string t = trim_spaces_and_tabs(text);
  size_t end = 0;
  if (!t.empty() && t[0] == '"') {
    end = t.find('"', 1);
    end = end == std::string::npos ? t.size() : end + 1;
  } else {
    end = t.find_first_of(" \t");
    if (end == std::string::npos) end = t.size();
  }
  if (rest) *rest = trim_spaces_and_tabs(t.substr(end));
  std::string word = t.substr(0, end);
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
  return word;
}

// A page reference: "page", "workfile\page" or "workfile" (its current page).
workfile* find_page_reference(const std::string& text) {
  // With a backslash the workfile must be open, and there is no second try if it or its page is
  // missing.
  const size_t slash = text.find('\\');
  if (slash != std::string::npos) {
    workbook* book = find_open_workbook(vstring(text.substr(0, slash)));
    return book ? book->FindPage(vstring(text.substr(slash + 1))) : nullptr;
  }
  // A page of the current workfile comes before an open workfile of the same name; only when no
  // page matches does the name stand for a workfile and its current page.
  if (workbook* book = current_workbook())
    if (workfile* page = book->FindPage(vstring(text))) return page;
  workbook* book = find_open_workbook(vstring(text));
  return book ? book->CurrentPage() : nullptr;
}

// The WF and PAGE options as typed: the page name cut to 31 characters; a workfile name must be
// shorter than 256 characters and a legal name.
bool read_wf_page_options(const CommandParts& parts, std::string& wf, std::string& page) {
  wf = trim_spaces_and_tabs(parts.options.Value("wf"));
  // The cut comes before the trimming, so leading blanks count towards the 31 characters.
  page = trim_spaces_and_tabs(parts.options.Value("page").substr(0, 31));
  if (wf.size() >= 256) {
    SetError(kErrWorkfileNameTooLong);
    return false;
  }
  // An empty workfile name is valid and means the current workfile.
  return wf.empty() || is_reserved_file_name(wf.c_str(), true) == 0;
}

// Appends another page to the current one. The referenced page is the source, and the current page
// is the one that grows.
void pageappend(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string rest;
  const std::string source = first_word(parts.rest, &rest);
  if (source.empty()) {
    incomplete("PAGEAPPEND");
    return;
  }
  AppendSpec spec;
  // A list of objects takes precedence over allobj, and allobj over match; with none of them the
  // mode that AppendSpec starts with stays.
  if (!rest.empty()) {
    spec.objectsMode = kAppendListedObjects;
    spec.listed = vstring(rest);
  } else if (parts.options.Has("allobj")) {
    spec.objectsMode = kAppendAllObjects;
  } else if (parts.options.Has("match")) {
    spec.objectsMode = kAppendMatchingSeries;
  }
  const std::string smpl = parts.options.Value("smpl");
  // Without a sample all observations are taken. Quoted parts keep their case, since upper case
  // would change the strings a condition compares with.
  spec.sample = vstring(smpl.empty() ? std::string("@ALL") : upper_outside_quotes(smpl).substr(0, 4095));
  spec.obsIdName = vstring(parts.options.Value("obsid").substr(0, 300));
  spec.workfileIdName = vstring(parts.options.Value("wfid").substr(0, 300));
  const std::string suffix = parts.options.Value("suffix");
  if (!suffix.empty()) spec.suffix = vstring(suffix.substr(0, 7));
  workfile* destination = current_workfile();
  workfile* page = find_page_reference(source);
  if (!page) {
    SetErrorText(kErrNotFound, vstring(source), vstring());
    return;
  }
  page_append(*destination, *page, spec);
}

// Passes the sample text to contract_page in upper case outside quotes. Empty text is refused and
// not read as "all", so a bare command never reaches the data.
void pagecontract(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::string text = trim_spaces_and_tabs(parts.rest);
  if (text.empty()) {
    incomplete("PAGECONTRACT");
    return;
  }
  contract_page(*current_workfile(), vstring(upper_outside_quotes(text)));
}

// True only if the whole text is a number: "12.5" passes, while "12%" stops at the percent sign
// and fails. A failed parse may still have written value, so callers must test the result before
// reading it.
bool number_option(const CommandParts& parts, const char* key, double& value) {
  const std::string text = parts.options.Value(key);
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// Serves both PAGECOPY and WFEXTRACT. The specification is completed and the page name checked
// before a workfile is created, so bad names leave nothing to undo.
void pagecopy(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  workfile& source = *current_workfile();
  const bool byLink = parts.options.Has("bylink");
  std::string wf, pageName;
  if (!read_wf_page_options(parts, wf, pageName)) return;
  if (byLink) wf.clear();  // links draw from a page of the same workfile
  if (!pageName.empty() && validate_page_name(vstring(pageName), true)) return;
  PageCopySpec spec;
  spec.byLink = byLink;
  spec.pageName = vstring(pageName);
  const std::string rest = trim_spaces_and_tabs(parts.rest);
  // Objects named after the command restrict the copy to them; without names the specification is
  // not limited to a list.
  if (!rest.empty()) {
    spec.listedOnly = true;
    spec.listed = vstring(rest.substr(0, 65534));
  }
  const std::string smpl = parts.options.Value("smpl");
  spec.sample = vstring(smpl.empty() ? std::string("@ALL") : upper_outside_quotes(smpl));
  // Random options: the later valid one wins; an invalid value is ignored.
  const int n = source.ObsCount();
  // With 200 observations, rndobs=50 passes 0 < 50 < 200, while rndobs=200 is ignored. The blocks
  // run in the order count, percent, probability, so rndobs=50 together with rndpct=10 ends as a
  // copy of 10 percent. The text of the option is stored; v serves only for the check.
  double v = 0;
  for (const char* key : {"rndobs", "ranobs"})
    if (number_option(parts, key, v) && v > 0 && v < n) {
      spec.randomMode = kCopyRandomCount;
      spec.randomValue = vstring(parts.options.Value(key));
    }
  for (const char* key : {"rndpct", "ranper", "rnpct"})
    if (number_option(parts, key, v) && v > 0 && v < 100) {
      spec.randomMode = kCopyRandomPercent;
      spec.randomValue = vstring(parts.options.Value(key));
    }
  if (number_option(parts, "prob", v) && v > 0 && v < 1000) {
    spec.randomMode = kCopyRandomProbability;
    spec.randomValue = vstring(parts.options.Value("prob"));
  }
  if (parts.options.Has("dataonly")) spec.estimationObjects = spec.allOthers = false;
  if (parts.options.Has("nolink")) spec.links = false;
  // Remembers whether the target workfile was created here, because only such a workfile may be
  // closed when the copy fails.
  workbook* target = current_workbook();
  bool madeBook = false;
  if (!wf.empty()) {
    target = find_open_workbook(vstring(wf));
    if (!target) {
      // Room for one more open workfile is checked before one is made.
      if (!open_workbook_room()) return;
      target = add_open_workbook(std::make_unique<workbook>(), vstring(upper_ascii(wf)));
      if (!target) return;
      madeBook = true;
    }
  }
  workfile* page = page_copy(source, spec, *target);
  if (!page) {
    // A failed copy must not leave an empty workfile open; one that was open before is left alone.
    if (madeBook) {
      ErrorHolder keep;
      close_open_workbook(target);
    }
    return;
  }
  set_current_workbook(target);
}

// The destination of a new page: the current workbook, an open workfile of the WF name, or a new
// workfile of that name (made is set; the caller closes it again when nothing was made).
workbook* destination_workbook(const std::string& wf, bool& made) {
  // Callers have already required an open workfile, so current can be used for its name. Names are
  // compared in upper case, and naming the current workfile is the same as giving no name.
  made = false;
  workbook* current = current_workbook();
  if (wf.empty() || upper_ascii(open_workbook_name(current).str()) == upper_ascii(wf)) return current;
  if (workbook* open = find_open_workbook(vstring(wf))) return open;
  if (!open_workbook_room()) return nullptr;
  workbook* book = add_open_workbook(std::make_unique<workbook>(), vstring(upper_ascii(wf)));
  made = book != nullptr;
  return book;
}

// Makes the new page's workbook current, or closes a workfile made for a page that failed.
void finish_destination(workbook* book, workfile* page, bool made) {
  // Must be called after each attempt to make a page in a workbook from destination_workbook, also
  // when the attempt failed, as this is where a workfile made for it is closed.
  if (page) {
    set_current_workbook(book);
    return;
  }
  if (made) {
    ErrorHolder keep;
    close_open_workbook(book);
  }
}

// The text before the first "@ " and the text after it.
void split_at_marker(const std::string& text, std::string& before, std::string& after) {
  // The marker is the sign followed by a blank, so "id1 id2 @ x y" splits into id1 id2 and x y,
  // while a word such as @date stays whole. Without a marker all the text is before and after is
  // empty.
  const size_t at = text.find("@ ");
  before = trim_spaces_and_tabs(at == std::string::npos ? text : text.substr(0, at));
  after = at == std::string::npos ? std::string() : trim_spaces_and_tabs(text.substr(at + 2));
}

// Stacks series of the current page into a new page. The text before the marker gives the
// identifiers, which are required; the text after it names the series and may be absent.
void pagestack(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string wf, pageName;
  if (!read_wf_page_options(parts, wf, pageName)) return;
  StackRequest request;
  std::string ids, series;
  split_at_marker(parts.rest, ids, series);
  if (ids.empty()) {
    incomplete("PAGESTACK");
    return;
  }
  if (!pageName.empty() && validate_page_name(vstring(pageName), true)) return;
  request.ids = vstring(upper_ascii(ids));
  // Left unset when no series are given, so that stack_page can tell this case from a list.
  if (!series.empty()) request.series = vstring(upper_ascii(series));
  const std::string replacement = parts.options.Value("idreplace");
  request.replacement = vstring(upper_ascii(replacement.substr(0, 7)));
  request.interleave = parts.options.Has("interleave");
  request.pageName = vstring(pageName);
  workfile& source = *current_workfile();
  bool made = false;
  workbook* book = destination_workbook(wf, made);
  if (!book) return;
  vstring missing;
  workfile* page = stack_page(source, request, *book, &missing);
  finish_destination(book, page, made);
  // Identifiers without source series do not fail the command. The user is told in a message box,
  // but not in a program, which would stop and wait for an answer.
  if (page && !missing.isNull() && !in_program())
    message_box(kMsgOk, "No source series were found for " + missing.str(), 1, 0, -1, 0, nullptr);
}

// Unstacks into a new page. Before the marker the first word is the unstacking identifier and the
// rest are the observation identifiers: "state year @ x y" gives state, then year, with the series
// x y. Both identifiers are required.
void pageunstack(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string wf, pageName;
  if (!read_wf_page_options(parts, wf, pageName)) return;
  std::string before, series;
  split_at_marker(parts.rest, before, series);
  std::string rest;
  const std::string unstackId = first_word(before, &rest);
  if (unstackId.empty() || rest.empty()) {
    incomplete("PAGEUNSTACK");
    return;
  }
  UnstackRequest request;
  request.unstackId = vstring(unstackId);
  request.observationIds = vstring(rest);
  // Without a series list the pattern * is used, which matches all names.
  request.series = vstring(series.empty() ? std::string("*") : series);
  const std::string pattern = parts.options.Value("namepat").substr(0, 7);
  // A name pattern needs both ? and *, tested after the cut to 7 characters. A pattern lacking one
  // of them is dropped and the request keeps its own default.
  if (pattern.find('?') != std::string::npos && pattern.find('*') != std::string::npos)
    request.namePattern = vstring(pattern);
  request.consolidate = !parts.options.Has("noconsolidate");
  request.pageName = vstring(pageName);
  workfile& source = *current_workfile();
  bool made = false;
  workbook* book = destination_workbook(wf, made);
  if (!book) return;
  finish_destination(book, unstack_page(source, request, *book), made);
}

// Case is ignored in the path only: ext must be given in upper case with its dot, as in ".WF1".
bool has_extension(const std::string& path, const char* ext) {
  const std::string e = upper_ascii(std::filesystem::path(path).extension().string());
  return e == ext;
}

// Objects of a workfile: an open one is read from memory, another from its file.
bool fetch_from_workfile(workfile& target, const std::string& source, const std::vector<vstring>& names,
                         int conversion) {
  // An open page wins over a file of the same name, so changes not yet saved are what is fetched.
  if (workfile* page = find_page_reference(source)) return fetch_from_page(target, *page, names, conversion);
  std::string path = source;
  // The extension is added only when there is none: "data" becomes "data.wf1" and "data.wf2" is
  // left as it is.
  if (std::filesystem::path(path).extension().empty()) path += ".wf1";
  if (!std::filesystem::exists(path)) return false;
  // Reading a file makes its pages current for a while; the target stays the current page.
  CurrentWorkfileScope keep(&target);
  // The workbook read is owned by this call and closed on return; it is not added to the open
  // workfiles.
  std::unique_ptr<workbook> book = open_workbook(vstring(path));
  if (!book || !book->CurrentPage()) return false;
  return fetch_from_page(target, *book->CurrentPage(), names, conversion);
}

// Brings objects into the current page, one word at a time. The first error ends the loop, and
// objects fetched before it stay in the page.
void fetch(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  workfile& target = *current_workfile();
  const std::string defaultSource = parts.options.Value("d");
  int conversion = 0;
  if (!fetch_conversion_of(parts.options, conversion)) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    incomplete("FETCH");
    return;
  }
  for (const std::string& word : words) {
    if (ErrorCode()) return;
    // "data::gdp" fetches gdp from data; a word without the colons uses the source of the d
    // option, which may be empty.
    const size_t colons = word.find("::");
    const std::string source = colons == std::string::npos ? defaultSource : word.substr(0, colons);
    const std::string name = colons == std::string::npos ? word : word.substr(colons + 2);
    // A bare name ending in .DB is itself the file to read, but only when no source applies; with
    // one it is an object name.
    if (source.empty() && has_extension(name, ".DB")) {
      fetch_db_file(target, vstring(name));
      continue;
    }
    const bool workfileFile = has_extension(source, ".WF1") || has_extension(source, ".WF2");
    // Decides whether the source is a workfile: an open page or workfile, a workfile extension, or
    // a file that exists once .wf1 is added. A source with a workfile extension is accepted here
    // even if the file is missing, and then ends as not found.
    if (!source.empty() && (find_page_reference(source) || workfileFile ||
                            std::filesystem::exists(source + ".wf1"))) {
      // fetch_from_workfile can return false without setting an error, for instance for a missing
      // file, so one is set here; an error already set is more precise and is kept.
      if (!fetch_from_workfile(target, source, {vstring(name)}, conversion) && !ErrorCode())
        SetErrorText(kErrNotFound, vstring(source), vstring());
      continue;
    }
    SetErrorText(kErrNamedMessage, vstring("Fetching from databases is not available in this version of Tabrix"),
                 vstring());
  }
}

}  // namespace

// Splits at blanks outside quotes and parentheses, so "id @date(a, b) c" gives three words. Quotes
// stay in the words. A closing parenthesis without an opening one does not lower the depth below
// 0, so it cannot disturb later splits; an unclosed one joins the rest into one word.
std::vector<std::string> split_words_keeping_groups(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && (c == ' ' || c == '\t')) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// PAGECREATE with an identifier option: pages made of the distinct values of identifier series.
void pagecreate_by_ids(const CommandParts& parts) {
  // Works in three stages: the words are sorted into identifiers, pages, a date and a range; the
  // method is adjusted to what was found; then one of the page makers runs.
  if (require_open_workbook()) return;
  // A fifth value, set further down, stands for an identifier with an explicit range.
  int method = 0;  // 0 unique, 1 union, 2 intersection, 3 cross, 4 cross with a date
  // When several of these options are given, intersection wins over union and union over cross.
  // The options that merely announce identifiers leave the method at 0.
  if (parts.options.Has("idintersect"))
    method = 2;
  else if (parts.options.Has("idunion"))
    method = 1;
  else if (parts.options.Has("idcross"))
    method = 3;
  std::vector<std::string> ids, secondIds, pages, secondPages;
  std::string dateSpec, rangeFreq, rangeStart, rangeEnd;
  bool inPages = false, hasRange = false;
  for (const std::string& word : split_words_keeping_groups(parts.rest)) {
    const std::string upper = upper_ascii(word);
    // From this word on, the remaining words are source pages and no longer identifiers, apart
    // from a range, which is tested before the page branch.
    if (upper == "@SRCPAGE") {
      inPages = true;
      continue;
    }
    // A range ends the scan, so words after it are not read. "@range(q, 1990, 2000)" gives the
    // frequency q, the start 1990 and the end 2000.
    if (upper.rfind("@RANGE", 0) == 0) {
      const size_t open = word.find('('), close = word.rfind(')');
      std::vector<std::string> args;
      if (open != std::string::npos && close != std::string::npos && close > open) {
        std::string inside = word.substr(open + 1, close - open - 1);
        size_t from = 0;
        while (true) {
          const size_t comma = inside.find(',', from);
          args.push_back(trim_spaces_and_tabs(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
          if (comma == std::string::npos) break;
          from = comma + 1;
        }
      }
      // Makes sure the three elements read next exist: missing arguments become empty strings and
      // extra ones are dropped.
      args.resize(3);
      rangeFreq = args[0];
      rangeStart = args[1];
      rangeEnd = args[2];
      hasRange = true;
      break;
    }
    // A cross takes its first page for the first identifier and puts later ones aside for the
    // second; the other methods collect all pages in one list.
    if (inPages) {
      ((method >= 3 && !pages.empty()) ? secondPages : pages).push_back(word);
      continue;
    }
    // The arguments become words separated by blanks: "@date(y,m)" gives "y m". Without
    // parentheses the text is @DATE itself.
    if (upper.rfind("@DATE", 0) == 0) {
      const size_t open = word.find('('), close = word.rfind(')');
      std::string inside = open == std::string::npos || close == std::string::npos ? std::string("@DATE")
                                                                                   : word.substr(open + 1, close - open - 1);
      for (char& c : inside)
        if (c == ',') c = ' ';
      dateSpec = trim_spaces_and_tabs(inside);
      // A date turns a cross into the dated cross, whose identifiers are paired differently below.
      if (method == 3) method = 4;
      continue;
    }
    // In a cross the first identifier goes to ids and later ones to secondIds. A date counts as
    // the first, so "@date(d) firm" puts firm in secondIds, while "firm @date(d)" puts it in ids.
    if (method >= 3 && (!ids.empty() || !dateSpec.empty()))
      secondIds.push_back(word);
    else
      ids.push_back(word);
  }
  if (ids.empty() && dateSpec.empty()) {
    incomplete("PAGECREATE");
    return;
  }
  int rangeCode = 0;
  if (hasRange) {
    // A range overrides the method chosen by the options.
    method = 5;
    rangeCode = freq_code_from_text(vstring(rangeFreq));
    if (ErrorCode()) return;
    if (rangeCode == 150) {
      SetErrorText(kErrImportFrequency, vstring(rangeFreq), vstring());
      return;
    }
  }
  workbook& book = *current_workbook();
  // Finds a source page by name in the current workfile and sets the error itself, so callers only
  // have to return on null.
  auto page_named = [&](const std::string& name) -> workfile* {
    workfile* page = book.FindPage(vstring(name));
    if (!page) SetErrorText(kErrPageNotFound, vstring(name), vstring());
    return page;
  };
  // Without source pages the current page is the source.
  if (pages.empty()) pages.push_back(current_workfile()->Name().str());
  // Several pages without a stated method are combined as a union, and a union or intersection of
  // a single page is just its distinct values. After these two lines methods 1 and 2 always have
  // at least two pages.
  if (pages.size() > 1 && method == 0) method = 1;
  if (pages.size() == 1 && (method == 1 || method == 2)) method = 0;
  // Further pages of a cross are already in secondPages, so this refuses a range over more than
  // one page.
  if (pages.size() > 1 && method >= 3) {
    SetError(kErrBadSourcePages);
    return;
  }
  // Joins words with single blanks, the form in which the page makers take lists of identifiers.
  auto join = [](const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return vstring(out);
  };
  const std::string smpl = parts.options.Value("smpl");
  const vstring sampleText(smpl.empty() ? std::string("@ALL") : upper_outside_quotes(smpl));
  const vstring pageName(trim_spaces_and_tabs(parts.options.Value("page").substr(0, 31)));
  workfile* made = nullptr;
  if (method == 5) {
    workfile* source = page_named(pages.front());
    if (!source) return;
    if (ids.size() != 1) {
      SetError(kErrBadIdSpec);
      return;
    }
    made = create_page_from_id_range(book, *source, join(ids), rangeCode, vstring(rangeStart), vstring(rangeEnd),
                                     sampleText, pageName);
  } else if (method == 0) {
    workfile* source = page_named(pages.front());
    if (!source) return;
    made = create_page_from_ids(book, *source, vstring(dateSpec), join(ids), sampleText, pageName);
  } else if (method <= 2) {
    // All pages are resolved before the page is made, so one unknown name stops the command with
    // nothing created. The last argument selects intersection over union.
    std::vector<workfile*> sources;
    for (const std::string& name : pages) {
      workfile* page = page_named(name);
      if (!page) return;
      sources.push_back(page);
    }
    made = create_page_from_common_ids(book, sources, join(ids), sampleText, pageName, method == 2);
  } else {
    workfile* first = page_named(pages.front());
    // With one page named, or none, both sides of the cross draw on the same page.
    workfile* second = page_named(secondPages.empty() ? pages.front() : secondPages.front());
    if (!first || !second) return;
    if (method == 3) {
      if (ids.size() != 1 || secondIds.size() != 1) {
        SetError(kErrBadIdSpec);
        return;
      }
      made = create_page_from_id_cross(book, *first, join(ids), *second, join(secondIds), sampleText, pageName);
    } else {
      // The date identifier of the second page crossed with the identifier of the first.
      vstring dateName(dateSpec);
      // Set when resolving the date had to add a helper object to the second page; dateName then
      // names it and the code below must remove it again.
      bool created = false;
      if (!resolve_date_spec(*second, dateName, created)) return;
      // The identifier is in one list or the other according to whether it was typed before or
      // after the date; both orders give the same cross.
      const std::vector<std::string>& cross = ids.empty() ? secondIds : ids;
      if (cross.size() != 1) {
        SetError(kErrBadIdSpec);
      } else {
        made = create_page_from_id_cross(book, *second, dateName, *first, join(cross), sampleText, pageName);
      }
      // Reached also when the identifier count was wrong, which is why that branch sets its error
      // without returning: the helper must not remain in the source page.
      if (created) {
        ErrorHolder keep;
        second->DeleteObject(dateName, 0, false);
        ClearError();
      }
    }
  }
  // Done only for a page that was made; after a failure the current workfile is left as it was.
  if (made) set_current_workbook(&book);
}

// WFEXTRACT shares the handler and options of PAGECOPY, and the workfile filter command is
// registered from here as well.
void register_page_data_commands() {
  register_command("PAGEAPPEND", pageappend, kPageAppendOptions);
  register_command("PAGECONTRACT", pagecontract, kNoOptions);
  register_command("PAGECOPY", pagecopy, kPageCopyOptions);
  register_command("WFEXTRACT", pagecopy, kPageCopyOptions);
  register_command("PAGESTACK", pagestack, kPageStackOptions);
  register_command("PAGEUNSTACK", pageunstack, kPageUnstackOptions);
  register_command("FETCH", fetch, kFetchOptions);
  register_wffilter_command();
}
