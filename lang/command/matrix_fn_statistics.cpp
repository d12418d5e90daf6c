// Functions that reduce an object to a number or a short list: whole-object statistics, column
// statistics of matrices, the scalar matrix functions, the n extreme values and distinct values.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/matrix/matrix_statistics.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_fallbacks.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

enum Id : int {
  kSum = 1666, kSumSq = 1667, kMean = 1616, kMean1 = 1617, kGMean = 1586, kHMean = 1588, kVar = 1676,
  kVarS = 1677, kStdev = 1661, kStdevP = 1662, kSkew = 1658, kKurt = 1610, kMedian = 1618, kProd = 1637,
  kMin = 1619, kMax = 1614, kIMin = 1605, kIMax = 1604, kFirst = 1580, kLast = 1611, kIFirst = 1600,
  kILast = 1601, kObs = 1628, kNAs = 1627, kColumns = 1626, kRows = 1629, kValCount = 1630, kQuantile = 1638,
  kCond = 1527, kDet = 1547, kNorm = 1625, kRank = 1642, kIsSingular = 1657, kTrace = 1672,
  kMaxes = 1615, kMins = 1620, kUniqueVals = 1774, kCQuantile = 1532, kCValCount = 1543,
};

// Returns 0 for ids without a moment flag, so the caller must deal with those first. The pairing
// is uneven: kVar maps to the P flag, while kStdev maps to the S flag.
int moment_flag(int id) {
  switch (id) {
    case kSum: return kMomSum;
    case kSumSq: return kMomSumSq;
    case kMean: return kMomMean;
    case kMean1: return kMomMean1;
    case kGMean: return kMomGeoMean;
    case kHMean: return kMomHarmMean;
    case kVar: return kMomVarP;
    case kVarS: return kMomVarS;
    case kStdev: return kMomStdS;
    case kStdevP: return kMomStdP;
    case kSkew: return kMomSkew;
    case kKurt: return kMomKurt;
    case kMedian: return kMomMedian;
    case kProd: return kMomProd;
    case kMin: return kMomMin;
    case kMax: return kMomMax;
    case kObs: return kMomObs;
    case kNAs: return kMomNAs;
    default: return 0;
  }
}

// Codes for position_statistic. 0 means that the id is not of this group, and the caller then
// falls back to moment_flag.
int position_code(int id) {
  switch (id) {
    case kIMin: return 6;
    case kIMax: return 7;
    case kFirst: return 8;
    case kLast: return 9;
    case kIFirst: return 10;
    case kILast: return 11;
    default: return 0;
  }
}

bool is_text_kind(int kind) { return kind == kObjString || kind == kObjStringObj; }
bool is_matrix_kind(int kind) {
  return kind == kObjSym || kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector;
}

// A pending error wins over the number, so callers can pass in the result of a calculation that
// may have failed without testing it first.
ObjectRef number_result(double x) { return ErrorCode() ? ObjectRef{} : ObjectRef{scalar_ring_next(x), 0}; }

// The first argument, with x(k) of a series read as the series and the observation offset k.
struct FirstArgument {
  ObjectRef value;
  // Stays 0 unless the argument was written as a series with an offset.
  int offset = 0;
  // Frees the value on each way out of whole_object_statistic, whose many early returns do not
  // release it themselves.
  ~FirstArgument() { object_ref_release(value); }
};

// Looks at the unevaluated node first, because evaluating x(k) in the ordinary way would lose the
// split into series and offset. Errors are left pending for the caller to test.
void read_first_argument(Node& node, FirstArgument& out) {
  Node* first = node.Child(0);
  if (first && first->kind == kNodeElementRef && first->ChildCount() == 2 && first->Child(0)) {
    ObjectRef name = evaluate_node(*first->Child(0));
    // Only a series takes the offset reading. Another object, such as an indexed matrix, is
    // released here and the whole argument is evaluated again below.
    if (!ErrorCode() && dynamic_cast<series*>(name.obj)) {
      out.value = name;
      // The offset is cut towards zero: 1.7 gives 1 and -1.7 gives -1.
      out.offset = static_cast<int>(std::trunc(eval_arg_double(*first, 1, 0, false)));
      return;
    }
    object_ref_release(name);
    if (ErrorCode()) return;
  }
  out.value = eval_arg(node, 0, true);
}

