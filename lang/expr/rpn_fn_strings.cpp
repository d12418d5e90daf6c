/*
 * Evaluates string operators and functions over arguments that are plain numbers or references to
 * slots of the string stack. rpn_string_value takes up to three texts from its arguments, frees
 * their slots, then picks a helper or a vstring method by opcode. Numeric results are returned
 * directly, while texts go through StringResult, which pushes one slot. Texts have to be taken
 * before the release, because the result may be written into a slot that was just freed.
 */
#include "lang/expr/rpn_fn_strings.h"

#include <cstring>
#include <string>

#include "core/matrix/number_format.h"
#include "core/base/number_text.h"
#include "core/objects/vstring_tb.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

// Counts of characters and words: not NA, 1 to 2147483647, cut to an integer.
bool ValidCount(double v, int& n) {
  // The range is tested before the cast, since converting an out-of-range double to int is
  // undefined. 2.9 gives 2, 0.5 is refused, and n is left untouched on refusal.
  if (IsNA(v) || v < 1 || v > 2147483647.0) return false;
  n = static_cast<int>(v);
  return true;
}

// A start position without the validity test.
int Position(double v) { return IsNA(v) || v < -2147483647.0 || v > 2147483647.0 ? 0 : static_cast<int>(v); }

vstring Text(double v) { return vstring(string_of_value(v)); }

// Releases the slots of the string arguments among args[0..n-1].
void Release(const double* args, int n) {
  // The pops are counted, not addressed: one for each argument that is a string, whatever slot it
  // names. This is right only while the arguments' slots are the topmost ones of the stack.
  for (int i = 0; i < n; ++i) {
    if (string_slot_of_value(args[i]) >= 0) string_stack_pop();
  }
}

// A string result: after the arguments' release the next slot is that of the first string
// argument, or a fresh one when there was none.
double StringResult(const vstring& text) {
  const int slot = string_stack_push();
  string_stack_slot(slot) = text.str();
  return string_value_of_slot(slot);
}

// The user's locale collation of two texts: less, equal or greater.
int Collate(const vstring& a, const vstring& b) { return std::strcoll(a.str().c_str(), b.str().c_str()); }

// Equality compares the stored characters, but ordering goes through the locale's collation, so
// two different texts that collate as equal satisfy >= and <= without satisfying =.
double Compare(int32_t op, const vstring& s, const vstring& t) {
  // An empty operand counts as missing and makes the result NA. Only 25225 and 25227 compare empty
  // texts like any others.
  if (op != 25225 && op != 25227 && (s.len() == 0 || t.len() == 0)) return dNA;
  bool r = false;
  switch (op) {
    case 25211: case 25225: r = s.str() == t.str(); break;
    case 25221: case 25227: r = s.str() != t.str(); break;
    case 25213: r = Collate(s, t) > 0; break;
    case 25215: r = Collate(s, t) < 0; break;
    case 25217: r = Collate(s, t) >= 0; break;
    default: r = Collate(s, t) <= 0; break;
  }
  return r ? 1.0 : 0.0;
}

// The scan has to report success both in its status and in the failed flag; otherwise the text
// reads as NA.
double ReadNumber(const vstring& s, char conversion) {
  NumFormatSpec spec;
  spec.conv = conversion;
  spec.precision = 999;
  double value = dNA;
  int failed = 0;
  const int status = num_scan(spec, s.str().c_str(), s.len(), nullptr, &value, &failed);
  return status == 0 && !failed ? value : dNA;
}

// The match is exact, including case, and words are numbered from 1. An empty list has no words
// and so contains nothing.
bool InList(const vstring& item, const vstring& list) {
  const int n = list.WCount();
  for (int i = 1; i <= n; ++i) {
    if (list.Word(i).str() == item.str()) return true;
  }
  return false;
}

// chars is a set of single characters, not a substring: dropping "an" from "banana" leaves "b".
vstring DropChars(const vstring& s, const vstring& chars) {
  std::string out;
  for (char c : s.str()) {
    if (chars.str().find(c) == std::string::npos) out += c;
  }
  return vstring(out);
}

