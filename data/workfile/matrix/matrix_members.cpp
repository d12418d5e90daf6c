// Members of the matrix kinds that select, drop or rearrange rows and columns: obj.@row(i),
// obj.@col(j), obj.@sub(i, j), obj.@t, obj.@diag and their relatives. Each gives a new object.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_index_lists.h"
#include "data/workfile/matrix/scalar_string_objects.h"

namespace {

// Turns the argument text of a member call into 0-based row and column positions and copies the
// chosen elements into a fresh object. GetAttribute splits the text at commas, resolves each part
// to positions and then builds the result. Selecting members refuse positions outside the object,
// while dropping members keep the complement of the list. Ordinary kinds go through extract and
// symmetric ones through extract_by_index_lists. The result is cleared first, so a member that
// fails midway returns nothing, and codes not handled here go on to LabelMatrix::GetAttribute.
enum MemberCode : int {
  kMemberTranspose = 1671,
  kMemberRow = 1683,
  kMemberCol = 1684,
  kMemberSub = 1685,
  kMemberDropRow = 1686,
  kMemberDropCol = 1687,
  kMemberDrop = 1688,
  kMemberDropBoth = 1689,
  kMemberDiag = 1690,
  kMemberIRow = 1701,
  kMemberICol = 1702,
  kMemberSymSub = 1841,
};

// The whole word must parse as a number: 12 and 1e3 count, 12a does not and is treated as a label.
bool is_number_word(const std::string& word) {
  if (word.empty()) return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end && *end == '\0';
}

// The member's arguments, split at the commas the evaluator put between them.
std::vector<std::string> split_arguments(const vstring& argument) {
  // Starting with one part means an empty argument still gives one empty part, and "1," gives "1"
  // and an empty one.
  std::vector<std::string> parts(1);
  for (char c : argument.str()) {
    if (c == ',') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// One argument into 0-based positions: numbers are 1-based positions, other words labels.
bool positions_of(const LabelMatrix& m, const std::string& text, bool rows, std::vector<int>& out) {
  std::string quoted;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    // Labels are put in quotes so that the resolver can tell them from positions; numbers and
    // words that already start with a quote pass unchanged. The text 2 gdp becomes 2 "gdp".
    quoted += is_number_word(word) || word.front() == '"' ? word : "\"" + word + "\"";
    quoted += ' ';
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\t') flush();
    else word += c;
  }
  // The last word has no blank behind it, so it has to be flushed here or it would be lost.
  flush();
  if (quoted.empty()) {
    SetError(kErrBadIndexValue);
    return false;
  }
  return resolve_index_text(m, vstring(quoted), rows, out);
}

// Positions are 0-based, so a count of 3 admits 0 to 2. The first one outside raises the error and
// ends the test; an empty list passes.
bool all_inside(const std::vector<int>& positions, int count) {
  for (int p : positions)
    if (p < 0 || p >= count) {
      SetError(kErrIndexRange);
      return false;
    }
  return true;
}

// The result is ascending whatever the order of the list. Repeats and positions outside the range
// have no effect: count 4 with {1, 1, 9} listed keeps {0, 2, 3}.
std::vector<int> all_but(int count, const std::vector<int>& listed) {
  std::vector<int> kept;
  for (int i = 0; i < count; ++i)
    if (std::find(listed.begin(), listed.end(), i) == listed.end()) kept.push_back(i);
  return kept;
}

std::vector<int> all_positions(int count) { return all_but(count, {}); }

vstring selected_labels(const LabelMatrix& m, const std::vector<int>& positions, bool rows) {
  if (!(rows ? m.HasRowLabels() : m.HasColumnLabels())) return vstring();
  std::string out;
  for (int p : positions) {
    const vstring label = rows ? m.RowLabel(p, false) : m.ColumnLabel(p, false);
    // Each position writes a quoted piece even when its label is empty, so later labels stay in
    // step with their positions.
    out += "\"" + label.str() + "\" ";
  }
  return vstring(out);
}

// Rows r and columns c of m as a new object: a column or row vector when one side has one
// position and vectorWanted says which, else a matrix; labels of the selected rows and columns.
BaseMatrix* extract(const BaseMatrix& m, const std::vector<int>& r, const std::vector<int>& c, int vectorKind) {
  // The positions must already be inside m, as nothing here checks them. Their order and repeats
  // carry over, so r = {2, 2} gives the third row twice.
  const int rows = static_cast<int>(r.size()), cols = static_cast<int>(c.size());
  BaseMatrix* out;
  if (vectorKind == kObjVector) out = new Vector(rows * cols, true, false);
  else if (vectorKind == kObjRowVector) out = new Vector(rows * cols, false, false);
  else out = new Matrix(cols, rows, false);
  double* data = out->Payload();
  // The new data is filled by columns without gaps, which is why no zero fill was asked for above.
  // Value takes the column first: r = {0, 2} and c = {1} store Value(1, 0) and then Value(1, 2).
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) data[i + static_cast<size_t>(j) * rows] = m.Value(c[static_cast<size_t>(j)], r[static_cast<size_t>(i)]);
  const vstring rowLabels = selected_labels(m, r, true), colLabels = selected_labels(m, c, false);
  if (vectorKind != kObjRowVector && !rowLabels.isNull()) out->SetRowLabels(rowLabels.optr());
  if (vectorKind != kObjVector && !colLabels.isNull()) out->SetColumnLabels(colLabels.optr());
  return out;
}

// Ownership of value passes to the result. A null value leaves the result cleared, so a failed
// build can be handed in directly.
void set_object(MemberResult& result, object* value) {
  result.Clear();
  if (!value) return;
  result.kind = MemberResult::Kind::Object;
  result.value.reset(value);
}

// The positions as 1-based numbers: a number for one, a vector for several.
void position_numbers(MemberResult& result, const std::vector<int>& positions) {
  // Positions go back to the 1-based form the user sees: {2} gives the number 3, {0, 2} a column
  // vector of 1 and 3.
  if (positions.size() == 1) {
    result.SetNumber(positions[0] + 1);
    return;
  }
  auto* out = new Vector(static_cast<int>(positions.size()), true, false);
  for (size_t i = 0; i < positions.size(); ++i) (*out)[static_cast<int>(i)] = positions[i] + 1;
  set_object(result, out);
}

}  // namespace