// The numeric values a statistic runs over; false (error pending) for other kinds.
bool numeric_values(const FirstArgument& arg, std::vector<double>& values) {
  const int kind = object_ref_type(arg.value);
  if (is_matrix_kind(kind)) {
    values = matrix_elements(*as_matrix(arg.value.obj));
    return true;
  }
  // Alpha series hold texts, so they are turned away here and reach the operand error.
  if (auto* s = dynamic_cast<const series*>(arg.value.obj); s && !s->IsAlpha()) {
    // A series contributes its values over the sample, shifted by the offset, whereas a matrix
    // gives its elements whatever the sample.
    values = series_sample_values(*s, arg.offset);
    return true;
  }
  function_operand_error(kind, kObjMatrixLike);
  return false;
}

// @QUANTILE's method: a number n gives n - 1; a letter names it; other kinds leave 0.
int quantile_method(Node& node, int index) {
  if (node.ChildCount() <= index) return 0;
  ObjectRef v = eval_arg(node, index, true);
  int method = 0;
  const int kind = object_ref_type(v);
  if (!ErrorCode() && kind == kObjScalar) {
    const double n = object_ref_scalar(v);
    if (!IsNA(n)) {
      // Numbers 1 to 6 are valid and give 0 to 5. 0 fails as negative, 2.5 leaves 1.5 and fails as
      // not whole, and 7 leaves 6 and fails as too large. NA keeps method 0.
      const double t = n - 1;
      if (t < 0) SetError(kErrNonNegative);
      else if (t != std::floor(t)) SetError(kErrIntegerExpected);
      else if (t > 5) SetErrorText(kErrInvalidArgument, "", "value for quantile type");
      else method = static_cast<int>(t);
    }
  } else if (!ErrorCode() && is_text_kind(kind)) {
    const std::string text = object_ref_text(v).str();
    // The method is the place in this list plus one, so "o" gives 1, the same as the number 2, and
    // "g" gives 5, the same as 6. The match is exact; another text leaves 0.
    const char* letters[] = {"o", "v", "b", "t", "g"};
    for (int i = 0; i < 5; ++i)
      if (text == letters[i]) method = i + 1;
  }
  object_ref_release(v);
  // The three codes that the checks above can set keep their own messages. Other errors, such as a
  // failed evaluation, are replaced by one message about the quantile type.
  if (ErrorCode() && ErrorCode() != kErrInvalidArgument && ErrorCode() != kErrNonNegative &&
      ErrorCode() != kErrIntegerExpected) {
    ClearError();
    SetErrorText(kErrInvalidArgument, "", "for quantile type");
  }
  return method;
}

// Texts of an alpha series over the sample, or of an svector: first/last, extremes and counts.
// obs holds the 0-based position of each text; rows is the length of the object.
ObjectRef text_statistic(int id, const std::vector<vstring>& texts, const std::vector<int>& obs, int rows, Node& node) {
  int empty = 0;
  for (const vstring& t : texts) empty += t.isNull();
  switch (id) {
    case kNAs: return number_result(empty);
    // Empty texts play the part of NA, so kObs and kNAs add up to the number of texts.
    case kObs: return number_result(static_cast<double>(texts.size()) - empty);
    case kColumns: return number_result(1);
    // This is the length of the object, which can differ from the number of texts when the sample
    // is shorter.
    case kRows: return number_result(rows);
    case kValCount: {
      const vstring v = eval_arg_string(node, 1, true);
      if (ErrorCode()) return {};
      int count = 0;
      // An empty search value counts the empty texts. Otherwise case is ignored and empty texts
      // never match.
      for (const vstring& t : texts) count += v.isNull() ? t.isNull() : (!t.isNull() && t.caselessEqual(v) != 0);
      return number_result(count);
    }
    default: break;
  }
  // Index into texts of the best candidate so far; -1 until a non-empty text is taken.
  int found = -1;
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    if (texts[i].isNull()) continue;
    bool take = false;
    switch (id) {
      case kFirst: case kIFirst: take = found < 0; break;
      case kLast: case kILast: take = true; break;
      // The comparison is strict, so the first of several equal texts is kept. Unlike the count
      // above, it respects case.
      case kMin: case kIMin: take = found < 0 || texts[i].str() < texts[found].str(); break;
      case kMax: case kIMax: take = found < 0 || texts[i].str() > texts[found].str(); break;
      // An id with no meaning for texts, such as kMean, stops here with an operand error.
      default:
        function_operand_error(kObjAlpha, kObjMatrix);
        return {};
    }
    if (take) found = i;
  }
  // Positions come from obs, since the index within texts would be wrong for a sample that starts
  // late. If obs is 4, 7 and the second text is chosen, the answer is 8. 0 means that none was
  // found.
  if (id == kIFirst || id == kILast || id == kIMin || id == kIMax) return number_result(found < 0 ? 0 : obs[found] + 1);
  return make_string_value(found < 0 ? vstring() : texts[found]);
}

