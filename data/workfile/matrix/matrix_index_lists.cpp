/*
 * Turns index text or an index object into 0-based row or column positions, and deletes or
 * extracts by such lists. Text goes word by word through resolve_index_text, which hands named
 * objects to resolve_index_object; both append to the caller's vector and leave earlier entries in
 * it when a later item fails. Failure travels as a pending error plus a false or null return, so
 * the positions count only after true.
 */
#include "data/workfile/matrix/matrix_index_lists.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"

namespace {

// An unknown label shows only in the pending error, so the error state and not the index decides;
// an error pending from before also gives false.
bool append_label(const LabelMatrix& m, const vstring& label, bool rows, std::vector<int>& out) {
  const int index = rows ? m.RowIndex(label, true) : m.ColumnIndex(label, true);
  if (ErrorCode()) return false;
  out.push_back(index);
  return true;
}

// Default names such as R3 stand in for missing labels, so that later words keep matching their
// positions.
vstring labels_of(const LabelMatrix& m, const std::vector<int>& positions, bool rows) {
  std::string out;
  for (int p : positions) out += (rows ? m.RowLabel(p, true) : m.ColumnLabel(p, true)).str() + " ";
  return vstring(out);
}

}  // namespace

bool resolve_index_object(const LabelMatrix& m, const object* item, bool rows, std::vector<int>& out) {
  if (!item) {
    SetError(kErrInternalProgram);
    return false;
  }
  const int type = item->TypeCode();
  if (type == kObjVector || type == kObjRowVector) {
    const auto& v = static_cast<const BaseMatrix&>(*item);
    for (const double* p = v.begin(); p != v.end(); ++p) {
      if (IsNA(*p) || *p <= 0.0) {
        SetError(kErrBadIndexValue);
        return false;
      }
      // Fractions round down after the shift to 0-based: 2.7 gives floor(1.7) = 1. The upper bound
      // is not tested here.
      out.push_back(static_cast<int>(std::floor(*p - 1.0)));
    }
    return true;
  }
  if (type == kObjScalar) {
    out.push_back(static_cast<int>(static_cast<const Scalar&>(*item).Value()) - 1);
    return true;
  }
  if (type == kObjStringObj) {
    const vstring& text = static_cast<const vstring_tb&>(*item).Text();
    // The words of a string object are taken as labels, not as object names, so resolving cannot
    // recurse.
    for (int i = 1; i <= text.WCount(); ++i)
      if (!append_label(m, text.Word(i), rows, out)) return false;
    return true;
  }
  SetError(kErrNonNumeric);
  return false;
}

bool resolve_index_text(const LabelMatrix& m, const vstring& text, bool rows, std::vector<int>& out) {
  const int n = text.WCount();
  for (int i = 1; i <= n; ++i) {
    const vstring quoted = text.WordQ(i);
    const vstring word = text.Word(i);
    // The quotes decide the meaning: a quoted "3" is looked up as a label, a bare 3 becomes
    // position 2.
    if (quoted.at(0) == '"') {
      if (!append_label(m, word, rows, out)) return false;
    } else if (word.number()) {
      out.push_back(static_cast<int>(word.dval()) - 1);
    } else {
      vstring name = word;
      name.upr();
      ObjectHolder* page = object_environment().CurrentPage();
      nobject* obj = page ? page->FindObject(name) : nullptr;
      if (!obj) {
        SetErrorText(kErrNotDefined, name, "");
        return false;
      }
      if (!resolve_index_object(m, obj, rows, out)) return false;
    }
  }
  return true;
}

bool delete_by_label_text(BaseMatrix& m, bool rows, const vstring& text) {
  vstring trimmed = text;
  trimmed.trim();
  if (trimmed.isNull()) {
    SetError(kErrEmptyRangeSpec);
    return false;
  }
  std::vector<int> positions;
  if (!resolve_index_text(m, trimmed, rows, positions)) return false;
  return m.DeleteRowsCols(rows, positions);
}

nobject* extract_by_index_lists(const TriangularMatrix& s, std::vector<int> rows, std::vector<int> cols) {
  if (ErrorCode()) return nullptr;
  if (rows.size() == 1 && cols.size() == 1) {
    if (rows[0] < 0 || rows[0] >= s.Rows() || cols[0] < 0 || cols[0] >= s.Cols()) {
      SetError(kErrIndexRange);
      return nullptr;
    }
    return new Scalar(s.At(rows[0], cols[0]));
  }
  // set_intersection needs sorted input, and the sort also fixes the order of the result:
  // positions 2, 0 come out as 0, 2. The lists are copies, so the caller's order survives.
  std::sort(rows.begin(), rows.end());
  std::sort(cols.begin(), cols.end());
  for (int p : rows)
    if (p < 0 || p >= s.Order()) {
      SetError(kErrIndexRange);
      return nullptr;
    }
  for (int p : cols)
    if (p < 0 || p >= s.Order()) {
      SetError(kErrIndexRange);
      return nullptr;
    }
  std::vector<int> common;
  std::set_intersection(rows.begin(), rows.end(), cols.begin(), cols.end(), std::back_inserter(common));
  BaseMatrix* result;
  const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(cols.size());
  // The intersection is as long as the longer list only when both lists are equal. Rows {0,2} and
  // columns {0,2} share 2 of 2; rows {0,1,2} and columns {0,2} share 2 of 3 and give a Matrix of 2
  // columns and 3 rows.
  if (common.size() == std::max(rows.size(), cols.size())) result = new TriangularMatrix(nr);
  else result = new Matrix(nc, nr);
  for (int c = 0; c < nc; ++c)
    for (int r = 0; r < nr; ++r) *result->Element(c, r) = s.At(rows[static_cast<size_t>(r)], cols[static_cast<size_t>(c)]);
  if (s.HasRowLabels()) result->SetRowLabels(labels_of(s, rows, true).optr());
  // SetRowLabels has already filled both label lists of a symmetric result.
  if (s.HasColumnLabels() && result->TypeCode() != kObjSym) result->SetColumnLabels(labels_of(s, cols, false).optr());
  return result;
}
