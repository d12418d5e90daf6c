/*
 * Turns command text into a request, the request into a page, and the page into a new open
 * workfile or a further page of an existing one. parse_workfile_request checks the names, decides
 * which word is the frequency and fills the request; build_request_page then works from the
 * request alone. create_workfile and create_page_in both go through it and differ in where the
 * page ends up. Failures travel through the pending error state: parsing and building return at
 * once while an error is pending, so a caller must start with none.
 */
#include "data/workfile/workfile_create.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::split_words;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

constexpr int kMaxNameLength = 256;
constexpr int kMaxPageNameLength = 31;

std::string unquoted(std::string s) {
  s = trim_spaces_and_tabs(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Succeeds only when strtol consumes the whole text: "12" passes and "12x" fails, though out then
// holds 12. A leading minus is accepted, so callers that need a count test the sign themselves.
// Values too big for long are clamped by strtol, not reported here.
bool whole_number(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

// The frequency code of a word, or -1; a bare "D" leaves error 2123 pending.
int frequency_of_word(const std::string& word) {
  // A word that opens with a digit, a plus or a quote can only be a date, an offset or a name, so
  // the frequency parser never sees it.
  if (word.empty() || word[0] == '"' || word[0] == '+' || std::isdigit(static_cast<unsigned char>(word[0]))) return -1;
  const int code = freq_code_from_text(vstring(word));
  if (ErrorCode()) return -1;
  return code >= 0 && code <= kFreqUndatedCode ? code : -1;
}

// An empty name passes because the name is optional. The longest name that gets through the length
// test has 255 characters.
bool check_workfile_name(const std::string& name) {
  if (static_cast<int>(name.size()) >= kMaxNameLength) {
    SetErrorText(kErrWorkfileNameTooLong, vstring(name), vstring());
    return false;
  }
  if (name.empty()) return true;
  if (name.find_first_of("<>:\"/\\|?*") != std::string::npos) {
    SetErrorText(kErrReservedName, vstring(name), vstring());
    return false;
  }
  return is_reserved_file_name(name.c_str(), true) == 0;
}

int date_style() { return CurrentDateSettings().dateOrder; }

// Number of periods of the range; false with error 39 or 7.
bool count_periods(int code, const vstring& startText, const vstring& endText, FreqSpec& grid, int& periods) {
  // The start date can only be parsed against a frequency, yet the final grid needs that date. So
  // a probe without dates is built first for parsing, and grid is then built from the parsed
  // start.
  FreqSpec probe;
  if (!freq_spec_for_code(probe, code, DatePair())) {
    SetErrorText(kErrIllegalDate, startText, vstring());
    return false;
  }
  const DatePair start = parse_date_text(probe, vstring(unquoted(startText.str())), true, date_style());
  if (ErrorCode()) return false;
  freq_spec_for_code(grid, code, start);
  const std::string endWord = unquoted(endText.str());
  long steps = 0;
  // The offset counts steps after the start, so the start itself adds one: "+11" gives 12 periods.
  // Clamping to INT_MAX - 1 keeps that last addition from overflowing.
  if (endWord.size() > 1 && endWord[0] == '+' && whole_number(endWord.substr(1), steps)) {
    periods = static_cast<int>(std::min<long>(steps, INT_MAX - 1)) + 1;
    return true;
  }
  const DatePair end = parse_date_text(probe, vstring(endWord), false, date_style());
  if (ErrorCode()) return false;
  bool moved = false;
  // Both dates become period numbers of the same grid. INT_MIN stands for a date that has no
  // period there and ends in the same range error as an end before the start.
  const int last = freq_period_of(grid, end, false, &moved);
  const int first = freq_period_of(grid, start, false, &moved);
  if (last == INT_MIN || first == INT_MIN || last < first) {
    SetErrorText(kErrRange, vstring(),
                 vstring(": End date '" + endText.str() + "' is before start date '" + startText.str() + "'"));
    return false;
  }
  // Both ends belong to the range: periods 0 and 11 give 12, and an end equal to the start gives
  // 1.
  periods = last - first + 1;
  return true;
}

}  // namespace

// The cast to unsigned char matters because isalnum is undefined for negative values, which plain
// char can hold for non-ASCII bytes. An empty name is reported as "An empty string" so that the
// message has something to show.
int validate_page_name(const vstring& name, bool report) {
  const std::string n = name.isNull() ? std::string() : name.str();
  bool ok = !n.empty() && n.size() <= 300 && !is_reserved_word(upper_ascii(n).c_str(), false);
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '_') ok = false;
  if (ok) return 0;
  if (report) SetErrorText(kErrIllegalPageName, vstring(n.empty() ? std::string("An empty string") : n), vstring());
  return 1;
}

// The words are taken by position: an optional name, the frequency, start, end and sections. out
// is reset first and filled along the way, so after a false return it may be half filled and must
// not be used.
bool parse_workfile_request(const vstring& text, bool forPage, const vstring& wfOption, const vstring& pageOption,
                            workfile* current, WorkfileCreateRequest& out) {
  if (ErrorCode()) return false;
  out = WorkfileCreateRequest{};
  std::string page = unquoted(pageOption.str());
  // A long page name is cut to 31 characters rather than refused. The cut can leave a blank at the
  // end, hence the second trim before validation.
  if (page.size() > kMaxPageNameLength) page = trim_spaces_and_tabs(page.substr(0, kMaxPageNameLength));
  const std::string wf = unquoted(wfOption.str());
  if (!check_workfile_name(wf)) return false;
  if (!page.empty() && validate_page_name(vstring(page), true)) return false;
  out.pageName = vstring(page);
  out.workfileName = vstring(upper_ascii(wf));

  std::vector<std::string> words = split_words(text.isNull() ? std::string() : text.str(), {true, false, true});
  size_t pos = 0;
  // Past the last word this yields an empty string, so a word left out and an empty one are
  // handled alike below.
  auto next = [&]() { return pos < words.size() ? words[pos++] : std::string(); };
  const std::string first = next();
  const std::string second = next();
  // An error from the first word is held back because that word may turn out to be a name. In "d m
  // 1990 2000" the "d" raises 2123, but "m" is the frequency, so the workfile is named D. The held
  // error is raised only when neither word is a frequency.
  int32_t heldError = 0;
  const int f1 = frequency_of_word(first);
  if (ErrorCode()) {
    heldError = ErrorCode();
    ClearError();
  }
  const int f2 = frequency_of_word(second);
  if (ErrorCode()) {
    if (!heldError) heldError = ErrorCode();
    ClearError();
  }
  int code = -1;
  // If both words read as frequencies, the second normally wins and the first is the name: "a q
  // 1990 2000" is a quarterly workfile called A. With "u 100" the second word is no frequency, so
  // "u" is the code and 100 is read next.
  if (f1 >= 0 && (f2 < 0 || (f1 == kFreqUndatedCode && (second == "7" || second == "5")))) {
    code = f1;
    pos = 1;  // the second word is the start
  } else if (f2 >= 0) {
    code = f2;
    pos = 2;
    // The "wf=" option takes precedence over a name among the words, and for a new page that word
    // is skipped.
    if (!forPage && wf.empty()) {
      const std::string name = unquoted(first);
      if (!check_workfile_name(name)) return false;
      out.workfileName = vstring(upper_ascii(name));
    }
  } else if (heldError) {
    SetError(heldError);
    return false;
  } else if (!(forPage && first.empty() && current)) {
    // Without a frequency only the dialog could ask for one.
    SetError(kErrBatchIncomplete);
    return false;
  } else {
    // A page command without words leaves code at -1, to be filled from the current page further
    // down.
    pos = 0;
  }
  pos = std::min(pos, words.size());
  std::string start = next();
  std::string end = next();

  // A single number after the undated code is the observation count, so "u 100" becomes the range
  // 1 to 100 and the start word moves to the end field.
  if (code == kFreqUndatedCode && end.empty() && !start.empty()) {
    out.structure = 0;
    out.freqCode = kFreqUndatedCode;
    out.start = vstring("1");
    out.end = vstring(start);
    long n = 0;
    if (!whole_number(start, n) || n < 0) {
      SetErrorText(kErrIllegalDate, vstring(start), vstring());
      return false;
    }
    return true;
  }
  if (forPage && start.empty() && end.empty() && current && current->Structure()) {
    // The new page takes the current page's range (and frequency when none was given).
    start = current->ObsText(0).str();
    end = current->ObsText(current->ObsCount() - 1).str();
    if (code < 0) code = current->FrequencyCode();
    // An undated page is copied by its row count, since build_request_page reads only the end
    // field for structure 0.
    if (current->Structure()->IsUnstructured() && code == kFreqUndatedCode) {
      out.structure = 0;
      out.freqCode = code;
      out.start = vstring("1");
      out.end = vstring(std::to_string(current->ObsCount()));
      return true;
    }
  }
  if (code < 0 || start.empty() || end.empty()) {
    SetError(kErrBatchIncomplete);
    return false;
  }
  out.freqCode = code;
  out.start = vstring(start);
  out.end = vstring(end);
  long sections = 0;
  const std::string more = next();
  if (whole_number(more, sections)) {
    out.structure = 2;
    // Fewer than two sections are stored as one while structure stays 2; build_request_page then
    // skips the panel identifiers and the page comes out as an ordinary dated one.
    out.sections = sections < 2 ? 1 : static_cast<int>(sections);
  }
  return true;
}

// Numbers and dates are validated again here, so a request filled in by hand gets the same checks.
// The names are used as given and must have been checked before.
std::unique_ptr<workfile> build_request_page(const WorkfileCreateRequest& request) {
  if (ErrorCode()) return nullptr;
  auto page = std::make_unique<workfile>();
  if (request.structure == 0) {
    long n = 0;
    if (!whole_number(unquoted(request.end.str()), n) || n < 0) {
      SetErrorText(kErrIllegalDate, request.end, vstring());
      return nullptr;
    }
    if (n > kMaxPageObservations) {
      SetError(kErrWorkfileTooLarge);
      return nullptr;
    }
    if (!page->InitializeUndated(static_cast<int>(n))) return nullptr;
  } else {
    FreqSpec grid;
    int periods = 0;
    if (!count_periods(request.freqCode, request.start, request.end, grid, periods)) return nullptr;
    // The product is formed in 64 bits: 2,000,000 periods times 2,000 sections is 4,000,000,000,
    // beyond an int. The limit test therefore comes before the cast.
    const long long observations = static_cast<long long>(periods) * std::max(1, request.sections);
    if (observations > kMaxPageObservations) {
      SetError(kErrWorkfileTooLarge);
      return nullptr;
    }
    if (!page->Initialize(grid, static_cast<int>(observations))) return nullptr;
    if (request.sections >= 2 && !page->MakePanelIds(request.sections)) return nullptr;
  }
  // The page takes its own name first, then the workfile's; with neither, SetName is not called.
  const std::string name = unquoted(request.pageName.str());
  if (!name.empty()) page->SetName(vstring(name));
  else if (!request.workfileName.isNull() && !request.workfileName.str().empty())
    page->SetName(request.workfileName);
  page->ClearModified();
  return page;
}

// Room in the open list is checked before the page is built, so a full list costs no work. The
// returned pointer is not the caller's to delete.
workbook* create_workfile(const WorkfileCreateRequest& request) {
  if (ErrorCode() || !open_workbook_room()) return nullptr;
  std::unique_ptr<workfile> page = build_request_page(request);
  if (!page) return nullptr;
  workfile* previous = current_workfile();
  auto book = std::make_unique<workbook>(std::move(page));
  const std::string name = request.workfileName.isNull() ? std::string() : request.workfileName.str();
  if (!name.empty())
    book->SetPath(vstring((std::filesystem::path(object_environment().DefaultFolder().str()) / (name + ".wf1")).string()));
  // Only the path is set and nothing has been written to disk yet, so the book starts out as
  // modified.
  book->SetModified(true);
  workbook* made = add_open_workbook(std::move(book), vstring(name));
  // If the book cannot be added, the workfile that was current before is put back, provided it
  // still exists.
  if (!made && page_is_alive(previous)) set_current_workfile(previous);
  return made;
}

// A pending error is caught inside build_request_page, which returns null. The book owns the page
// after AddPage, so the raw pointer is taken before the move and stays borrowed.
workfile* create_page_in(workbook& book, const WorkfileCreateRequest& request) {
  std::unique_ptr<workfile> page = build_request_page(request);
  if (!page) return nullptr;
  workfile* raw = page.get();
  book.AddPage(std::move(page));
  set_current_workbook(&book);
  return raw;
}
