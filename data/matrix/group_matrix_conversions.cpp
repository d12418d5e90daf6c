/*
 * Moves numbers and texts between series-like objects and matrix-like ones over the observations
 * of a sample. copy_matrix_series picks one of four directions from the operands' types; numeric
 * reads pass through gather_series, which builds a temporary matrix, and numeric writes pass
 * through receiving_series, which vets the target series first. GroupMatrixConversions adapts the
 * same routines to the interface that matrix assignment calls, and it takes effect once
 * install_group_matrix_conversions has run. Failures are reported through the shared error state,
 * with false or null as the companion result, so callers of the void methods must look at the
 * error state.
 */
#include "data/matrix/group_matrix_conversions.h"

#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/series_conversions.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

// Null means the object is neither a series nor a list. gather_series then falls back to the
// current workfile, while matrix_into_series refuses with an error.
workfile* page_of(nobject& seriesLike) {
  if (auto* s = dynamic_cast<series*>(&seriesLike)) return s->Page();
  if (auto* list = dynamic_cast<var_list*>(&seriesLike)) return list->Page();
  return nullptr;
}

// The included observations of the sample (the page's current one when none is given).
std::vector<int> sample_observations(workfile& page, const sample* smpl) {
  // If the page has no current sample either, smpl stays null and the whole page is taken. The
  // result holds 0-based observation numbers in ascending order.
  if (!smpl) smpl = page.CurrentSample();
  std::vector<int> obs;
  for (int i = 0; i < page.ObsCount(); ++i)
    if (!smpl || smpl->IsIncluded(i)) obs.push_back(i);
  return obs;
}

// The numeric series a series or group stands for, with their lags: all members, or the
// 1-based member alone. False with the error set.
bool member_columns(nobject& seriesLike, int member, series_list& out) {
  // A group passes its members on with their lags; member = 2 adds only the entry at index 1. A
  // lone series accepts member 0 or 1, since it is its own first member.
  if (auto* group = dynamic_cast<series_list*>(&seriesLike)) {
    if (member < 0 || member > group->Count()) {
      SetErrorText(kErrIndexRange, seriesLike.GetName(), vstring());
      return false;
    }
    for (int i = 0; i < group->Count(); ++i)
      if (member == 0 || i == member - 1) out.Add(group->Member(i), group->Lag(i), group->ItemName(i), true, -1, false);
  } else if (auto* s = dynamic_cast<series*>(&seriesLike)) {
    if (member > 1) {
      SetErrorText(kErrIndexRange, seriesLike.GetName(), vstring());
      return false;
    }
    out.Add(s, 0, vstring(), true, -1, false);
  }
  return out.CheckNumeric(true, false);
}

// The sample's observations of the series as a new matrix (a column vector for one series).
std::unique_ptr<BaseMatrix> gather_series(nobject& source, const MatrixSeriesCopy& how) {
  workfile* page = page_of(source);
  if (!page) page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  series_list list(page);
  if (!member_columns(source, how.sourceMember, list)) return nullptr;
  const std::vector<LaggedColumn> columns = list.ColumnTable();
  std::vector<int> rows;
  // rows maps each matrix row to a page observation. An NA in one column drops the observation for
  // all columns, which keeps the rows aligned: with observations 0 to 3 and an NA at 2, rows is
  // {0, 1, 3} and matrix row 2 holds observation 3.
  for (int t : sample_observations(*page, how.smpl)) {
    bool hasNA = false;
    for (const LaggedColumn& column : columns) hasNA = hasNA || IsNA(column.At(t));
    if (!(how.dropNA && hasNA)) rows.push_back(t);
  }
  const int k = static_cast<int>(columns.size()), n = static_cast<int>(rows.size());
  if (n == 0) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  std::unique_ptr<BaseMatrix> values;
  if (k == 1) values = std::make_unique<Vector>(n, true, false);
  else values = std::make_unique<Matrix>(k, n, false);
  // A constructor has no return value to test, so the error state is checked before the elements
  // are written.
  if (ErrorCode()) return nullptr;
  for (int c = 0; c < k; ++c)
    for (int r = 0; r < n; ++r) *values->Element(c, r) = columns[static_cast<size_t>(c)].At(rows[static_cast<size_t>(r)]);
  return values;
}

// The values are gathered into a separate matrix first, so a failed read leaves the target as it
// was. When how.resizeAllowed is false, AssignFrom is told not to change the target's size.
bool series_into_matrix(BaseMatrix& target, nobject& source, const MatrixSeriesCopy& how) {
  std::unique_ptr<BaseMatrix> values = gather_series(source, how);
  if (!values) return false;
  target.AssignFrom(values.get(), how.resizeAllowed, false);
  return !ErrorCode();
}

