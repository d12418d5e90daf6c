// The element-wise text and word-list functions (@LEFT, @MID, @WORD, @WKEEP, @WSORT, @TRIM, @STR,
// @VAL, @LEN ...), the object-name tests and the svector word lists (@WSPLIT, @WJOIN).
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/base/number_text.h"
#include "core/objects/vstring_tb.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args.h"
#include "lang/command/function_args_texts.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// Evaluates the text functions of the matrix language from a table that gives each function id its
// argument kinds, its least argument count and its result type. text_function finds the row for
// the node's kind, builds ElementArgs from it and hands a callback to element_numbers or
// element_texts, which leads to number_value or text_value. Splitting and joining deal with a
// whole svector, so they have a handler of their own. The registration at the end must run before
// the dispatch can reach either handler.
constexpr int kTextEnd = 0x7fffffff;

enum Id : int {
  kStr = 1340, kChr = 1341, kAsc = 1342, kLeft = 1372, kLen = 1373, kMid = 1374, kRight = 1375, kWLeft = 1376,
  kWMid = 1377, kWRight = 1378, kWord = 1379, kWordQ = 1380, kVal = 1385, kWCount = 1386, kStripParens = 1387,
  kStripQuotes = 1388, kAddQuotes = 1389, kWKeep = 1390, kWDrop = 1391, kWReplace = 1392, kWIntersect = 1393,
  kWUnion = 1394, kWUnique = 1395, kWNotIn = 1396, kWSort = 1397, kWDelim = 1398, kWInterleave = 1399, kIsObject = 1706,
  kLTrim = 1709, kRTrim = 1710, kTrim = 1711, kFileExist = 1732, kFolderExist = 1733, kWCross = 1755,
  kWSplit = 1756, kWJoin = 1757, kWFind = 1761, kWFindNC = 1762, kIsValidName = 1765, kMakeValidName = 1766,
  kStripCommas = 1767, kWInsert = 1833, kWRFind = 1834, kWRFindNC = 1835,
};

constexpr int kT = kSpecText;
constexpr int kN = kSpecNumber;

struct TextFunction {
  int id;
  std::vector<int> spec;
  // Arguments past this number are optional, so the evaluators test a.Count() before they read
  // one: @WINTERLEAVE lists four kinds but needs only two.
  int minimum;
  bool numberResult;
};

const TextFunction kTextFunctions[] = {
    {kStr, {kN, kT}, 1, false},        {kChr, {kN}, 1, false},           {kAsc, {kT}, 1, true},
    {kLeft, {kT, kN}, 2, false},       {kLen, {kT}, 1, true},            {kMid, {kT, kN, kN}, 2, false},
    {kRight, {kT, kN}, 2, false},      {kWLeft, {kT, kN}, 2, false},     {kWMid, {kT, kN, kN}, 2, false},
    {kWRight, {kT, kN}, 2, false},     {kWord, {kT, kN}, 2, false},      {kWordQ, {kT, kN}, 2, false},
    {kVal, {kT, kT}, 1, true},         {kWCount, {kT}, 1, true},         {kStripParens, {kT}, 1, false},
    {kStripQuotes, {kT}, 1, false},    {kAddQuotes, {kT}, 1, false},     {kWKeep, {kT, kT}, 2, false},
    {kWDrop, {kT, kT}, 2, false},      {kWReplace, {kT, kT, kT, kT}, 3, false}, {kWIntersect, {kT, kT}, 2, false},
    {kWUnion, {kT, kT}, 2, false},     {kWUnique, {kT}, 1, false},       {kWNotIn, {kT, kT}, 2, false},
    {kWSort, {kT, kT}, 1, false},
    {kWDelim, {kT, kT, kT}, 3, false}, {kWInterleave, {kT, kT, kN, kN}, 2, false}, {kIsObject, {kT}, 1, true},
    {kLTrim, {kT}, 1, false},          {kRTrim, {kT}, 1, false},         {kTrim, {kT}, 1, false},
    {kFileExist, {kT}, 1, true},       {kFolderExist, {kT}, 1, true},    {kWCross, {kT, kT, kT}, 2, false},
    {kWFind, {kT, kT}, 2, true},       {kWFindNC, {kT, kT}, 2, true},    {kIsValidName, {kT}, 1, true},
    {kMakeValidName, {kT}, 1, false},  {kStripCommas, {kT}, 1, false},   {kWInsert, {kT, kT, kN}, 3, false},
    {kWRFind, {kT, kT}, 2, true},      {kWRFindNC, {kT, kT}, 2, true},
};