// Checks the argument count, reads the first argument and branches by its kind: texts go to
// text_statistic, sizes are answered directly, and the rest is flattened into values for the
// statistics calls. The order of the tests matters, since each later branch relies on the earlier
// kinds having left.
ObjectRef whole_object_statistic(Node& node) {
  const int id = node.kind;
  const int count = node.ChildCount();
  if (count == 0) {
    SetError(kErrMoreArguments);
    return {};
  }
  // These two need a second argument, and kQuantile may take a third for the method. The other ids
  // take exactly one.
  if (id == kValCount || id == kQuantile) {
    if (count < 2) {
      SetError(kErrMoreArguments);
      return {};
    }
    if (count > (id == kQuantile ? 3 : 2)) {
      SetError(kErrTooManyArguments);
      return {};
    }
  } else if (count > 1) {
    SetError(kErrTooManyArguments);
    return {};
  }
  FirstArgument arg;
  read_first_argument(node, arg);
  // A first argument that cannot be evaluated here may still suit the handler registered before
  // this one. The error is cleared so that handler starts afresh from the same node; if there is
  // none, the error stays pending.
  if (ErrorCode()) {
    FunctionHandler earlier = earlier_function_handler(id);
    if (!earlier) return {};
    ClearError();
    object_ref_release(arg.value);
    return earlier(node);
  }
  const int kind = object_ref_type(arg.value);
  // A single string is refused, though alpha series and svectors, which hold many texts, are
  // accepted below.
  if (is_text_kind(kind)) {
    SetErrorText(operand_error_code('('), "String", "svector or alpha");
    return {};
  }
  if (auto* alpha = dynamic_cast<seriesAlpha*>(arg.value.obj)) {
    std::vector<int> obs;
    // Fills obs along with the texts, so that a place in the sample can be turned back into an
    // observation position.
    const std::vector<vstring> texts = alpha_sample_texts(*alpha, arg.offset, &obs);
    return text_statistic(id, texts, obs, alpha->Length(), node);
  }
  if (auto* svector = dynamic_cast<vecAlpha*>(arg.value.obj)) {
    std::vector<vstring> texts;
    std::vector<int> obs;
    // An svector has no sample, so each element is used and its position is simply its index.
    for (int i = 0; i < svector->Count(); ++i) {
      texts.push_back(svector->Get(i));
      obs.push_back(i);
    }
    return text_statistic(id, texts, obs, svector->Count(), node);
  }
  // Sizes are answered without copying elements. For a series kRows is its full length, not the
  // sample size. Other kinds fall through to numeric_values, which raises the error.
  if (id == kRows || id == kColumns) {
    if (const BaseMatrix* m = as_matrix(arg.value.obj)) return number_result(id == kRows ? m->Rows() : m->Cols());
    if (const auto* s = dynamic_cast<const series*>(arg.value.obj)) return number_result(id == kRows ? s->Length() : 1);
  }
  std::vector<double> values;
  if (!numeric_values(arg, values)) return {};
  if (id == kQuantile) {
    // The method is read only after the quantile itself has been evaluated without error.
    const double q = eval_arg_double(node, 1, dNA, true);
    if (ErrorCode()) return {};
    const int method = quantile_method(node, 2);
    if (ErrorCode()) return {};
    return number_result(values_quantile(std::move(values), q, method));
  }
  if (id == kValCount) {
    ObjectRef v = eval_arg(node, 1, true);
    if (ErrorCode()) return {};
    const bool numeric = object_ref_is_number(v);
    // The number must be taken out before v is released on the next line.
    const double x = numeric ? object_ref_number(v) : dNA;
    object_ref_release(v);
    if (!numeric) {
      SetErrorText(kErrInvalidArgument, "", "for @valcount");
      return {};
    }
    // NA as the search value asks for the number of NAs, which is counted as a moment and not by
    // comparing values.
    return number_result(IsNA(x) ? moment_statistic(values, kMomNAs) : position_statistic(values, 20, x));
  }
  // A non-zero code means first, last or an extreme position. The ids left over all have a moment
  // flag, because sizes, quantiles and value counts have already returned.
  if (const int code = position_code(id)) return number_result(position_statistic(values, code, dNA));
  return number_result(moment_statistic(values, moment_flag(id)));
}