// The series that receive a matrix's columns: the series itself, or the group's members (or the
// 1-based member alone). Each must be a modifiable numeric series read without a lag.
bool receiving_series(nobject& target, int member, std::vector<series*>& out) {
  // The whole list is vetted before matrix_into_series stores its first value, so a lagged or
  // locked member late in a group cannot leave the earlier members already overwritten.
  series_list list(page_of(target));
  if (!member_columns(target, member, list)) return false;
  for (int i = 0; i < list.Count(); ++i) {
    series* s = list.GetMember(i);
    if (!s) return false;
    if (list.Lag(i) != 0) {
      SetErrorText(kErrLagInConversion, list.ItemName(i), vstring());
      return false;
    }
    if (!s->CanModify()) {
      SetErrorText(kErrMayNotModify, s->GetName(), vstring());
      return false;
    }
    out.push_back(s);
  }
  return true;
}

// The page, the receivers, the column count and the row count are all checked before the write
// loop. Keep new checks above that loop, because values already stored are not rolled back.
bool matrix_into_series(nobject& target, BaseMatrix& source, const MatrixSeriesCopy& how) {
  workfile* page = page_of(target);
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  std::vector<series*> receivers;
  if (!receiving_series(target, how.targetMember, receivers)) return false;
  // A row vector's elements go down the sample like a column's.
  const bool rowVector = source.TypeCode() == kObjRowVector;
  // A row vector of 5 elements counts as 1 column of 5 rows, so it needs one receiving series and
  // at least 5 sample observations.
  const int cols = rowVector ? 1 : source.Cols();
  const int rows = rowVector ? source.Length() : source.Rows();
  if (cols != static_cast<int>(receivers.size())) {
    SetError(kErrSizeMismatch);
    return false;
  }
  const std::vector<int> obs = sample_observations(*page, how.smpl);
  if (rows > static_cast<int>(obs.size())) {
    SetErrorText(kErrNotSampleLength, source.GetName(), vstring());
    return false;
  }
  for (int c = 0; c < cols; ++c) {
    series& s = *receivers[static_cast<size_t>(c)];
    for (int r = 0; r < rows; ++r)
      s.SetValue(obs[static_cast<size_t>(r)], rowVector ? source.Payload()[r] : source.Value(c, r));
    // Marking and notifying come after the series' last row, so dependents are told once per
    // series and not while it is half filled.
    s.MarkModified();
    if (ObjectHolder* holder = s.GetHolder()) holder->NotifyDependents(s);
  }
  return true;
}

// The copy's sample, else the current sample of the alpha series' page; error 20 without one.
const sample* sample_of(const seriesAlpha& alpha, const MatrixSeriesCopy& how) {
  workfile* page = alpha.Page();
  const sample* smpl = how.smpl ? how.smpl : (page ? page->CurrentSample() : nullptr);
  if (!smpl) SetError(kErrNoWorkfile);
  return smpl;
}

bool alpha_into_svector(vecAlpha& target, seriesAlpha& source, const MatrixSeriesCopy& how) {
  const sample* smpl = sample_of(source, how);
  if (!smpl) return false;
  // The texts go into a temporary vector that the unique_ptr frees on every exit. The target is
  // touched only after the size and permission checks pass.
  std::unique_ptr<vecAlpha> texts(vecAlpha::FromAlphaSeries(source, *smpl, 0));
  if (!texts) return false;
  if (texts->Count() != target.Count() && !how.resizeAllowed) {
    SetError(kErrResizeNotAllowed);
    return false;
  }
  if (!target.CanModify()) {
    SetErrorText(kErrMayNotModify, target.GetName(), vstring());
    return false;
  }
  target.CopyTextsFrom(*texts);
  return !ErrorCode();
}

// The permission check must come before ToAlphaSeries, which is handed the target itself to fill.
// Both a null result and a pending error count as failure.
bool svector_into_alpha(seriesAlpha& target, vecAlpha& source, const MatrixSeriesCopy& how) {
  const sample* smpl = sample_of(target, how);
  if (!smpl) return false;
  if (!target.CanModify()) {
    SetErrorText(kErrMayNotModify, target.GetName(), vstring());
    return false;
  }
  return source.ToAlphaSeries(*smpl, 0, &target) != nullptr && !ErrorCode();
}

// A link is classed by the type it points to, so copy_matrix_series routes a link to a series like
// a series.
int type_of(const nobject& obj) { return obj.TypeCode() == kObjLink ? obj.TargetTypeCode() : obj.TypeCode(); }