MemberResult& BaseMatrix::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  const int kind = TypeCode();
  const bool sym = kind == kObjSym;
  const bool rowVector = kind == kObjRowVector || (kind == kObjVector && IsRowOriented());
  const int rows = Rows(), cols = Cols();
  const std::vector<std::string> args = split_arguments(argument);
  // False when the member has no argument i or when its text does not resolve; callers then return
  // the cleared result.
  auto list = [&](size_t i, bool alongRows, std::vector<int>& out) {
    return i < args.size() && positions_of(*this, args[i], alongRows, out);
  };
  result.Clear();
  if (ErrorCode()) return result;
  std::vector<int> first, second;
  switch (code) {
    case kMemberTranspose:
      if (sym) {
        // A symmetric matrix equals its transpose, so a copy is enough.
        set_object(result, Clone());
      } else {
        // The constructor takes columns first, so passing rows, cols swaps the shape: a 2 x 3
        // source gives a 3 x 2 result.
        auto* t = new Matrix(rows, cols, false);
        // At takes the row first and Value the column first, so the same pair (j, i) names
        // mirrored places.
        for (int j = 0; j < cols; ++j)
          for (int i = 0; i < rows; ++i) t->At(j, i) = Value(j, i);
        if (kind == kObjVector || kind == kObjRowVector) {
          // The second constructor argument means column orientation, so a row vector turns into a
          // column and a column into a row. The kind test above leaves out coefficient vectors,
          // which come back as a one-row matrix.
          auto* v = new Vector(t->Length(), rowVector, false);
          std::copy(t->begin(), t->end(), v->begin());
          delete t;
          set_object(result, v);
        } else {
          set_object(result, t);
        }
      }
      return result;
    case kMemberDiag: {
      // For a matrix that is not square the diagonal ends at the shorter side: 2 x 3 gives two
      // elements.
      const int n = std::min(rows, cols);
      auto* d = new Vector(n, true, false);
      for (int i = 0; i < n; ++i) (*d)[i] = Value(i, i);
      set_object(result, d);
      return result;
    }
    case kMemberRow:
    case kMemberIRow:
      if (!list(0, true, first) || !all_inside(first, rows)) return result;
      if (code == kMemberIRow) position_numbers(result, first);
      else set_object(result, extract(*this, first, all_positions(cols), first.size() == 1 ? kObjVector : 0));
      return result;
    case kMemberCol:
    case kMemberICol:
      if (!list(0, false, first) || !all_inside(first, cols)) return result;
      if (code == kMemberICol) position_numbers(result, first);
      else if (rowVector) set_object(result, extract(*this, all_positions(rows), first, kObjRowVector));
      else set_object(result, extract(*this, all_positions(rows), first, first.size() == 1 ? kObjVector : 0));
      return result;
    case kMemberSub:
      if (!list(0, true, first) || !list(1, false, second) || !all_inside(first, rows) || !all_inside(second, cols))
        return result;
      // The cast relies on kObjSym being the kind code of TriangularMatrix alone. Other kinds give
      // a matrix here, even for a single element.
      if (sym) set_object(result, extract_by_index_lists(*static_cast<const TriangularMatrix*>(this), first, second));
      else set_object(result, extract(*this, first, second, 0));
      return result;
    case kMemberSymSub:
      // One list serves rows and columns, so positions {0, 2} pick the elements where both indices
      // are 0 or 2. Objects that are not symmetric fall through to the base class.
      if (!sym || !list(0, true, first) || !all_inside(first, rows)) break;
      set_object(result, extract_by_index_lists(*static_cast<const TriangularMatrix*>(this), first, first));
      return result;
    case kMemberDropRow:
    case kMemberDropCol:
    case kMemberDrop:
    case kMemberDropBoth: {
      const bool dropRows = code != kMemberDropCol, dropCols = code == kMemberDropCol || code == kMemberDrop || code == kMemberDropBoth;
      // Dropping one list from both sides needs equal row and column positions, so it is offered
      // for symmetric matrices only.
      if (code == kMemberDrop && !sym) break;
      if (dropRows && !list(0, true, first)) return result;
      if (code == kMemberDropCol && !list(0, false, second)) return result;
      if (code == kMemberDropBoth && !list(1, false, second)) return result;
      if (code == kMemberDrop) second = first;
      // Positions past the end are otherwise ignored when dropping, but a row vector reports an
      // error when the whole list lies past it. With 3 columns, {5} is an error and {1, 5} drops
      // just position 1.
      if (code == kMemberDropCol && rowVector && !second.empty() &&
          *std::min_element(second.begin(), second.end()) >= cols) {
        SetError(kErrIndexRange);
        return result;
      }
      const std::vector<int> r = dropRows ? all_but(rows, first) : all_positions(rows);
      const std::vector<int> c = dropCols ? all_but(cols, second) : all_positions(cols);
      // Dropping every row or column is an error, so no object with a zero dimension is made.
      if (r.empty() || c.empty()) {
        SetError(kErrNonPositiveDimension);
        return result;
      }
      if (sym) set_object(result, extract_by_index_lists(*static_cast<const TriangularMatrix*>(this), r, c));
      else set_object(result, extract(*this, r, c, rowVector && code == kMemberDropCol ? kObjRowVector : 0));
      return result;
    }
    default:
      break;
  }
  return LabelMatrix::GetAttribute(result, word, argument, code);
}
