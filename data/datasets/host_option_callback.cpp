/*
 * Answers the dataset library's text requests from the application settings and the open
 * workfiles. host_option_callback splits a request into an upper-case key and an argument, takes
 * one snapshot of the settings and passes the buffer to the helper for that key. Requests about a
 * page or object first go through resolve, which turns the argument into a page pointer and an
 * object name. The return value carries the outcome, but its meaning differs between groups of
 * keys, so a new key has to follow the convention of its group.
 */
#include "data/datasets/host_option_callback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/base/date_format.h"
#include "core/base/display_format_record.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "core/errors/status_line.h"
#include "core/base/wildcard.h"
#include "core/objects/type_words.h"
#include "data/datasets/dataset_library.h"
#include "data/datasets/object_references.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/identifier_structure.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"
#include "platform/process/process_facts.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Atomic, so a reader can be installed while another thread is answering a request. Null until
// then.
std::atomic<HostSettingsReader> g_reader{nullptr};

HostSettings settings() {
  // Loaded once, so the null test and the call see the same pointer even if the reader is replaced
  // in between.
  const HostSettingsReader reader = g_reader.load();
  return reader ? reader() : HostSettings();
}

// The compile date "Mon dd yyyy" as "YYYY-MM-DD".
std::string compiled_date() {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string text = __DATE__;
  int month = 1;
  for (int i = 0; i < 12; ++i)
    if (text.compare(0, 3, kMonths[i]) == 0) month = i + 1;
  char out[16];
  // __DATE__ pads a day below ten with a blank: the two characters " 7" pass through atoi, which
  // skips the blank, and come out as "07".
  std::snprintf(out, sizeof out, "%s-%02d-%02d", text.substr(7, 4).c_str(), month, std::atoi(text.substr(4, 2).c_str()));
  return out;
}

// A text answer of the library's own requests: 1 when it was copied (it and its NUL fit).
int copy_info(void* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0 || static_cast<int>(text.size()) >= size) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

