// Element-wise text search and tests (@INSTR, @RINSTR, @INSERT, @INLIST, @BETWEEN, @ENV) and
// the positions of the largest or smallest elements (@IMAXES, @IMINS).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args.h"
#include "lang/command/function_args_texts.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

// Answers text searches, list and range tests and environment lookups element by element, and
// finds the positions of extreme elements in a whole object. search_function chooses the argument
// kinds for the id, builds ElementArgs and supplies the callback that works on one element. The
// list and range tests first look at the type of their first argument, so that the same function
// compares either numbers or texts. extreme_positions_function instead gathers all candidates with
// their positions, sorts indices into them and returns a new Vector of one-based positions.
enum Id : int {
  kInstr = 1712, kInsert = 1713, kInList = 1744, kBetween = 1745, kEnv = 1775, kRinstr = 1785,
  kIMaxes = 1830, kIMins = 1831,
};

// Evaluates the argument just to learn its type, which must be read before the reference is
// released. A failed evaluation can also come back as false, so callers check ErrorCode() before
// they trust the answer.
bool numeric_first_argument(Node& node) {
  ObjectRef first = eval_arg(node, 0, false);
  const int kind = object_ref_type(first);
  object_ref_release(first);
  return kind == kObjScalar || kind == kObjVector || kind == kObjSeries;
}

// The words of a list: split at characters below "!", a double-quoted word keeps its blanks.
std::vector<std::string> list_words(const std::string& text) {
  // The text a "b c" d gives the three words a, b c and d. A quote counts only at the start of a
  // word; inside one it is an ordinary character.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) < '!') ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      // A quote that is never closed takes the rest of the text as its word, and i then moves to
      // the end so that the loop stops.
      const size_t close = text.find('"', i + 1);
      word = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
    } else {
      while (i < text.size() && static_cast<unsigned char>(text[i]) >= '!') word += text[i++];
    }
    // An empty pair of quotes adds an empty word, which an empty text can match.
    words.push_back(word);
  }
  return words;
}

double in_list(const ElementArgs& a, bool numeric) {
  // The list is split afresh for each element, as the list argument may itself vary by element.
  const std::vector<std::string> words = list_words(a.Text(1).str());
  for (const std::string& w : words) {
    if (numeric) {
      const vstring number(w);
      // Numbers are compared by value and not by spelling. Words that are not numbers are passed
      // over, and an NA matches nothing.
      if (!IsNA(a.Number(0)) && number.isNumber() && number.dval() == a.Number(0)) return 1;
    } else if (w == a.Text(0).str()) {
      return 1;
    }
  }
  return 0;
}

ObjectRef search_function(Node& node) {
  const int id = node.kind;
  switch (id) {
    case kInstr:
    case kRinstr: {
      ElementArgs args(node, {kSpecText, kSpecText, kSpecNumber, kSpecNumber}, 2);
      return element_numbers(args, [id](ElementArgs& a) {
        // Left-out arguments default to 1 for @INSTR and to 0 for @RINSTR, for the start and the
        // occurrence alike.
        const int start = a.Count() > 2 ? a.IntAt(2) : (id == kInstr ? 1 : 0);
        const int occurrence = a.Count() > 3 ? a.IntAt(3) : (id == kInstr ? 1 : 0);
        // This test comes before the range test because the NA marker is itself an int and could
        // otherwise be judged as an occurrence number.
        if (start == kElementIntNA || occurrence == kElementIntNA) return dNA;
        // The lowest occurrence allowed is 1 for @INSTR and 0 for @RINSTR; anything below sets an
        // error.
        if (occurrence < (id == kInstr ? 1 : 0)) {
          SetError(kErrInvalidArgument);
          return dNA;
        }
        const vstring& text = a.Text(0);
        return static_cast<double>(id == kInstr ? text.instr(a.Text(1).optr(), start, occurrence)
                                                : text.rinstr(a.Text(1).optr(), start, occurrence));
      });
    }
    case kInsert: {
      ElementArgs args(node, {kSpecText, kSpecText, kSpecNumber}, 3);
      return element_texts(args, [](ElementArgs& a) {
        vstring text = a.Text(0);
        const int position = a.IntAt(2);
        // An NA position gives a default vstring and sets no error.
        if (position == kElementIntNA) return vstring();
        text.insert(a.Text(1).optr(), position);
        return text;
      });
    }
    case kInList: {
      const bool numeric = numeric_first_argument(node);
      // Without this stop a failed first argument would be taken for a text and evaluation would
      // go on under the error.
      if (ErrorCode()) return {};
      ElementArgs args(node, {numeric ? kSpecNumber : kSpecText, kSpecText}, 2);
      return element_numbers(args, [numeric](ElementArgs& a) { return in_list(a, numeric); });
    }
    case kBetween: {
      const bool numeric = numeric_first_argument(node);
      if (ErrorCode()) return {};
      // All three arguments share the kind of the first, so bounds are read as numbers only when
      // the tested value is one.
      const int spec = numeric ? kSpecNumber : kSpecText;
      ElementArgs args(node, {spec, spec, spec}, 3);
      return element_numbers(args, [numeric](ElementArgs& a) {
        if (numeric) {
          const double x = a.Number(0), lo = a.Number(1), hi = a.Number(2);
          // Reversed bounds are an error and do not count as an empty range. Both ends belong to
          // the range: with bounds 1 and 5 the value 5 gives 1 and 7 gives 0.
          if (lo > hi) {
            SetErrorText(kErrInvalidValue, "", "comparisons (low > high)");
            return dNA;
          }
          // An NA in any of the three gives 0, not NA.
          return IsNA(x) || IsNA(lo) || IsNA(hi) ? 0.0 : (lo <= x && x <= hi ? 1.0 : 0.0);
        }
        const vstring &x = a.Text(0), &lo = a.Text(1), &hi = a.Text(2);
        if (hi.compare(lo) < 0) {
          SetErrorText(kErrInvalidValue, "", "comparisons (low > high)");
          return dNA;
        }
        return lo.compare(x) <= 0 && x.compare(hi) <= 0 ? 1.0 : 0.0;
      });
    }
    // Of the ids registered for this handler only kEnv has no case of its own and arrives here.
    default: {
      if (node.ChildCount() != 1) {
        SetError(kErrTooManyArguments);
        return {};
      }
      ElementArgs args(node, {kSpecText}, 1);
      return element_texts(args, [](ElementArgs& a) {
        const char* value = std::getenv(a.Text(0).str().c_str());
        // getenv returns null for a variable that is not set, which becomes a default vstring.
        return value ? vstring(value) : vstring();
      });
    }
  }
}

