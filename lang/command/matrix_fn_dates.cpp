// The date and time functions of the matrix language, element by element over numbers, texts,
// vectors, series and svectors. The date work is the expression engine's date functions (over
// the core date library), called through their opcodes so both languages give the same answers.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/time_zones.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args.h"
#include "lang/command/function_args_texts.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"
#include "data/workfile/page.h"
#include "lang/expr/rpn_fn_dates.h"
#include "lang/expr/rpn_fn_page_dates.h"
#include "lang/expr/workfile_expr_page.h"
#include "lang/expr/rpn_interpret.h"

namespace {

enum Id : int {
  kDate = 1321, kTime = 1322, kStrNow = 1366, kNow = 1708, kDateStr = 1714, kDatePart = 1715,
  kDateVal = 1716, kDateDiff = 1717, kDateAdd = 1718, kDateFloor = 1719, kDateCeil = 1720,
  kDateNext = 1721, kMakeDate = 1722, kUtc = 1723, kLocalT = 1724, kTz = 1725, kTzList = 1726, kTzSpec = 1727,
  kOtod = 1325, kOtods = 1326, kDtoo = 1327, kBuildDate = 1331,
};

// Expression engine opcodes of the page's observation labels and date lookup.
enum PageOp : int32_t { kOpDtoo = 25159, kOpOtod = 25160, kOpOtods = 25161 };

// Expression engine date opcodes, by function and argument count.
enum Op : int32_t {
  kOpNow = 25053, kOpDateVal = 25152, kOpDateStr = 25153, kOpStrNow = 25154, kOpToUtc = 25190,
  kOpToLocal = 25191, kOpDatePart = 25290, kOpDateScan = 25291, kOpDateFormat = 25292,
  kOpMakeDate1 = 25293, kOpFloor = 25294, kOpCeil = 25295, kOpNext = 25296, kOpToUtcIn = 25338,
  kOpToLocalIn = 25339, kOpAdd = 25413, kOpDiff = 25414, kOpMakeDate2 = 25415, kOpFloorStep = 25416,
  kOpCeilStep = 25417, kOpNextStep = 25418, kOpConvertZone = 25441, kOpMakeDate3 = 25450,
  kOpAddMode = 25469, kOpDiffMode = 25470,
};

// One argument of an engine call: a number, or a text when text is set.
struct EngineArg {
  double number = dNA;
  const vstring* text = nullptr;
};
EngineArg Num(double x) { return EngineArg{x, nullptr}; }
EngineArg Text(const vstring& t) { return EngineArg{dNA, &t}; }

// Runs engine date opcode op; texts travel through the engine's string slots, which it releases.
// A text result is copied to resultText and its slot released.
double engine_date(int32_t op, std::initializer_list<EngineArg> in, std::string* resultText = nullptr) {
  double a[4] = {dNA, dNA, dNA, dNA};
  int i = 0;
  for (const EngineArg& x : in) {
    if (x.text) {
      const int slot = string_stack_push();
      string_stack_slot(slot) = x.text->str();
      a[i] = string_value_of_slot(slot);
    } else {
      a[i] = x.number;
    }
    ++i;
  }
  const double r = rpn_date_value(op, a);
  if (resultText) {
    *resultText = string_of_value(r);
    if (string_slot_of_value(r) >= 0) string_stack_pop();
  }
  return r;
}

vstring engine_date_text(int32_t op, std::initializer_list<EngineArg> in) {
  std::string text;
  engine_date(op, in, &text);
  return vstring(text);
}

// Calendar arithmetic in frequency units: difference, addition, floor, ceiling and next period.
ObjectRef date_arithmetic(Node& node) {
  const int id = node.kind;
  switch (id) {
    case kDateDiff:
    case kDateAdd: {
      ElementArgs args(node, {kSpecNumber, kSpecNumber, kSpecText, kSpecNumber}, 3);
      const bool diff = id == kDateDiff;
      return element_numbers(args, [diff](ElementArgs& a) {
        if (a.Count() > 3) {
          return engine_date(diff ? kOpDiffMode : kOpAddMode,
                             {Num(a.Number(0)), Num(a.Number(1)), Text(a.Text(2)), Num(a.Number(3))});
        }
        return engine_date(diff ? kOpDiff : kOpAdd, {Num(a.Number(0)), Num(a.Number(1)), Text(a.Text(2))});
      });
    }
    case kDateFloor:
    case kDateCeil:
    case kDateNext: {
      static constexpr int32_t kPlain[] = {kOpFloor, kOpCeil, kOpNext};
      static constexpr int32_t kStepped[] = {kOpFloorStep, kOpCeilStep, kOpNextStep};
      const int which = id - kDateFloor;
      ElementArgs args(node, {kSpecNumber, kSpecText, kSpecNumber}, 2);
      return element_numbers(args, [which](ElementArgs& a) {
        if (a.Count() > 2) return engine_date(kStepped[which], {Num(a.Number(0)), Text(a.Text(1)), Num(a.Number(2))});
        return engine_date(kPlain[which], {Num(a.Number(0)), Text(a.Text(1))});
      });
    }
    default:
      SetError(kErrIllegalCall);
      return {};
  }
}

ObjectRef date_part(Node& node) {
  if (!check_argument_count(node, 2, 2)) return {};
  ElementArgs args(node, {kSpecNumber, kSpecText}, 2);
  return element_numbers(args, [](ElementArgs& a) { return engine_date(kOpDatePart, {Num(a.Number(0)), Text(a.Text(1))}); });
}

// One to three numbers, then the representation text.
ObjectRef make_date(Node& node) {
  if (!check_argument_count(node, 2, 4)) return {};
  const int numbers = node.ChildCount() - 1;
  std::vector<int> spec(static_cast<size_t>(numbers), kSpecNumber);
  spec.push_back(kSpecText);
  ElementArgs args(node, spec, numbers + 1);
  return element_numbers(args, [numbers](ElementArgs& a) {
    const vstring& name = a.Text(numbers);
    switch (numbers) {
      case 1: return engine_date(kOpMakeDate1, {Num(a.Number(0)), Text(name)});
      case 2: return engine_date(kOpMakeDate2, {Num(a.Number(0)), Num(a.Number(1)), Text(name)});
      default: return engine_date(kOpMakeDate3, {Num(a.Number(0)), Num(a.Number(1)), Num(a.Number(2)), Text(name)});
    }
  });
}

// Today's date or the time of day as text by the C library's formatting of the local time.
ObjectRef clock_text(int id) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const char* format = "%H:%M";
  if (id == kDate) {
    switch (CurrentDateSettings().dateOrder) {
      case 1: format = "%d/%m/%y"; break;
      case 2: format = "%y/%m/%d"; break;
      default: format = "%m/%d/%y"; break;
    }
  }
  char buffer[16] = {};
  std::strftime(buffer, sizeof buffer, format, &local);
  return make_string_value(vstring(buffer));
}