// s is a by-value copy because replace_mult edits it in place. An empty from text has nothing to
// match and returns s unchanged.
vstring ReplaceAll(vstring s, const vstring& from, const vstring& to, int count) {
  if (from.len() > 0) s.replace_mult(from.str().c_str(), to.str().c_str(), count, 0);
  return s;
}

// The string result of a one-string-argument transformation.
vstring Transform(int32_t op, vstring s) {
  switch (op) {
    case 25139: return s.ltrim();
    case 25140: return s.rtrim();
    case 25141: return s.trim();
    case 25142: return s.upr();
    case 25143: return s.lwr();
    case 25144: return s.AddQuotesEx();
    case 25145: return s.StripQuotesEx();
    case 25146: return s.StripParens();
    case 25148: return s.WUnique();
    case 25149: return vstring_tb(s).SortTerms(vstring());
    default: return vstring_tb(s).MakeValidName(true, true, 300);
  }
}

// Word and character parts: (s, n) and (s, n, m).
vstring Part(int32_t op, const vstring& s, const double* a) {
  int n = 0;
  int m = 0;
  // A refused count gives an empty text, not NA, because these functions have to return a string.
  if (!ValidCount(a[1], n)) return vstring();
  // Only these two opcodes have a third argument, so a[2] may not be read for the others.
  if ((op == 25408 || op == 25409) && !ValidCount(a[2], m)) return vstring();
  switch (op) {
    case 25271: return s.left(n);
    case 25272: return s.right(n);
    // The large length stands for the rest of the text from n on.
    case 25273: return s.mid(n, 2147483647);
    case 25408: return s.mid(n, m);
    case 25274: return s.WLeft(n);
    case 25275: return s.WRight(n);
    case 25276: return s.WMid(n, 999999);
    case 25409: return s.WMid(n, m);
    case 25277: return s.Word(n);
    default: return s.WordQ(n);
  }
}

}  // namespace

// This list has to stay in step with the switch in rpn_string_value: an opcode accepted here
// without a case there evaluates to NA.
bool rpn_is_string_opcode(int32_t op) {
  switch (op) {
    case 25092: case 25133: case 25134: case 25135: case 25136: case 25137: case 25138: case 25139:
    case 25140: case 25141: case 25142: case 25143: case 25144: case 25145: case 25146: case 25147:
    case 25148: case 25149: case 25189:
    case 25199: case 25211: case 25213: case 25215: case 25217: case 25219: case 25221: case 25225:
    case 25227:
    case 25271: case 25272: case 25273: case 25274: case 25275: case 25276: case 25277: case 25278:
    case 25279: case 25280: case 25281: case 25282: case 25283: case 25284: case 25285: case 25286:
    case 25287: case 25288: case 25289: case 25297: case 25336: case 25340:
    case 25399: case 25408: case 25409: case 25410: case 25411: case 25412: case 25421: case 25439:
    case 25451: case 25452:
      return true;
    default:
      return false;
  }
}

