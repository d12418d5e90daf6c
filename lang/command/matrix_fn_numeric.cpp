// Numeric functions of one to four arguments: one evaluation of the scalar library for numbers,
// element by element on a copy for matrices and series; the text forms of the comparisons, of
// @EMIN/@EMAX and of @ERECODE; draws without parameters, the error counters and the procedures
// that fill an object with draws.
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_dispatch.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/matrix/text_compare.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "lang/command/declarations.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int kFnERECODE = 1574;
constexpr int kFnCTUKEY = 759;
constexpr int kFnCTUKEYU = 760;
constexpr int kFnQTUKEY = 830;
constexpr int kFnERRORCOUNT = 1704;
constexpr int kFnMAXERRS = 1705;

bool is_text_kind(int kind) { return kind == kObjString || kind == kObjStringObj; }
bool is_text_like(int kind) { return is_text_kind(kind) || kind == kObjSVector || kind == kObjAlpha; }

// The storage that an element-wise operation walks: a matrix payload or a series' values.
struct Elements {
  double* data = nullptr;
  int length = 0;
  int rows = 0;
  int cols = 0;
  bool packed = false;  // a symmetric object's lower triangle
};

// Matrices are tried first; a series counts as one column of its own length. A text series, or one
// without values, gives false and leaves out untouched.
bool elements_of(object* obj, Elements& out) {
  if (BaseMatrix* m = as_matrix(obj)) {
    out = {m->Payload(), m->Length(), m->Rows(), m->Cols(), m->TypeCode() == kObjSym};
    return true;
  }
  if (auto* s = dynamic_cast<series*>(obj); s && !s->IsAlpha() && s->MutableValues()) {
    out = {s->MutableValues(), s->Length(), s->Length(), 1, false};
    return true;
  }
  return false;
}

bool same_layout(const Elements& a, const Elements& b) {
  // packed must agree because a triangle and a full matrix arrange their elements differently even
  // when the counts match: the triangle of a sym of order 3 has 6 numbers, as does a 2 by 3
  // matrix.
  if (a.packed != b.packed || a.length != b.length) return false;
  // The lengths are equal from here on. A 2 by 3 and a 3 by 2 matrix both hold 6 elements but
  // fail, since neither has a side of 1; a 1 by 6 row and a 6 by 1 column pass.
  if (a.rows == b.rows && a.cols == b.cols) return true;
  // A column and a row vector of one length line up element by element.
  return (a.rows == 1 || a.cols == 1) && (b.rows == 1 || b.cols == 1);
}

// One argument of an element-wise operation: a number, or an object's elements.
struct Operand {
  bool isNumber = true;
  // At gives this number for every i, so a single number is combined with each element. The
  // default of 1 is what elementwise uses for an omitted parameter.
  double number = 1.0;
  Elements elements;
  double At(int i) const { return isNumber ? number : elements.data[i]; }
};

// The result: an owned copy of the first argument (a SYM expanded to full when asked).
ObjectRef copy_for_elements(const ObjectRef& value, bool expandSym) {
  const int kind = object_ref_type(value);
  if (auto* s = dynamic_cast<series*>(value.obj); s && !s->IsAlpha()) return ObjectRef{new series(*s, 0), 1};
  // Expanding gives the sym the layout of a dense matrix, so the two can be walked together.
  // release() passes the new matrix from its smart pointer to the ObjectRef.
  if (expandSym && kind == kObjSym) return ObjectRef{full_matrix(*as_matrix(value.obj)).release(), 1};
  return copy_object_value(value);
}

// Turns a later argument into an Operand that fits the target. A false return comes with an error
// set: elementwise merely leaves its loop on false and finds the failure through ErrorCode().
bool operand_from(const ObjectRef& value, const Elements& target, int firstKind, Operand& out) {
  const int kind = object_ref_type(value);
  if (kind == kObjScalar) {
    out.isNumber = true;
    out.number = object_ref_scalar(value);
    return true;
  }
  Elements e;
  if (!elements_of(value.obj, e)) {
    operand_type_error('(', kind, firstKind);
    return false;
  }
  if (!same_layout(e, target)) {
    SetError(kErrSizesDoNotMatch);
    return false;
  }
  out.isNumber = false;
  out.elements = e;
  return true;
}

double apply_code(int arity, int code, double x, const Operand* ops, int i) {
  switch (arity) {
    case 1: return dist_call1(x, code);
    case 2: return dist_call2(x, ops[0].At(i), code);
    case 3: return dist_call3(x, ops[0].At(i), ops[1].At(i), code);
    default: return dist_call4(x, ops[0].At(i), ops[1].At(i), ops[2].At(i), code);
  }
}