// The zone table remembers what it was asked for; the expression engine serialises its own
// lookups, and these are serialised among themselves.
std::mutex& zone_mutex() {
  static std::mutex m;
  return m;
}

// The names of all zones, blank-separated, a name with blanks in double quotes.
vstring zone_list() {
  std::lock_guard<std::mutex> lock(zone_mutex());
  const tabrix::cal::TzTable& table = program_time_zones().table();
  std::string out;
  for (int i = 0; i < table.count(); ++i) {
    const std::string& name = table.at(i).name();
    if (!out.empty()) out += ' ';
    out += name.find(' ') == std::string::npos ? name : '"' + name + '"';
  }
  return vstring(out);
}

// The rules text of a zone; empty for an empty or unknown name.
vstring zone_spec(const vstring& name) {
  if (name.str().empty()) return vstring();
  std::lock_guard<std::mutex> lock(zone_mutex());
  const TimeZone* zone = program_time_zones().Find(name.str(), false);
  std::string text;
  if (!zone || !zone->spec_to_text(text, " ", false)) return vstring();
  return vstring(text);
}

ObjectRef date_text_function(Node& node) {
  const int id = node.kind;
  switch (id) {
    case kDate:
    case kTime:
      return clock_text(id);
    case kNow:
      if (!check_argument_count(node, 0, 0)) return {};
      return ObjectRef{scalar_ring_next(engine_date(kOpNow, {})), 0};
    case kStrNow: {
      // No argument is "too many" as well: the format is required.
      if (node.ChildCount() != 1) {
        SetError(kErrTooManyArguments);
        return {};
      }
      ElementArgs args(node, {kSpecText}, 1);
      return element_texts(args, [](ElementArgs& a) { return engine_date_text(kOpStrNow, {Text(a.Text(0))}); });
    }
    case kDateStr: {
      ElementArgs args(node, {kSpecNumber, kSpecText}, 1);
      return element_texts(args, [](ElementArgs& a) {
        // An unknown date is an empty text here, not the engine's "?".
        if (IsNA(a.Number(0))) return vstring();
        if (a.Count() > 1 && !a.Text(1).str().empty()) {
          return engine_date_text(kOpDateFormat, {Num(a.Number(0)), Text(a.Text(1))});
        }
        return engine_date_text(kOpDateStr, {Num(a.Number(0))});
      });
    }
    case kDateVal: {
      ElementArgs args(node, {kSpecText, kSpecText}, 1);
      return element_numbers(args, [](ElementArgs& a) {
        if (a.Count() > 1 && !a.Text(1).str().empty()) return engine_date(kOpDateScan, {Text(a.Text(0)), Text(a.Text(1))});
        return engine_date(kOpDateVal, {Text(a.Text(0))});
      });
    }
    case kUtc:
    case kLocalT: {
      if (!check_argument_count(node, 1, 2)) return {};
      const bool toUtc = id == kUtc;
      ElementArgs args(node, {kSpecNumber, kSpecText}, 1);
      return element_numbers(args, [toUtc](ElementArgs& a) {
        if (a.Count() > 1) return engine_date(toUtc ? kOpToUtcIn : kOpToLocalIn, {Num(a.Number(0)), Text(a.Text(1))});
        return engine_date(toUtc ? kOpToUtc : kOpToLocal, {Num(a.Number(0))});
      });
    }
    case kTzList:
      if (!check_argument_count(node, 0, 0)) return {};
      return make_string_value(zone_list());
    case kTzSpec: return element_text_function(node, zone_spec);
    case kTz: {
      if (!check_argument_count(node, 3, 3)) return {};
      ElementArgs args(node, {kSpecNumber, kSpecText, kSpecText}, 3);
      return element_numbers(args, [](ElementArgs& a) {
        return engine_date(kOpConvertZone, {Num(a.Number(0)), Text(a.Text(1)), Text(a.Text(2))});
      });
    }
    default:
      SetError(kErrIllegalCall);
      return {};
  }
}

