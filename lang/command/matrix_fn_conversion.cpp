// Workfile data into matrix objects (@CONVERT, @CONVERTNA of series, links, groups and alpha
// series over a sample; @EXPLODE and @IMPLODE between sym and full forms) and the SETCELL
// procedure that writes a number or text into a table cell.
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/table_cell_writer.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

// Type code handed to the type-word functions when there is no object to take a kind from.
constexpr int kMissingKind = 227;

bool is_text_kind(int kind) { return kind == kObjString || kind == kObjStringObj; }

enum Id : int { kConvert = 604, kConvertNA = 605, kExplode = 607, kImplode = 612, kSetCell = 631 };

// The values of a series or a group's members over the sample, one column each; rows with an NA
// anywhere are dropped when dropNA is set.
BaseMatrix* series_columns(const std::vector<const series*>& members, const std::vector<int>& lags, const sample* over,
                           bool dropNA, bool vector) {
  std::vector<std::vector<double>> columns;
  for (size_t j = 0; j < members.size(); ++j) columns.push_back(series_sample_values(*members[j], lags[j], nullptr, over));
  // The columns are read over the same sample, so the length of the first stands for the others,
  // and index i means the same observation in each.
  const size_t n = columns.empty() ? 0 : columns[0].size();
  std::vector<size_t> rows;
  for (size_t i = 0; i < n; ++i) {
    bool keep = true;
    // One NA removes the whole row, which keeps the columns aligned. With dropNA, columns 1, NA, 3
    // and 4, 5, 6 keep rows 0 and 2 and give 1, 3 beside 4, 6.
    for (const auto& c : columns) keep = keep && !(dropNA && IsNA(c[i]));
    if (keep) rows.push_back(i);
  }
  const int r = static_cast<int>(rows.size()), k = static_cast<int>(columns.size());
  // The Matrix constructor takes the column count before the row count.
  BaseMatrix* out = vector ? static_cast<BaseMatrix*>(new Vector(r, true, false))
                           : static_cast<BaseMatrix*>(new Matrix(k, r, false));
  // The payload is filled column by column, so element (i, j) sits at i + j * r; with 2 rows, the
  // first value of the second column is at index 2.
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < r; ++i) out->Payload()[i + static_cast<size_t>(j) * r] = columns[static_cast<size_t>(j)][rows[static_cast<size_t>(i)]];
  return out;
}

// Picks the result by the kind of source: an svector for an alpha series, a vector for a numeric
// series and a matrix for a group. Anything else is an error that names the kind. A null sample is
// passed on as it is.
ObjectRef convert(Node& node, const ObjectRef& source, int offset, const sample* over) {
  const int kind = object_ref_type(source);
  // Alpha series are handled before the NA rule is worked out, so their texts are all kept under
  // either function.
  if (const auto* alpha = dynamic_cast<const seriesAlpha*>(source.obj)) {
    const std::vector<vstring> texts = alpha_sample_texts(*alpha, offset, nullptr, over);
    auto* out = new vecAlpha(static_cast<int>(texts.size()), 1);
    for (size_t i = 0; i < texts.size(); ++i) out->Set(static_cast<int>(i), texts[i], true);
    return ObjectRef{out, 1};
  }
  const bool dropNA = node.kind != kConvertNA;
  if (const auto* s = dynamic_cast<const series*>(source.obj); s && !s->IsAlpha())
    return ObjectRef{series_columns({s}, {offset}, over, dropNA, true), 1};
  if (const auto* list = dynamic_cast<const var_list*>(source.obj); list && kind == kObjGroup) {
    std::vector<const series*> members;
    std::vector<int> lags;
    for (int i = 0; i < list->Count(); ++i) {
      const auto* member = dynamic_cast<const series*>(list->Member(i));
      // One member that is missing or not numeric fails the whole group before any values are
      // read.
      if (!member || member->IsAlpha()) {
        SetErrorText(kErrNotConvertible, capitalised_type_word(list->Member(i) ? list->Member(i)->TypeCode() : kMissingKind), "");
        return {};
      }
      members.push_back(member);
      // The lag stored with the member and the offset written after the group add up: a member at
      // -1 in g(-2) is read at -3.
      lags.push_back(list->Lag(i) + offset);
    }
    return ObjectRef{series_columns(members, lags, over, dropNA, false), 1};
  }
  SetErrorText(kErrNotConvertible, capitalised_type_word(source.obj ? kind : kMissingKind), "");
  return {};
}