// Null means the id has no row, which text_function turns into an empty reference. The pointer
// goes into the static table, so it stays valid.
const TextFunction* find_text_function(int id) {
  for (const TextFunction& f : kTextFunctions)
    if (f.id == id) return &f;
  return nullptr;
}

// A count argument that may be left out: the end of the text.
int count_or_end(const ElementArgs& a, int i) { return a.Count() > i ? a.IntAt(i) : kTextEnd; }

// The operand is a const reference, so cases that change the string, such as the trims, work on a
// copy made with vstring(s).
vstring text_value(int id, const ElementArgs& a) {
  const vstring& s = a.Text(0);
  switch (id) {
    case kStr: {
      if (a.Count() > 1) return vstring(number_to_text(a.Number(0), a.Text(1).optr()));
      return vstring(number_to_text(a.Number(0), nullptr));
    }
    case kChr: {
      const int code = a.IntAt(0);
      // Only codes 1 to 255 give a one-byte text, so 65 gives "A", while 0 and 256 give a default
      // vstring without an error.
      return code > 0 && code <= 255 ? vstring(std::string(1, static_cast<char>(code))) : vstring();
    }
    case kLeft: return vstring(vstring(s).trunc(a.IntAt(1)));
    // A length left out is passed on as -1 here, whereas the word version below passes kTextEnd.
    case kMid: return vstring(s.mid(a.IntAt(1), a.Count() > 2 ? a.IntAt(2) : -1));
    case kRight: return vstring(s.right(a.IntAt(1)));
    case kWLeft: return vstring(s.WLeft(a.IntAt(1)));
    case kWMid: return vstring(s.WMid(a.IntAt(1), count_or_end(a, 2)));
    case kWRight: return vstring(s.WRight(a.IntAt(1)));
    case kWord: return vstring(s.Word(a.IntAt(1)));
    case kWordQ: return vstring(s.WordQ(a.IntAt(1)));
    case kStripParens: return vstring(vstring(s).StripParens());
    case kStripQuotes: return vstring(vstring(s).StripQuotesEx());
    case kAddQuotes: return vstring(vstring(s).AddQuotesEx());
    case kWKeep: return vstring(s.WKeep(a.Text(1).optr()));
    case kWDrop: return vstring(s.WDrop(a.Text(1).optr()));
    // The mere presence of a fourth argument switches the last flag on; its text is not read.
    case kWReplace: return vstring(s.WReplace(a.Text(1).optr(), a.Text(2).optr(), a.Count() > 3));
    case kWIntersect: return vstring(s.WIntersect(a.Text(1).optr()));
    case kWUnion: return vstring(s.WUnion(a.Text(1).optr()));
    case kWUnique: return vstring(s.WUnique());
    case kWNotIn: return vstring(s.WNotIn(a.Text(1).optr()));
    case kWSort: return vstring_tb(s.optr()).SortTerms(a.Count() > 1 ? a.Text(1) : vstring());
    case kWDelim: return vstring(s.WDelim(a.Text(1).optr(), a.Text(2).optr()));
    case kWInterleave:
      return vstring(s.WInterleave(a.Text(1).optr(), a.Count() > 2 ? a.IntAt(2) : 1, a.Count() > 3 ? a.IntAt(3) : 1));
    case kWCross: return vstring(s.WCross(a.Text(1).optr(), a.Count() > 2 ? a.Text(2).optr() : nullptr));
    case kLTrim: return vstring(vstring(s).ltrim());
    case kRTrim: return vstring(vstring(s).rtrim());
    case kTrim: return vstring(vstring(s).itrim());
    case kStripCommas: {
      // Outer blanks go first so that a comma behind them becomes the first or last character. One
      // comma is taken from each end and inner ones stay: " ,1,200, " becomes "1,200", and ",,a"
      // becomes ",a".
      std::string t = vstring(s).itrim().str();
      if (!t.empty() && t.front() == ',') t.erase(0, 1);
      // The text is tested for empty again because a lone "," has already been used up by the line
      // above, and back() needs a character.
      if (!t.empty() && t.back() == ',') t.pop_back();
      return vstring(vstring(t).itrim());  // the blank after a removed comma goes too
    }
    case kMakeValidName: return vstring_tb(s.optr()).MakeValidName(false, true, 300);
    case kWInsert: {
      const int k = a.IntAt(2);
      vstring inserted = a.Text(1);
      // The new words go after word k: "a b c" with "x" and k = 1 joins "a", "x" and "b c" into "a
      // x b c". The inserted text is trimmed so that its own outer blanks do not add to the two
      // separators.
      std::string out = vstring(s.WLeft(k)).str() + " " + inserted.itrim().str() + " " + vstring(s.WMid(k + 1, kTextEnd)).str();
      return vstring(out);
    }
    default: return vstring();
  }
}