// Most callbacks run through convert with default options: resizing allowed, the current sample,
// all members and NAs kept. GroupToMatrix and SeriesToVector have their own paths because they
// carry an NA option, and they hand operands they do not handle to the base class.
class GroupMatrixConversions final : public SeriesConversions {
public:
  void GroupToMatrix(BaseMatrix& target, object& list, bool append, bool keepNA) override {
    auto* source = dynamic_cast<nobject*>(&list);
    if (!source) return SeriesConversions::GroupToMatrix(target, list, append, keepNA);
    MatrixSeriesCopy how;
    how.dropNA = !keepNA;
    if (!append) {
      series_into_matrix(target, *source, how);
      return;
    }
    // The group's columns go to the right of the target's own, over as many rows.
    std::unique_ptr<BaseMatrix> values = gather_series(*source, how);
    if (!values) return;
    // Appending needs equal row counts, and gather_series may have dropped observations with NAs,
    // so the count is compared after gathering.
    if (values->Rows() != target.Rows()) {
      SetError(kErrMatrixSize);
      return;
    }
    // The old column count is read before Resize changes it. With 2 existing columns and 3 series
    // the target grows to 5, and the series fill columns 2 to 4.
    const int first = target.Cols();
    if (!target.Resize(first + values->Cols(), target.Rows(), 0.0, true)) return;
    for (int c = 0; c < values->Cols(); ++c)
      for (int r = 0; r < values->Rows(); ++r) *target.Element(first + c, r) = values->Value(c, r);
    target.MarkModified();
  }
  void MatrixToGroup(object& group, const BaseMatrix& source) override { convert(group, source); }
  void VectorToSeries(const BaseMatrix& vector, object& target) override { convert(target, vector); }
  BaseMatrix* SeriesToVector(object& source, bool dropNA) override {
    auto* s = dynamic_cast<series*>(&source);
    if (!s || s->IsAlpha()) return SeriesConversions::SeriesToVector(source, dropNA);
    // release passes ownership of the new vector to the caller.
    return s->ToVector(nullptr, dropNA ? 1 : 0, 0).release();
  }
  void SvectorToAlpha(object& svector, object& alpha) override { convert(alpha, svector); }
  void AlphaToSvector(object& alpha, object& svector) override { convert(svector, alpha); }

private:
  static void convert(object& target, const object& source) {
    auto* t = dynamic_cast<nobject*>(&target);
    // The const is cast away only because copy_matrix_series takes both operands by non-const
    // reference. Pointer casts yield null for an object of another kind, which leads to the error
    // below.
    auto* s = dynamic_cast<nobject*>(const_cast<object*>(&source));
    if (t && s) copy_matrix_series(*t, *s, MatrixSeriesCopy{});
    else SetError(kErrNotForThisType);
  }
};

}  // namespace

bool copy_matrix_series(nobject& target, nobject& source, const MatrixSeriesCopy& how) {
  // An error already pending stops the copy before either operand is touched.
  if (ErrorCode()) return false;
  const int sourceType = type_of(source), targetType = type_of(target);
  auto* targetMatrix = dynamic_cast<BaseMatrix*>(&target);
  auto* sourceMatrix = dynamic_cast<BaseMatrix*>(&source);
  const bool seriesSource = sourceType == kObjSeries || sourceType == kObjGroup;
  const bool seriesTarget = targetType == kObjSeries || targetType == kObjGroup;
  if (seriesSource && targetMatrix) return series_into_matrix(*targetMatrix, source, how);
  if (sourceMatrix && seriesTarget) return matrix_into_series(target, *sourceMatrix, how);
  // The source's type decides which operand is tried as the alpha series and which as the svector.
  // If either cast fails, the pair is unsupported and control falls through to the operand type
  // error.
  auto* alpha = dynamic_cast<seriesAlpha*>(sourceType == kObjAlpha ? &source : &target);
  auto* svector = dynamic_cast<vecAlpha*>(sourceType == kObjAlpha ? &target : &source);
  if (alpha && svector && sourceType == kObjAlpha) return alpha_into_svector(*svector, *alpha, how);
  if (alpha && svector) return svector_into_alpha(*alpha, *svector, how);
  operand_type_error(kOperatorConvert, sourceType, targetType);
  return false;
}

void install_group_matrix_conversions() {
  // The static object lives until the program ends, so the registered pointer stays valid, and a
  // repeated call registers the same object again.
  static GroupMatrixConversions conversions;
  set_series_conversions(&conversions);
}