// A text answer of the workfile requests: 0 when copied, -(length + 1) when it does not fit.
int copy_workfile_text(void* buffer, int size, const std::string& text) {
  // The size test comes with the null test, so a caller can pass no buffer to learn the size it
  // needs. "ABCDE" with size 5 gives -6: five characters and the NUL.
  if (!buffer || static_cast<int>(text.size()) >= size) return -(static_cast<int>(text.size()) + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

// Writes a 4-byte integer and returns 1, or returns 0 when there is no room for it. In a larger
// buffer the bytes after the integer are zeroed, so nothing stale follows the value.
int int_answer(void* buffer, int size, int value) {
  if (!buffer || size < 4) return 0;
  if (size > 4) std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, &value, 4);
  return 1;
}

// Blanks separate the items of a list answer and colons separate workfile from page, so a name
// holding either is quoted to stay one item: my file becomes "my file", while demo stays bare.
std::string quoted_if_needed(const std::string& name) {
  return name.find_first_of(" :") == std::string::npos ? name : "\"" + name + "\"";
}

// An empty pattern accepts every name, so a request without a pattern lists everything in its
// scope.
bool matches(const std::string& name, const std::string& pattern) {
  return pattern.empty() || match_text(name.c_str(), pattern.c_str(), true);
}

// "workfile::page\object" resolved against the open workfiles; empty parts mean the current.
struct PageRef {
  workbook* book = nullptr;
  workfile* page = nullptr;
  std::string object;
};

// With withObject false the whole text names a workfile and page; otherwise a bare name is taken
// as an object on the current page. No page-name output is passed on, so a wildcard in the page
// part finds no page. The error state is cleared after the lookup, leaving a failed one to show
// only as a null page, which callers must test before using the result.
PageRef resolve(const std::string& reference, bool withObject = true) {
  PageRef out;
  vstring ref(reference), object;
  out.page = resolve_page_ref(ref, withObject ? &object : nullptr, nullptr, true);
  ClearErrorUnlessBreak();
  out.book = out.page ? open_workbook_of_page(out.page) : nullptr;
  out.object = object.str();
  return out;
}

// "pages demo::q*" gives the key PAGES and returns "demo::q*". The argument keeps its case and
// inner blanks; a request of one word returns an empty argument.
std::string argument_of(const std::string& request, std::string* key) {
  const std::string text = trim_white_space(request);
  const size_t blank = text.find_first_of(" \t");
  *key = upper_ascii(text.substr(0, blank));
  return blank == std::string::npos ? std::string() : trim_white_space(text.substr(blank + 1));
}

// A list answer: items that do not fit are left out but counted.
int list_answer(void* buffer, int size, const std::vector<std::string>& items) {
  // The full text is built only for its length, which the result reports when something was left
  // out.
  std::string all;
  for (const std::string& item : items) all += (all.empty() ? "" : " ") + item;
  if (buffer && size > 0) {
    std::string fitting;
    // A long item does not end the list, since shorter ones after it may still fit. With size 8,
    // the items alpha, beta and c give "alpha c" in the buffer and the result -13, the 12
    // characters of "alpha beta c" plus the NUL.
    for (const std::string& item : items) {
      const std::string next = fitting + (fitting.empty() ? "" : " ") + item;
      if (static_cast<int>(next.size()) < size) fitting = next;
    }
    std::memcpy(buffer, fitting.c_str(), fitting.size() + 1);
  }
  return static_cast<int>(all.size()) < size && buffer ? 0 : -(static_cast<int>(all.size()) + 1);
}

// Describes a series in four 32-bit integers, the second being the bytes per observation and the
// third the number of observations. Returns 0 when written, 1 when the page or object is not
// found, 2 when the object is no series or has no values, and -16 when the buffer cannot hold the
// record.
int data_attributes(void* buffer, int size, const PageRef& ref) {
  if (!ref.page) return 1;
  if (size < 16 || !buffer) return -16;
  auto* s = dynamic_cast<series*>(ref.page->FindObject(vstring(ref.object), 0, false));
  if (!s) return ref.page->FindObject(vstring(ref.object), 0, false) ? 2 : 1;
  int32_t record[4] = {2, 8, s->Length(), 1};
  if (s->IsAlpha()) {
    record[0] = 4;
    // An alpha series has no fixed element size, so the length of its longest text takes the place
    // of the 8 bytes of a number.
    record[1] = static_cast<const seriesAlpha*>(s)->LongestLength();
  } else if (!s->Values()) {
    return 2;
  }
  std::memcpy(buffer, record, sizeof record);
  return 0;
}

// Copies the observations of a series as one block: 8-byte numbers, or texts in fields of equal
// width. A buffer that is missing or too small gets nothing, and the result is the negated byte
// count: 100 numbers need 800 bytes and give -800.
int object_data(void* buffer, int size, const PageRef& ref) {
  if (!ref.page) return 1;
  auto* s = dynamic_cast<series*>(ref.page->FindObject(vstring(ref.object), 0, false));
  if (!s) return ref.page->FindObject(vstring(ref.object), 0, false) ? 2 : 1;
  const int n = s->Length();
  if (s->IsAlpha()) {
    const auto* a = static_cast<const seriesAlpha*>(s);
    const int width = std::max(a->LongestLength(), 1);
    // Multiplied in 64 bits, so a long series with wide texts is compared with size by its real
    // byte count.
    const int64_t bytes = static_cast<int64_t>(n) * width;
    if (!buffer || bytes > size) return -static_cast<int>(bytes);
    auto* out = static_cast<char*>(buffer);
    // Fields are padded with blanks and carry no NUL. With width 5, the text "ab" of the second
    // observation fills bytes 5 and 6, and bytes 7 to 9 stay blank.
    std::memset(out, ' ', static_cast<size_t>(bytes));
    for (int i = 0; i < n; ++i) {
      const std::string text = a->Get(i).str();
      std::memcpy(out + static_cast<int64_t>(i) * width, text.data(), std::min<size_t>(text.size(), width));
    }
    return 0;
  }
  if (!s->Values()) return 1;
  const int64_t bytes = static_cast<int64_t>(n) * 8;
  if (!buffer || bytes > size) return -static_cast<int>(bytes);
  std::memcpy(buffer, s->Values(), static_cast<size_t>(bytes));
  return 0;
}

// The page's frequency text (empty when it has none).
std::string page_frequency_text(const workfile& page) {
  char text[120] = {0};
  int length = 0;
  if (!page.Frequency().ToText(text, sizeof text, &length, false, false)) return std::string();
  return std::string(text, static_cast<size_t>(std::max(length, 0)));
}

// The date of a dated page's observation as "YYYY-MM-DD[T]HH:MI:SS" (undated: its number).
std::string page_date_text(const workfile& page, int obs) {
  const FreqSpec& freq = page.Frequency();
  const DatePair d = page.Structure()->ObsDate(obs, false);
  char date[64] = {0};
  int used = 0;
  const char* pattern = freq.unit == FreqUndated ? "P" : "YYYY-MM-DD[T]HH:MI:SS";
  date_format(d.day, d.ms, pattern, date, sizeof date, &used, &freq, false);
  return std::string(date, static_cast<size_t>(std::max(used, 0)));
}

// "frequency first last" of a dated page: 0 when copied, 1 for a page without structure or
// none found, -120 when it does not fit.
int page_frequency(void* buffer, int size, const PageRef& ref) {
  if (!ref.page || !ref.page->IsDated() || !ref.page->Structure() || ref.page->ObsCount() < 1) return 1;
  std::string answer = page_frequency_text(*ref.page);
  if (answer.empty()) return 1;
  // A page with a single observation still gets two dates, the same one twice, so the answer keeps
  // its three parts.
  for (const int obs : {0, ref.page->ObsCount() - 1}) answer += " " + page_date_text(*ref.page, obs);
  if (!buffer || static_cast<int>(answer.size()) >= size) return -120;
  std::memcpy(buffer, answer.c_str(), answer.size() + 1);
  return 0;
}

// The identifier series of the page in the order they were given, the date identifier last as
// "@date(name)"; result 1 for a page without identifiers.
int page_identifiers(void* buffer, int size, const PageRef& ref) {
  const WFIrregular* ids = ref.page && ref.page->Structure() && ref.page->Structure()->UseIrregular()
                               ? ref.page->Structure()->Irregular()
                               : nullptr;
  if (!ids || ids->IdCount() == 0) return 1;
  // Stored as day, city, country with day as the date identifier, the answer is "country city
  // @date(day)": the loop runs backwards and passes over the date, which is appended afterwards.
  std::string answer;
  // The last given identifier is stored first.
  for (int k = ids->IdCount() - 1; k >= 0; --k)
    if (k != ids->TimeIndex()) answer += (answer.empty() ? "" : " ") + ids->IdName(k).str();
  if (ids->HasDateId())
    answer += (answer.empty() ? "@date(" : " @date(") + ids->IdName(ids->TimeIndex()).str() + ")";
  return copy_workfile_text(buffer, size, answer);
}

// The types whose Obs attribute counts matrix elements instead of page observations.
bool is_matrix_type(int type) {
  return type == kObjSym || type == kObjMatrix || type == kObjVector || type == kObjCoef || type == kObjRowVector;
}

// The element count of a matrix object: rows x columns, n(n+1)/2 for a symmetric one.
int64_t matrix_elements(const nobject& obj) {
  const auto* m = dynamic_cast<const nvMatrix*>(&obj);
  if (!m) return 0;
  const int64_t rows = m->Rows(), cols = m->Cols();
  // A symmetric matrix counts one triangle with its diagonal: 4 rows give 4 x 5 / 2 = 10, not 16.
  return obj.TypeCode() == kObjSym ? rows * (rows + 1) / 2 : rows * cols;
}

// Formats seconds since the epoch in the machine's local time zone. localtime_r fills the caller's
// own struct, so concurrent calls do not share a result.
std::string local_time_text(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The ATTR answer: bracketed keys with a blank, the value and a tab, then the object's own
// attribute text.
std::string object_attribute_text(const nobject& obj, const workfile& page) {
  std::string out;
  auto item = [&out](const char* key, const std::string& value) { out += std::string("[") + key + "] " + value + "\t"; };
  item("Type", obj.TypeWord().str());
  if (obj.UpdateSeconds() > 0) item("Last_Update", local_time_text(obj.UpdateSeconds()));
  const int type = obj.TypeCode();
  if (obj.IsSeries() || type == kObjLink) {
    item("FreqEx", page_frequency_text(page));
    // Dates need at least one observation, so an empty page reports its frequency and an Obs of 0
    // without Start and End.
    if (page.Structure() && page.ObsCount() > 0) {
      item("Start", page_date_text(page, 0));
      item("End", page_date_text(page, page.ObsCount() - 1));
    }
    item("Obs", std::to_string(page.ObsCount()));
    item("Convert_HiLo", obj.AttributeText(vstring("CONVERT_HILO")).str());
    item("Convert_LoHi", obj.AttributeText(vstring("CONVERT_LOHI")).str());
  } else if (is_matrix_type(type)) {
    item("Obs", std::to_string(matrix_elements(obj)));
  } else if (type == kObjScalar || type == kObjString) {
    item("Obs", "1");
  }
  const std::string depType = obj.AttributeText(vstring("DEPTYPE")).str();
  if (!depType.empty()) {
    item("DepType", depType);
    const std::string depSpec = obj.AttributeText(vstring("DEPSPEC")).str();
    if (!depSpec.empty()) item("DepSpec", depSpec);
  }
  const std::string own = obj.LabelText(true).str();
  // Each item ends in a tab that separates it from what follows; with no attribute text of the
  // object's own, the last tab is dropped.
  if (own.empty() && !out.empty()) out.pop_back();
  return out + own;
}

// Returns 1 when the page or object is not found or no object is named, otherwise the result of
// copy_workfile_text.
int object_attributes(void* buffer, int size, const PageRef& ref) {
  if (!ref.page || ref.object.empty()) return 1;
  nobject* obj = ref.page->FindObject(vstring(ref.object), 0, false);
  ClearErrorUnlessBreak();
  if (!obj) return 1;
  return copy_workfile_text(buffer, size, object_attribute_text(*obj, *ref.page));
}

// The program's default display-format record (16 bytes).
int default_display_format(void* buffer, int size) {
  if (!buffer || size < kDisplayFormatBytes) return 0;
  if (size > kDisplayFormatBytes) std::memset(buffer, 0, static_cast<size_t>(size));
  uint8_t record[kDisplayFormatBytes];
  display_format_encode(display_format_default(), record);
  std::memcpy(buffer, record, sizeof record);
  return 1;
}

// Shows the library's message on the status line, a null text as an empty one, and returns 1 only
// while a user break is the pending error.
int status_handler(const char* text) {
  show_status_message(vstring(text ? text : ""));
  return ErrorCode() == kErrUserBreak ? 1 : 0;
}

}  // namespace

// Passing null goes back to the defaults of HostSettings.
void set_host_settings_reader(HostSettingsReader reader) { g_reader.store(reader); }

// Result conventions by key: the application texts and DATESTYLE give 1 when copied and 0 when
// not; GETDATEFORMATSTYLE, GETFREQINDATES and GETTSPREFERENCE return the setting itself and leave
// the buffer alone; the workfile requests give 0 on success, a positive code when nothing suitable
// is found and a negative one when the buffer is too small. A null request or unknown key gives 0.
int host_option_callback(void* buffer, int size, const char* request) {
  if (!request) return 0;
  std::string key;
  const std::string argument = argument_of(request, &key);
  const HostSettings s = settings();
  if (key == "APPINFO") {
    std::string text = "Tabrix14 " + (s.buildDate.empty() ? compiled_date() : s.buildDate) +
                       " (pid=" + std::to_string(process_id());
    if (!s.proxyPac.empty()) text += ",proxypac=" + s.proxyPac;
    if (!s.proxyServer.empty()) text += ",proxyserver=" + s.proxyServer;
    const std::string secure = s.sameProxyForSecure ? s.proxyServer : s.proxyServerSecure;
    if (!secure.empty()) text += ",proxyserverssl=" + secure;
    // The proxy password stays out of this text, which the library may log; it asks for it
    // on its own (PROXYPWD) when it connects.
    if (!s.proxyServer.empty() && !s.proxyUser.empty()) text += ",proxyuser=" + s.proxyUser;
    return copy_info(buffer, size, text + ")");
  }
  if (key == "PROXYPWD") return s.proxyServer.empty() || s.proxyUser.empty() ? 0 : copy_info(buffer, size, s.proxyPassword);
  if (key == "GETTEMPDIR") {
    std::error_code ec;
    // The error_code overload does not throw; if the system folder cannot be found, the path is
    // empty.
    const std::string folder = s.tempFolder.empty() ? std::filesystem::temp_directory_path(ec).string() : s.tempFolder;
    return copy_info(buffer, size, folder);
  }
  if (key == "GETMAXALPHALEN") return int_answer(buffer, size, max_alpha_length());
  if (key == "DATESTYLE") return int_answer(buffer, size, s.dateStyle);
  if (key == "GETDATEFORMATSTYLE") return s.dateStyle;
  if (key == "GETFREQINDATES") return s.freqInDates;
  if (key == "GETTSPREFERENCE") return s.timeSeriesPreference;
  if (key == "GETEXTERNALCASE") {
    copy_info(buffer, size, s.upperCaseExternalNames ? "ALWAYS_UPPER" : "ALWAYS_LOWER");
    return 0;
  }
  if (key == "FREQCONVMETHOD") {
    if (buffer && size > 0) static_cast<char*>(buffer)[0] = '\0';
    return 1;  // the program keeps no default conversion method of its own
  }
  // Without an argument only the current workfile is listed; "*" lists all open ones.
  if (key == "WORKBOOKS") {
    std::vector<std::string> items;
    if (argument.empty()) {
      if (workbook* b = current_workbook()) items.push_back(quoted_if_needed(open_workbook_name(b).str()));
    } else {
      for (workbook* b : open_workbook_list())
        if (matches(open_workbook_name(b).str(), argument)) items.push_back(quoted_if_needed(open_workbook_name(b).str()));
    }
    return list_answer(buffer, size, items);
  }
  if (key == "PAGES") {
    // "demo::q*" splits into the workfile pattern demo and the page pattern q*. Without "::" the
    // page pattern stays empty and every page of the matching workfiles is listed.
    std::string bookPattern = argument, pagePattern;
    const size_t colons = argument.find("::");
    if (colons != std::string::npos) {
      bookPattern = argument.substr(0, colons);
      pagePattern = argument.substr(colons + 2);
    }
    std::vector<std::string> items;
    std::vector<workbook*> books;
    if (trim_white_space(bookPattern).empty()) {
      if (workbook* b = current_workbook()) books.push_back(b);
    } else {
      for (workbook* b : open_workbook_list())
        if (matches(open_workbook_name(b).str(), trim_white_space(bookPattern))) books.push_back(b);
    }
    for (workbook* b : books)
      for (int i = 0; i < b->PageCount(); ++i) {
        const std::string item =
            quoted_if_needed(open_workbook_name(b).str()) + "::" + b->PageAt(i)->Name().str();
        if (!matches(b->PageAt(i)->Name().str(), trim_white_space(pagePattern))) continue;
        // Open workfiles may share a name, so an entry equal to an earlier one apart from case is
        // listed once.
        if (std::none_of(items.begin(), items.end(), [&](const std::string& x) { return upper_ascii(x) == upper_ascii(item); }))
          items.push_back(item);
      }
    return list_answer(buffer, size, items);
  }
  if (key == "PAGESPEC") {
    const PageRef ref = resolve(argument, false);
    if (!ref.page) {
      // Leaves an empty string in the buffer, so a caller that reads it despite the result 1 finds
      // no stale text.
      copy_workfile_text(buffer, size, "");
      return 1;
    }
    std::string bookName = open_workbook_name(ref.book).str();
    if (bookName.find(' ') != std::string::npos || bookName.find("::") != std::string::npos)
      bookName = "\"" + bookName + "\"";
    return copy_workfile_text(buffer, size, bookName + "::" + ref.page->Name().str());
  }
  if (key == "NAMES") {
    const PageRef ref = resolve(argument);
    if (!ref.page) return 1;
    std::vector<std::string> items;
    for (const auto& obj : ref.page->Objects()) {
      const std::string name = obj->GetName().str();
      // The object part of the reference serves as a name pattern here, and is empty for all
      // objects. Unnamed objects and those starting with & are not listed.
      if (name.empty() || name[0] == '&' || !matches(name, ref.object)) continue;
      items.push_back(name);
    }
    return list_answer(buffer, size, items);
  }
  if (key == "PAGEFREQ") return page_frequency(buffer, size, resolve(argument, false));
  if (key == "PAGEIDS") return page_identifiers(buffer, size, resolve(argument, false));
  if (key == "ATTR") return object_attributes(buffer, size, resolve(argument));
  if (key == "GETDEFDISPLAYFORMAT") return default_display_format(buffer, size);
  if (key == "DATAATTR") return data_attributes(buffer, size, resolve(argument));
  if (key == "DATA") return object_data(buffer, size, resolve(argument));
  return 0;
}

// Can be called repeatedly and from several threads: call_once runs the registration a single
// time, and other callers wait until it is done. The library is initialized before its handlers
// are set.
void install_dataset_library_hooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    tbio::DsInitialize();
    tbio::DsSetStatusMessageHandler(status_handler);
    tbio::DsSetWarningMessageHandler(status_handler);
    tbio::DsSetOptionCallback(host_option_callback);
  });
}