// Positions of the n largest (or smallest) values, ties at the boundary included, by value.
ObjectRef extreme_positions_function(Node& node) {
  const bool largest = node.kind == kIMaxes;
  if (!check_argument_count(node, 2, 2)) return {};
  try {
    ArgList args(node);
    // A fractional count is cut down before it is checked: 2.7 asks for 2, and 0.5 becomes 0 and
    // is refused below.
    const double count = std::floor(args.NumberArg(1));
    const ObjectRef& x = args.Get(0);
    const int kind = object_ref_type(x);
    // Maps a candidate's index to its place in the source object. The two differ for a series
    // whose sample leaves out observations, so results must go through this table.
    std::vector<int> positions;
    bool rowResult = false;
    std::vector<vstring> texts;
    std::vector<double> values;
    const bool textual = dynamic_cast<const vecAlpha*>(x.obj) || dynamic_cast<const seriesAlpha*>(x.obj);
    if (const auto* sv = dynamic_cast<const vecAlpha*>(x.obj)) {
      for (int i = 0; i < sv->Count(); ++i) {
        texts.push_back(sv->Get(i));
        positions.push_back(i);
      }
    } else if (const auto* alpha = dynamic_cast<const seriesAlpha*>(x.obj)) {
      texts = alpha_sample_texts(*alpha, 0, &positions);
    } else if (kind == kObjVector || kind == kObjRowVector) {
      const BaseMatrix& m = *as_matrix(x.obj);
      rowResult = kind == kObjRowVector || m.IsRowOriented();
      values.assign(m.begin(), m.end());
      positions.resize(values.size());
      std::iota(positions.begin(), positions.end(), 0);
    } else if (const auto* s = dynamic_cast<const series*>(x.obj)) {
      values = series_sample_values(*s, 0, &positions);
    } else {
      function_operand_error(x.obj ? kind : 227, kObjSeries, x.obj ? x.obj->GetName() : vstring());
      return {};
    }
    const int candidates = static_cast<int>(textual ? texts.size() : values.size());
    // NA values still count as candidates here, so a count above the number of valid values but
    // within the total is accepted.
    if (IsNA(count) || count < 1 || count > candidates) {
      SetError(kErrBadIndex);
      return {};
    }
    const int n = static_cast<int>(count);
    std::vector<int> order(static_cast<size_t>(candidates));
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> kept;
    if (textual) {
      // The sort is stable, so equal texts keep their source order.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = texts[static_cast<size_t>(a)].compare(texts[static_cast<size_t>(b)]);
        return largest ? c > 0 : c < 0;
      });
      // Texts are cut at exactly n, so of several equal texts at the cut the earlier ones stay.
      kept.assign(order.begin(), order.begin() + n);
    } else {
      std::vector<int> valid;
      for (int i : order)
        if (!IsNA(values[static_cast<size_t>(i)])) valid.push_back(i);
      auto before = [&](int a, int b) {
        return largest ? values[static_cast<size_t>(a)] > values[static_cast<size_t>(b)]
                       : values[static_cast<size_t>(a)] < values[static_cast<size_t>(b)];
      };
      std::stable_sort(valid.begin(), valid.end(), before);
      // This must come before the boundary is looked up: with no valid value the index would be -1
      // turned into a huge size_t.
      if (valid.empty()) {
        SetError(kErrBadIndex);
        return {};
      }
      // NA candidates are never kept: a count beyond the numbers keeps them all.
      const size_t last = static_cast<size_t>(std::min(n, static_cast<int>(valid.size())) - 1);
      // Taking every value up to the boundary can return more than n positions. For the 2 largest
      // of 5, 9, 7, 7 the sorted order is 9, 7, 7, 5, the boundary is 7, and positions 2, 3 and 4
      // are returned.
      const double boundary = values[static_cast<size_t>(valid[last])];
      for (int i : valid)
        if (largest ? values[static_cast<size_t>(i)] >= boundary : values[static_cast<size_t>(i)] <= boundary)
          kept.push_back(i);
    }
    auto* out = new Vector(static_cast<int>(kept.size()), !rowResult, false);
    for (size_t k = 0; k < kept.size(); ++k) (*out)[static_cast<int>(k)] = positions[static_cast<size_t>(kept[k])] + 1;
    return ObjectRef{out, 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_text_search_functions() {
  // An id added to this list without a case in search_function would run as an environment lookup.
  register_function_family({kInstr, kRinstr, kInsert, kInList, kBetween, kEnv}, search_function);
  register_function_family({kIMaxes, kIMins}, extreme_positions_function);
}