// Applies the code to every element of the first argument's copy with the other arguments.
ObjectRef elementwise(int code, std::vector<ObjectRef>& args, int arity, bool expandSym) {
  // The copy is both input and output: element i is read, passed to the code and overwritten, and
  // no other element depends on it. The result therefore has the shape of the first argument,
  // whose original stays unchanged.
  ObjectRef result = copy_for_elements(args[0], expandSym);
  if (ErrorCode()) return {};
  Elements target;
  elements_of(result.obj, target);
  Operand ops[3];
  const int firstKind = object_ref_type(args[0]);
  for (int k = 1; k < arity; ++k) {
    if (k < static_cast<int>(args.size())) {
      if (!operand_from(args[k], target, firstKind, ops[k - 1])) break;
    } else {
      ops[k - 1] = Operand{};  // an absent fourth parameter is 1
    }
  }
  // The error test in the loop condition stops at the first element that fails; the partly changed
  // copy is then released and not returned.
  for (int i = 0; i < target.length && !ErrorCode(); ++i) target.data[i] = apply_code(arity, code, target.data[i], ops, i);
  if (ErrorCode()) {
    object_ref_release(result);
    return {};
  }
  return result;
}

double number_of(const ObjectRef& v) { return object_ref_number(v); }

struct Arguments {
  std::vector<ObjectRef> values;
  // Releases whatever was read, also after a Read that stopped midway. A result must therefore not
  // refer to these values: elementwise returns a copy and scalar_result a ring value.
  ~Arguments() {
    for (ObjectRef& r : values) object_ref_release(r);
  }
  bool Read(Node& node) {
    for (int i = 0; i < node.ChildCount(); ++i) {
      values.push_back(eval_arg(node, i, true));
      if (ErrorCode()) return false;
    }
    return true;
  }
  int Kind(int i) const { return object_ref_type(values[static_cast<size_t>(i)]); }
};

// The argument is computed before the body runs, so an error raised by a dist_call inside it is
// already visible here and turns the result into an empty reference.
ObjectRef scalar_result(double x) { return ErrorCode() ? ObjectRef{} : ObjectRef{scalar_ring_next(x), 0}; }

// ---- one argument ----

ObjectRef one_argument_function(Node& node) {
  const int code = node.kind;
  if (!check_argument_count(node, 1, 1)) return {};
  Arguments args;
  if (!args.Read(node)) return {};
  const int kind = args.Kind(0);
  const bool naTest = code == kFnEISNA || code == kFnENISNA;
  if (is_text_kind(kind)) {
    if (!naTest) {
      SetErrorText(kErrNotOnStrings, "", "strings");
      return {};
    }
    const bool empty = object_ref_text(args.values[0]).isNull();
    // EISNA gives 1 for an empty text and 0 otherwise. ENISNA is the reverse: code == kFnEISNA is
    // then false, which equals empty only when the text is not empty.
    return scalar_result((code == kFnEISNA) == empty ? 1.0 : 0.0);
  }
  if (dynamic_cast<seriesAlpha*>(args.values[0].obj) || dynamic_cast<vecAlpha*>(args.values[0].obj)) {
    if (!naTest) {
      SetErrorText(kErrNotOnStrings, "", "strings");
      return {};
    }
    return ObjectRef{svector_empty_flags(*args.values[0].obj, code), 1};
  }
  if (kind == kObjScalar) return scalar_result(dist_call1(object_ref_scalar(args.values[0]), code));
  return elementwise(code, args.values, 1, false);
}

// ---- two arguments ----

ObjectRef text_comparison(Node& node, int code) {
  ElementArgs table(node, {kSpecText, kSpecText}, 2);
  return element_numbers(table, [code](ElementArgs& a) {
    return str_compare_call(a.Text(0).str(), a.Text(1).str(), code);
  });
}

ObjectRef text_extreme(Node& node, int code) {
  ElementArgs table(node, {kSpecText, kSpecText}, 2);
  if (ErrorCode()) return {};
  // The result is one string and only row 0 is loaded, so arguments with several elements are
  // refused.
  if (table.AnyVectorLike()) {
    function_operand_error(kObjAlpha, kObjString);
    return {};
  }
  table.Load(0);
  const std::string a = table.Text(0).str(), b = table.Text(1).str();
  // A result other than 1 counts as not smaller, so EMIN then takes b and EMAX takes a. When
  // comparing "apple" with "pear" gives 1, EMIN returns "apple" and EMAX "pear".
  const bool firstSmaller = str_compare_call(a, b, kFnELE) == 1.0;
  if (ErrorCode()) return {};
  const std::string& pick = code == kFnEMIN ? (firstSmaller ? a : b) : (firstSmaller ? b : a);
  return make_string_value(vstring(pick.c_str()));
}

bool is_comparison_code(int code) {
  // The numbers in between do other work: 1561 to 1563 are matrix functions of the ordering code
  // and 1564 takes one argument. A new comparison has to be added here as well as to the
  // registration list, or a sym would not be expanded for it.
  return (code >= 1556 && code <= 1560) || code == 1565 || (code >= 1567 && code <= 1572);
}