double number_value(int id, const ElementArgs& a) {
  const vstring& s = a.Text(0);
  switch (id) {
    // The first byte is read as signed on every platform, so "A" gives 65 and byte 200 gives -56;
    // an empty text gives 0.
    case kAsc: return s.len() ? static_cast<double>(static_cast<signed char>(s.at(0))) : 0.0;
    case kLen: return s.len();
    case kWCount: return s.WCount();
    // A text that is not a number gives NA and sets no error here.
    case kVal: return s.isNumber() ? s.dval() : dNA;
    // The four searches differ only in two flags: the second argument is true for the NC ids, the
    // last one for the kWRFind ids.
    case kWFind: return s.WFind(a.Text(1).optr(), false, 0, false);
    case kWFindNC: return s.WFind(a.Text(1).optr(), true, 0, false);
    case kWRFind: return s.WFind(a.Text(1).optr(), false, 0, true);
    case kWRFindNC: return s.WFind(a.Text(1).optr(), true, 0, true);
    case kIsValidName: {
      vstring name = s;
      name.upr();
      // A zero from the check means the name is acceptable, hence the inverted result. The 300
      // matches the one @MAKEVALIDNAME passes.
      return check_object_name(name.optr(), false, 300) == 0 ? 1 : 0;
    }
    case kIsObject: {
      vstring name = s;
      // Outer blanks are ignored in this lookup, whereas the name check above leaves them in the
      // text it tests.
      name.itrim();
      name.upr();
      ObjectHolder* page = evaluator_host().CurrentPage();
      return page && page->FindObject(name) ? 1 : 0;
    }
    case kFileExist:
    case kFolderExist: {
      // With an error_code the file test reports a failed lookup as false instead of throwing, so
      // the result is 0. A folder is not a regular file and gives 0 for kFileExist.
      std::error_code error;
      const std::filesystem::path path(s.str());
      return id == kFileExist ? std::filesystem::is_regular_file(path, error) : std::filesystem::is_directory(path, error);
    }
    default: return dNA;
  }
}

ObjectRef text_function(Node& node) {
  const int id = node.kind;
  const TextFunction* f = find_text_function(id);
  if (!f) return {};
  // Tested once before the arguments are built, so that a call without a page is an error for the
  // whole call and not a 0 for each element.
  if (id == kIsObject && !evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  ElementArgs args(node, f->spec, f->minimum);
  if (f->numberResult) return element_numbers(args, [id](ElementArgs& a) { return number_value(id, a); });
  return element_texts(args, [id](ElementArgs& a) { return text_value(id, a); });
}

ObjectRef split_join_function(Node& node) {
  const int id = node.kind;
  // The split takes exactly one argument; the join takes one or two.
  if (!check_argument_count(node, 1, id == kWSplit ? 1 : 2)) return {};
  try {
    ArgList args(node);
    if (id == kWSplit) {
      // The words, quoted ones with their blanks and without their quotes.
      const vstring text = args.TextArg(0);
      const int count = text.WCount();
      auto* words = new vecAlpha(count, 1);
      // Word counts from 1 while the svector's elements count from 0.
      for (int i = 0; i < count; ++i) words->Set(i, vstring(text.Word(i + 1)), true);
      return ObjectRef{words, 1};
    }
    const ObjectRef& v = args.Get(0);
    const auto* sv = dynamic_cast<const vecAlpha*>(v.obj);
    if (!sv) {
      function_operand_error(v.obj ? object_ref_type(v) : 227, kObjSVector);
      return {};
    }
    vstring delimiter = args.Has(1) ? args.TextArg(1) : vstring();
    // A null delimiter is replaced by one blank, which gives a word list that the split can take
    // apart again.
    if (delimiter.isNull()) delimiter = vstring(" ");
    std::string out;
    for (int i = 0; i < sv->Count(); ++i) {
      if (i) out += delimiter.str();
      vstring item = sv->Get(i);
      // Only white space brings on the quotes, whatever the delimiter is: the items New York and
      // Rome become "New York" Rome, but a,b joined with a comma stays unquoted.
      out += item.hasWhiteSpace() ? "\"" + item.str() + "\"" : item.str();
    }
    return make_string_value(vstring(out));
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

// The ids come straight from the table, so a new row needs no second entry here. It does need a
// case in text_value or number_value, or it falls to their defaults, a default vstring or NA.
void register_string_functions() {
  std::vector<int> ids;
  for (const TextFunction& f : kTextFunctions) ids.push_back(f.id);
  for (int id : ids) register_function_family({id}, text_function);
  register_function_family({kWSplit, kWJoin}, split_join_function);
}