// Observation labels and the observation a date text names, on the current page through the
// engine's page functions: @OTOD(n) of the page, @OTODS(n) of the current sample, @DTOO(text).
ObjectRef page_date_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 1)) return {};
  auto* page = dynamic_cast<workfile*>(evaluator_host().CurrentPage());
  if (!page) {
    SetError(kErrNoWorkfile);
    return {};
  }
  WorkfileExprPage view(*page);
  if (id == kDtoo) {
    ElementArgs args(node, {kSpecText}, 1);
    return element_numbers(args, [&view](ElementArgs& a) {
      const int slot = string_stack_push();
      string_stack_slot(slot) = a.Text(0).str();
      return rpn_page_date_value(kOpDtoo, &view, 0, 0, string_value_of_slot(slot));
    });
  }
  ElementArgs args(node, {kSpecNumber}, 1);
  const int32_t op = id == kOtod ? kOpOtod : kOpOtods;
  return element_texts(args, [&view, op](ElementArgs& a) {
    const double n = a.Number(0);
    if (IsNA(n)) return vstring();
    const double r = rpn_page_date_value(op, &view, 0, 0, n);
    vstring text(string_of_value(r));
    if (string_slot_of_value(r) >= 0) string_stack_pop();
    return text;
  });
}

// The build date ("Mon dd yyyy", as compilers write it) as YYYY-MM-DD.
ObjectRef build_date() {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char month[4] = {};
  int day = 0, year = 0;
  const char* found = nullptr;
  const char* built = program_facts().buildDate ? program_facts().buildDate() : __DATE__;
  if (std::sscanf(built, "%3s %d %d", month, &day, &year) == 3) found = std::strstr(kMonths, month);
  if (!found || (found - kMonths) % 3 != 0) return make_string_value(vstring());
  char text[32] = {};
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, static_cast<int>((found - kMonths) / 3) + 1, day);
  return make_string_value(vstring(text));
}

ObjectRef build_date_function(Node&) { return build_date(); }

}  // namespace

void register_date_functions() {
  register_function_family({kDateDiff, kDateAdd, kDateFloor, kDateCeil, kDateNext}, date_arithmetic);
  register_function_family({kDatePart}, date_part);
  register_function_family({kMakeDate}, make_date);
  register_function_family({kOtod, kOtods, kDtoo}, page_date_function);
  register_function_family({kBuildDate}, build_date_function);
  register_function_family({kDate, kTime, kNow, kStrNow, kDateStr, kDateVal, kUtc, kLocalT, kTz, kTzList, kTzSpec},
                           date_text_function);
}