// Turns a function id into the code that column_statistics expects. Here 0 is a valid code, so an
// unknown id gives -1. The cases must match the ids registered at the end, or a function would run
// with -1.
int column_code(int id) {
  switch (id) {
    case 1538: return 0;
    case 1511: return 1;
    case 1515: return 2;
    case 1514: return 3;
    case 1513: return 4;
    case 1510: return 5;
    case 1508: return 6;
    case 1507: return 7;
    case 1504: return 8;
    case 1509: return 9;
    case 1505: return 10;
    case 1506: return 11;
    case 1531: return 12;
    case 1545: return 13;
    case 1544: return 14;
    case 1534: return 15;
    case 1535: return 16;
    case 1512: return 17;
    case 1539: return 18;
    case kCQuantile: return 19;
    case kCValCount: return 20;
    default: return -1;
  }
}

// Brings the argument to matrix form, a series becoming a single column, and passes it to
// column_statistics. Failures only set the error and flow on to the common release of v.
ObjectRef column_statistic_function(Node& node) {
  const int id = node.kind;
  // Only these two need the extra number; for the others x stays NA.
  const bool withValue = id == kCQuantile || id == kCValCount;
  if (!check_argument_count(node, withValue ? 2 : 1, withValue ? 3 : 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  // Owns the matrix built from a series. It is declared at this level because m points into it
  // until the calculation is done.
  std::unique_ptr<Matrix> fromSeries;
  const BaseMatrix* m = nullptr;
  const int kind = object_ref_type(v);
  // The list leaves out kObjSym, so a symmetric object ends in the operand error.
  if (kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector) {
    m = as_matrix(v.obj);
  } else if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
    const std::vector<double> values = series_sample_values(*s, 0);
    // Columns come first in the constructor: one column with as many rows as there are sample
    // values.
    fromSeries = std::make_unique<Matrix>(1, static_cast<int>(values.size()), false);
    std::copy(values.begin(), values.end(), fromSeries->begin());
    m = fromSeries.get();
  } else {
    function_operand_error(kind, kObjMatrix);
  }
  double x = dNA;
  if (m && withValue) x = eval_arg_double(node, 1, dNA, true);
  // For a matrix argument m points at the object held by v, so v may be released only after this
  // call.
  Vector* result = m && !ErrorCode() ? column_statistics(*m, column_code(id), x) : nullptr;
  object_ref_release(v);
  if (ErrorCode()) {
    // A result that arrives with an error is discarded, and deleting null is harmless when no
    // calculation ran.
    delete result;
    return {};
  }
  return ObjectRef{result, 1};
}

// Handles the functions that give one number for a whole matrix. Each stage runs only while no
// error is pending, so all paths after the first evaluation meet at the single release of v.
ObjectRef scalar_matrix_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 2)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  std::unique_ptr<Matrix> fromSeries;
  const BaseMatrix* m = as_matrix(v.obj);
  if (!m || !is_matrix_kind(kind)) {
    // m is cleared because as_matrix may have succeeded for a kind that is not accepted; from here
    // only the series branch may set it again.
    m = nullptr;
    if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
      const std::vector<double> values = series_sample_values(*s, 0);
      fromSeries = std::make_unique<Matrix>(1, static_cast<int>(values.size()), false);
      std::copy(values.begin(), values.end(), fromSeries->begin());
      m = fromSeries.get();
    } else {
      vstring name = v.obj && kind < kObjGroup ? v.obj->GetName() : vstring();
      function_operand_error(kind, kObjMatrix, name);
    }
  }
  // A single NA rules out all functions of this family. The test comes before the second argument,
  // which is then not evaluated.
  if (m && m->HasNA()) SetError(kErrNAFound);
  // -1 stands for an omitted option. kCond and kNorm receive it cut to an integer, kRank as it is,
  // and the other functions do not use it.
  double option = -1;
  if (!ErrorCode() && node.ChildCount() > 1) option = eval_arg_double(node, 1, -1, true);
  double result = dNA;
  // m cannot be null past this test, since a rejected operand has left an error pending.
  if (!ErrorCode()) {
    switch (id) {
      case kCond: result = matrix_condition(*m, static_cast<int>(option)); break;
      case kDet: result = matrix_determinant(*m); break;
      case kNorm: result = matrix_norm(*m, static_cast<int>(option)); break;
      case kRank: result = matrix_rank(*m, option); break;
      case kIsSingular: result = matrix_is_singular(*m); break;
      case kTrace: result = matrix_trace(*m); break;
      default: SetError(kErrNotImplemented); break;
    }
  }
  object_ref_release(v);
  return number_result(result);
}