ObjectRef two_argument_function(Node& node) {
  const int code = node.kind;
  if (!check_argument_count(node, 1, 2)) return {};
  if (node.ChildCount() < 2) {
    eval_arg(node, 1, true);
    return {};
  }
  // The first argument is evaluated here only to learn its kind. It is evaluated again afterwards,
  // through ElementArgs for text or through Read for everything else.
  ObjectRef probe = eval_arg(node, 0, true);
  const int firstKind = object_ref_type(probe);
  object_ref_release(probe);
  if (ErrorCode()) return {};
  if (is_text_like(firstKind)) {
    if (code == kFnEMIN || code == kFnEMAX) return text_extreme(node, code);
    return text_comparison(node, code);
  }
  Arguments args;
  if (!args.Read(node)) return {};
  if (firstKind == kObjScalar) {
    const double y = number_of(args.values[1]);
    if (ErrorCode()) return {};
    return scalar_result(dist_call2(object_ref_scalar(args.values[0]), y, code));
  }
  const int secondKind = args.Kind(1);
  bool expand = false;
  // A sym of order 3 stores 6 numbers and a full 3 by 3 matrix 9, so same_layout would refuse the
  // pair. For comparisons the sym is expanded to 9 elements first; with other codes it stays
  // packed and the pair ends in kErrSizesDoNotMatch.
  if (is_comparison_code(code) && firstKind == kObjSym && secondKind != kObjScalar && secondKind != kObjSym) {
    expand = true;
    if (!check_operand_kind_range(args.values[1], kObjSym, kObjMatrix)) return {};
  }
  return elementwise(code, args.values, 2, expand);
}

// ---- three and four arguments ----

ObjectRef text_recode(Node& node) {
  ElementArgs table(node, {kSpecNumber, kSpecText, kSpecText}, 3);
  if (ErrorCode()) return {};
  if (table.AnyVectorLike()) {
    function_operand_error(kObjVector, kObjScalar);
    return {};
  }
  table.Load(0);
  const double c = table.Number(0);
  // An NA condition selects neither choice and gives an empty string. Any nonzero number counts as
  // true, so a condition of 2 gives the second argument.
  if (IsNA(c)) return make_string_value(vstring());
  return make_string_value(c != 0 ? table.Text(1) : table.Text(2));
}

ObjectRef three_argument_function(Node& node) {
  const int code = node.kind;
  if (!check_argument_count(node, 1, 3)) return {};
  Arguments args;
  if (!args.Read(node)) return {};
  if (args.values.size() < 3) {
    eval_arg(node, static_cast<int>(args.values.size()), true);
    return {};
  }
  if (code == kFnERECODE && is_text_like(args.Kind(1))) {
    args.values.clear();
    return text_recode(node);
  }
  if (args.Kind(0) == kObjScalar) {
    const double a = number_of(args.values[1]);
    const double b = ErrorCode() ? dNA : number_of(args.values[2]);
    if (ErrorCode()) return {};
    return scalar_result(dist_call3(object_ref_scalar(args.values[0]), a, b, code));
  }
  return elementwise(code, args.values, 3, false);
}

bool fourth_optional(int code) { return code == kFnCTUKEYU || code == kFnQTUKEY || code == kFnCTUKEY; }

ObjectRef four_argument_function(Node& node) {
  const int code = node.kind;
  const int count = node.ChildCount();
  if (count < 3 || (count == 3 && !fourth_optional(code))) {
    SetError(kErrMoreArguments);
    return {};
  }
  if (count > 4) {
    SetError(kErrTooManyArguments);
    return {};
  }
  Arguments args;
  if (!args.Read(node)) return {};
  if (args.Kind(0) == kObjScalar) {
    // The 1s match the default Operand in elementwise, so leaving out the fourth argument has the
    // same effect for a number as for a matrix.
    double p[3] = {1, 1, 1};
    for (int k = 1; k < count && !ErrorCode(); ++k) p[k - 1] = number_of(args.values[k]);
    if (ErrorCode()) return {};
    return scalar_result(dist_call4(object_ref_scalar(args.values[0]), p[0], p[1], p[2], code));
  }
  return elementwise(code, args.values, 4, false);
}

// ---- no argument ----

ObjectRef no_argument_function(Node& node) {
  if (node.ChildCount() > 0) {
    SetError(kErrTooManyArguments);
    return {};
  }
  switch (node.kind) {
    case kFnERRORCOUNT: return scalar_result(ErrorLog::Get().errorCount);
    case kFnMAXERRS: return scalar_result(ErrorLog::Get().maxErrors);
    default: return scalar_result(dist_call0(node.kind));
  }
}

// ---- random fill procedures ----