double rpn_string_value(int32_t op, const double* a) {
  const int n = rpn_argument_count(op);
  const vstring s = Text(a[0]);
  const vstring t = n > 1 ? Text(a[1]) : vstring();
  const vstring u = n > 2 ? Text(a[2]) : vstring();
  // The release comes before the switch so that every early return below leaves the stack
  // balanced. Numeric arguments can still be read from a afterwards, as they hold no slot.
  Release(a, n);
  switch (op) {
    // Numbers from strings.
    case 25092: return s.len() == 0 ? 1.0 : 0.0;
    // The character is taken as signed, so byte 0xE9 gives -23, not 233. An empty text gives 0.
    case 25133: return s.len() == 0 ? 0.0 : static_cast<double>(static_cast<signed char>(s.str()[0]));
    case 25135: case 25136: return static_cast<double>(s.len());
    case 25137: return ReadNumber(s, 'c');
    case 25289: {
      NumFormatSpec spec;
      // A format that cannot be parsed is passed on as the null conversion character.
      const char conversion = numfmt_parse_type(t.str().c_str(), &spec, 0) ? spec.conv : '\0';
      return ReadNumber(s, conversion);
    }
    case 25147: return static_cast<double>(s.WCount());
    case 25279: return static_cast<double>(s.WFind(t.str().c_str(), false));
    case 25280: return static_cast<double>(s.WFind(t.str().c_str(), true));
    case 25287: return static_cast<double>(s.instr(t.str().c_str(), 1, 1));
    case 25410: return static_cast<double>(s.instr(t.str().c_str(), Position(a[2]), 1));
    // Backwards from the end, or from position n: the last match that begins at or before it.
    case 25288: return static_cast<double>(s.rinstr(t.str().c_str(), 0, 0));
    case 25411: return static_cast<double>(s.rinstr(t.str().c_str(), Position(a[2]), 0));
    case 25336: return InList(s, t) ? 1.0 : 0.0;
    case 25211: case 25213: case 25215: case 25217: case 25219: case 25221: case 25225: case 25227:
      return Compare(op, s, t);
    // Strings from numbers.
    case 25134: {
      const double c = a[0];
      // The range spans both signed and unsigned character codes, so -23 and 233 give the same
      // byte. Codes outside it give an empty text.
      if (IsNA(c) || c < -128 || c > 255) return StringResult(vstring());
      return StringResult(vstring(std::string(1, static_cast<char>(static_cast<int>(c)))));
    }
    case 25138: return StringResult(IsNA(a[0]) ? vstring() : vstring(number_to_text(a[0], "g.10")));
    case 25286: return StringResult(IsNA(a[0]) ? vstring() : vstring(number_to_text(a[0], t.str().c_str())));
    // Strings from strings.
    case 25199: return StringResult(s + t);
    case 25139: case 25140: case 25141: case 25142: case 25143: case 25144: case 25145: case 25146:
    case 25148: case 25149: case 25189:
      return StringResult(Transform(op, s));
    case 25271: case 25272: case 25273: case 25274: case 25275: case 25276: case 25277: case 25278:
    case 25408: case 25409:
      return StringResult(Part(op, s, a));
    case 25281: return StringResult(s.WKeep(t.str().c_str()));
    case 25282: return StringResult(s.WDrop(t.str().c_str()));
    case 25283: return StringResult(s.WUnion(t.str().c_str()));
    case 25284: return StringResult(s.WIntersect(t.str().c_str()));
    case 25285: return StringResult(s.WNotIn(t.str().c_str()));
    case 25297: return StringResult(vstring_tb(s).SortTerms(t));
    case 25340: return StringResult(DropChars(s, t));
    case 25399: {
      // The condition is a number: NA gives the empty string.
      if (IsNA(a[0])) return StringResult(vstring());
      // Both branch texts were already evaluated and their slots released, so choosing one needs
      // no further stack work.
      return StringResult(a[0] != 0.0 ? t : u);
    }
    case 25412: {
      int at = 0;
      // The position has to be at least 1; a missing or smaller one gives an empty text rather
      // than the unchanged s.
      if (!ValidCount(a[2], at)) return StringResult(vstring());
      vstring r = s;
      return StringResult(r.insert(t.str().c_str(), at));
    }
    case 25421: return StringResult(ReplaceAll(s, t, u, 999999));
    case 25451: {
      int count = 0;
      // The count is the fourth argument and is read straight from a, since only the first three
      // are taken as texts. An invalid count gives an empty text, not s without replacements.
      if (!ValidCount(a[3], count)) return StringResult(vstring());
      return StringResult(ReplaceAll(s, t, u, count));
    }
    case 25439: return StringResult(s.WReplace(t.str().c_str(), u.str().c_str(), true));
    case 25452: return StringResult(s.WReplace(t.str().c_str(), u.str().c_str(), false));
    default: return dNA;
  }
}