// Copies the elements, picks n of them through extreme_values and returns a vector laid out like
// the input: a row vector gives a row, anything else a column.
ObjectRef extremes_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 0, 2)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  // The second argument is evaluated only if the first one succeeded, so the first error is the
  // one reported.
  const double nValue = ErrorCode() ? dNA : eval_arg_double(node, 1, dNA, true);
  if (ErrorCode()) {
    object_ref_release(v);
    return {};
  }
  const int kind = object_ref_type(v);
  std::vector<double> values;
  bool row = false;
  // Coefficient objects count as matrices elsewhere in this group of functions but are refused
  // here.
  if (is_matrix_kind(kind) && kind != kObjCoef) {
    const BaseMatrix* m = as_matrix(v.obj);
    values.assign(m->begin(), m->end());
    row = kind == kObjRowVector;
  } else if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
    values = series_sample_values(*s, 0);
  } else {
    function_operand_error(kind, kObjSeries, v.obj ? v.obj->GetName() : vstring());
    object_ref_release(v);
    return {};
  }
  // The values have been copied out, so the object can go before n is checked.
  object_ref_release(v);
  // A fraction is dropped, so 2.9 asks for 2 values and 0.5 becomes 0 and is rejected. n may equal
  // the number of values but not exceed it, which means that an empty input accepts no n.
  const double n = std::floor(nValue);
  if (IsNA(nValue) || n < 1 || n > static_cast<double>(values.size())) {
    SetError(kErrBadIndex);
    return {};
  }
  const std::vector<double> picked = extreme_values(std::move(values), static_cast<int>(n), id == kMaxes);
  auto* out = new Vector(static_cast<int>(picked.size()), !row, false);
  std::copy(picked.begin(), picked.end(), out->begin());
  return ObjectRef{out, 1};
}

// Flattens the input to one list, so a matrix yields its distinct values as a single column and
// not per column. A row vector keeps its direction.
ObjectRef unique_values_function(Node& node) {
  if (!check_argument_count(node, 0, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  std::vector<double> values;
  bool row = false;
  // Symmetric and coefficient objects are not in this list and get kErrInvalidArgument.
  if (kind == kObjMatrix || kind == kObjVector || kind == kObjRowVector) {
    const BaseMatrix* m = as_matrix(v.obj);
    values.assign(m->begin(), m->end());
    row = kind == kObjRowVector;
  } else if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
    values = series_sample_values(*s, 0);
  } else {
    SetError(kErrInvalidArgument);
  }
  object_ref_release(v);
  if (ErrorCode()) return {};
  const std::vector<double> distinct = distinct_values(values);
  // The length is known only after duplicates are gone, so the vector is created here and not
  // sized from the input.
  auto* out = new Vector(static_cast<int>(distinct.size()), !row, false);
  std::copy(distinct.begin(), distinct.end(), out->begin());
  return ObjectRef{out, 1};
}

}  // namespace

// The first family is registered so that the earlier handlers stay reachable, which
// whole_object_statistic needs for its fallback. The other families have no such fallback in their
// handlers.
void register_statistics_functions() {
  register_family_keeping_earlier({kSum, kSumSq, kMean, kMean1, kGMean, kHMean, kVar, kVarS, kStdev, kStdevP, kSkew, kKurt,
                            kMedian, kProd, kMin, kMax, kIMin, kIMax, kFirst, kLast, kIFirst, kILast, kObs, kNAs,
                            kColumns, kRows, kValCount, kQuantile},
                           whole_object_statistic);
  // Keep this list in step with column_code, where the same bare numbers are translated.
  register_function_family({1538, 1511, 1515, 1514, 1513, 1510, 1508, 1507, 1504, 1509, 1505, 1506, 1531, 1545, 1544,
                            1534, 1535, 1512, 1539, kCQuantile, kCValCount},
                           column_statistic_function);
  register_function_family({kCond, kDet, kNorm, kRank, kIsSingular, kTrace}, scalar_matrix_function);
  register_function_family({kMaxes, kMins}, extremes_function);
  register_function_family({kUniqueVals}, unique_values_function);
}