int fill_parameters(int code) {
  switch (code) {
    case 638: case 626: case 608: case 618: case 619: return 0;
    case 602: case 606: case 611: case 628: case 629: case 636: return 1;
    // Two is the fallback, so a code registered for random_fill but not listed above is asked for
    // two parameters: 600 needs a target and two more arguments.
    default: return 2;
  }
}

ObjectRef random_fill(Node& node) {
  const int code = node.kind;
  const int parameters = fill_parameters(code);
  if (!check_argument_count(node, parameters + 1, parameters + 1)) return {};
  // The target is changed in place, and this reference, not a copy, is returned. Read evaluates
  // argument 0 once more, which is why the parameters start at values[1].
  ObjectRef target = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  Arguments args;
  if (!args.Read(node)) return {};
  const int kind = object_ref_type(target);
  if (kind == kObjScalar) {
    auto* s = static_cast<Scalar*>(target.obj);
    double p[2] = {dNA, dNA};
    for (int k = 0; k < parameters && !ErrorCode(); ++k) {
      if (parameters == 1 && args.Kind(k + 1) != kObjScalar) {
        function_operand_error(kObjMatrix, kObjScalar);
        break;
      }
      p[k] = number_of(args.values[k + 1]);
    }
    if (ErrorCode()) return {};
    s->SetValue(parameters == 0 ? dist_call0(code) : parameters == 1 ? dist_call1(p[0], code) : dist_call2(p[0], p[1], code));
    return ErrorCode() ? ObjectRef{} : target;
  }
  Elements elements;
  if (kind < kObjSym || !elements_of(target.obj, elements)) {
    SetError(kErrIllegalCall);
    return {};
  }
  Operand ops[2];
  // A parameter is either one number used for all elements or an object laid out like the target,
  // which gives every element its own parameter.
  for (int k = 0; k < parameters; ++k)
    if (!operand_from(args.values[k + 1], elements, kind, ops[k])) return {};
  for (int i = 0; i < elements.length && !ErrorCode(); ++i) {
    elements.data[i] = parameters == 0   ? dist_call0(code)
                       : parameters == 1 ? dist_call1(ops[0].At(i), code)
                                         : dist_call2(ops[0].At(i), ops[1].At(i), code);
  }
  // Marked even after an error, because the elements drawn before it stay in the target.
  if (auto* named = dynamic_cast<nobject*>(target.obj)) named->MarkModified();
  return ErrorCode() ? ObjectRef{} : target;
}

}  // namespace

void register_numeric_functions() {
  // The family a code is listed under fixes how its arguments are read and which dist_call
  // receives it, so each number must stand in the list for its own argument count.
  register_function_family(
      {700, 701, 702, 703, 705, 706, 707, 708, 709, 710, 726, 727, 738, 746, 748, 753, 768, 773, 774, 775, 778, 784,
       785, 786, 787, 789, 790, 792, 793, 794, 801, 803, 804, 805, 808, 813, 818, 822, 823, 826, 835, 836, 837, 839,
       840, 841, 1303, 1304, 1308, 1315, 1316, 1317, 1564, 1573, 1624},
      one_argument_function);
  register_function_family(
      {704, 713, 715, 721, 722, 725, 734, 736, 744, 756, 758, 766, 767, 771, 772, 780, 781, 796, 798, 799, 800, 802,
       809, 810, 811, 812, 816, 817, 821, 828, 829, 838, 1301, 1302, 1306, 1307, 1311, 1312, 1314, 1318, 1320, 1556,
       1557, 1558, 1559, 1560, 1565, 1567, 1568, 1569, 1570, 1571, 1572},
      two_argument_function);
  register_function_family(
      {711, 712, 714, 716, 718, 720, 723, 728, 730, 731, 732, 740, 750, 751, 755, 763, 764, 765, 769, 770, 776, 777,
       779, 782, 783, 788, 797, 814, 815, 819, 820, 824, 825, 827, 831, 832, 1574},
      three_argument_function);
  register_function_family({719, 760, 830}, four_argument_function);
  register_function_family({1305, 1309, 1310, 1313, 1319, 1704, 1705}, no_argument_function);
  register_function_family({638, 626, 608, 618, 619, 602, 606, 611, 628, 629, 636, 600, 601, 609, 610, 620, 625, 627,
                            637, 639},
                           random_fill);
}

// The routers of 9.153 hand their calls to these by argument count.
ObjectRef numeric_function_by_count(Node& node, int arguments) {
  // The count only picks the handler, which checks the node's children again. Any other number, 0
  // included, goes to four_argument_function, which rejects fewer than three children and more
  // than four.
  switch (arguments) {
    case 1: return one_argument_function(node);
    case 2: return two_argument_function(node);
    case 3: return three_argument_function(node);
    default: return four_argument_function(node);
  }
}