ObjectRef convert_function(Node& node) {
  if (!check_argument_count(node, 1, 2)) return {};
  ObjectRef source;
  int offset = 0;
  Node* first = node.Child(0);
  // In name(k) the name is evaluated on its own and k is kept as an offset, since evaluating the
  // whole reference would pick out an element instead of the series or group.
  if (first && first->kind == kNodeElementRef && first->ChildCount() == 2 && first->Child(0)) {
    source = evaluate_node(*first->Child(0));
    if (!ErrorCode()) offset = eval_arg_int(*first, 1, 0, true);
  } else {
    source = eval_arg(node, 0, true);
  }
  if (ErrorCode()) {
    object_ref_release(source);
    return {};
  }
  const int kind = object_ref_type(source);
  ObjectRef out;
  if (node.kind == kExplode || node.kind == kImplode) {
    const int wanted = node.kind == kExplode ? kObjSym : kObjMatrix;
    // This exact kind test is what makes the static cast to TriangularMatrix below valid, so it
    // must stay ahead of it.
    if (kind != wanted) {
      SetErrorText(operand_error_code('('), capitalised_type_word(source.obj ? kind : kMissingKind),
                   lower_type_word(wanted));
    } else if (node.ChildCount() > 1) {
      SetError(kErrNotForThisType);  // a sample means nothing to a matrix
    } else if (node.kind == kExplode) {
      out = ObjectRef{static_cast<TriangularMatrix*>(as_matrix(source.obj))->ToMatrix(nullptr), 1};
    } else {
      // The lower triangle is kept without a symmetry test.
      out = ObjectRef{as_matrix(source.obj)->ToSymmetric(nullptr, false), 1};
    }
  } else {
    // The sample is optional, and without one an empty reference gives convert a null pointer. It
    // is released only after convert has read its values through it.
    ObjectRef over = node.ChildCount() > 1 ? eval_arg_sample(node, 1, true) : ObjectRef{};
    if (!ErrorCode()) out = convert(node, source, offset, dynamic_cast<const sample*>(over.obj));
    object_ref_release(over);
  }
  object_ref_release(source);
  // A result that was built while an error arose is discarded, so the caller does not receive one
  // along with a pending error.
  if (ErrorCode()) object_ref_release(out);
  return out;
}

// SETCELL(table, row, column, value [, format] [, alignment]).
ObjectRef setcell_procedure(Node& node) {
  if (!check_argument_count(node, 4, 6)) return {};
  // Row and column are evaluated before the table, so the early returns up to here have no
  // reference to release.
  const int row = eval_arg_int(node, 1, 0, true);
  const int col = ErrorCode() ? 0 : eval_arg_int(node, 2, 0, true);
  if (ErrorCode()) return {};
  ObjectRef table = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  // Both tests are needed: the cast finds the cell-writing interface, and the type code restricts
  // it to real tables.
  auto* cells = dynamic_cast<TableCellWriter*>(table.obj);
  if (!cells || object_ref_type(table) != kObjTable) {
    object_ref_release(table);
    SetError(kErrNotTable);
    return {};
  }
  ObjectRef value = eval_arg(node, 3, true);
  const int kind = object_ref_type(value);
  // The kind is checked before any cell is touched; an NA scalar passes, as only the kind matters.
  if (!ErrorCode() && kind != kObjScalar && !is_text_kind(kind)) SetError(kErrNotCellValue);
  // Format (a number) and alignment (a text), in either order.
  double format = 0;
  // A negative code means that no alignment was given, and the cell then keeps the one it has.
  int justification = -1;
  for (int i = 4; i < node.ChildCount() && !ErrorCode(); ++i) {
    ObjectRef option = eval_arg(node, i, true);
    const int optionKind = object_ref_type(option);
    // The kind of the option decides what it sets, so the order is free; of two options of the
    // same kind the later one wins.
    if (!ErrorCode() && is_text_kind(optionKind)) justification = justify_code(object_ref_text(option));
    else if (!ErrorCode() && optionKind == kObjScalar) format = object_ref_scalar(option);
    else if (!ErrorCode()) SetError(kErrInvalidArgument);
    object_ref_release(option);
  }
  // The command counts from 1 and the table from 0, and the cell calls take the column first.
  const int c = col - 1, r = row - 1;
  // The table is asked before the first write, so a refused cell leaves it unchanged.
  if (!ErrorCode() && cells->AcceptsCell(c, r, true) && !ErrorCode()) {
    if (kind == kObjScalar) {
      // A format of 2 gives floor(200) % 100 = 0 and therefore also sets 2 digits, while 2.5 gives
      // 250 % 100 = 50 and leaves the digits alone.
      const double x = object_ref_scalar(value);
      if (node.ChildCount() > 4) cells->WriteCellNumberSpec(c, r, x, static_cast<float>(format));
      else cells->WriteCellNumber(c, r, x);
      // A whole format is also the number of decimal places.
      if (node.ChildCount() > 4 && !IsNA(format) && static_cast<long long>(std::floor(100 * format)) % 100 == 0)
        cells->WriteCellDigits(c, r, static_cast<int>(format));
    } else {
      cells->WriteCellText(c, r, object_ref_text(value).str());
    }
    if (justification >= 0) cells->WriteCellJustification(c, r, justification);
    // Windows are refreshed once, after value, format and alignment are all in place.
    evaluator_host().RefreshWindows();
  }
  object_ref_release(value);
  if (ErrorCode()) {
    object_ref_release(table);
    return {};
  }
  // On success the table reference goes to the caller together with any ownership, so it is
  // released here only on the error paths.
  return table;
}

}  // namespace

void register_conversion_functions() {
  register_function_family({kConvert, kConvertNA, kExplode, kImplode}, convert_function);
  register_function_family({kSetCell}, setcell_procedure);
}
