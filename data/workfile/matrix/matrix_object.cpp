// The matrix interface defaults, the named numeric object and the shared matrix base.
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"

// ---- kind tests ----

bool is_matrix_type(int type, bool withSym, bool withLists, bool withAny) {
  // The kinds in the first group pass whatever the flags say; each of the others passes only when
  // the caller sets its flag.
  switch (type) {
    case kObjMatrix: case kObjVector: case kObjCoef: case kObjSeries: case kObjLink: case kObjRowVector:
      return true;
    case kObjSym: return withSym;
    case kObjCoefList: case kObjGroup: case kObjMatVecList: return withLists;
    case kObjMatrixLike: return withAny;
    default: return false;
  }
}

// Equal kinds pass at once, series to series included. Between different kinds a series on either
// side is refused, so a matrix can go to a vector but a series cannot.
bool directly_copyable(int sourceType, int targetType) {
  if (sourceType == targetType && is_matrix_type(sourceType, true)) return true;
  return sourceType != kObjSeries && targetType != kObjSeries && is_matrix_type(sourceType) &&
         is_matrix_type(targetType);
}

bool matrix_size_allowed(int64_t cols, int64_t rows) {
  // Each column is charged one double more than its rows: 100 columns of 999 rows count as 800,000
  // bytes. Negative sizes raise the same error, while zero passes.
  if (cols < 0 || rows < 0 || cols * (rows + 1) * 8 > kMatrixByteLimit) {
    SetError(kErrTooLarge);
    return false;
  }
  return true;
}

bool symmetric_size_allowed(int64_t n) {
  // Only the packed triangle is counted: order 4 needs 10 doubles, or 80 bytes.
  if (n < 0 || n * (n + 1) / 2 * 8 > kMatrixByteLimit) {
    SetError(kErrTooLarge);
    return false;
  }
  return true;
}

// ---- vmatrix defaults ----

double* const* vmatrix::ColumnTable(int offset) { return BuildColumnTable(offset); }

// A kind that offers column pointers must override this; reaching the default is an internal error
// and gives null.
double* const* vmatrix::BuildColumnTable(int offset) {
  SetError(kErrInternalProgram);
  return nullptr;
}

int vmatrix::Cols() const {
  SetError(kErrNotForThisType);
  return 0;
}

int vmatrix::Rows() const {
  SetError(kErrNotForThisType);
  return 0;
}

// With report off this raises nothing itself, but a kind that lacks its own Cols or Rows still
// raises their error.
bool vmatrix::CheckIndex(int col, int row, bool report) const {
  if (col >= 0 && col < Cols() && row >= 0 && row < Rows()) return true;
  if (report) SetError(kErrIndexRange);
  return false;
}

bool vmatrix::CheckRow(int row, bool report) const {
  if (row >= 0 && row < Rows()) return true;
  if (report) SetError(kErrIndexRange);
  return false;
}

// The default is given whether or not it is wanted: column 0 is C1.
vstring vmatrix::ColumnLabel(int col, bool defaultWanted) const { return vstring("C" + std::to_string(col + 1)); }

// ---- nvMatrix ----

namespace {

// The display format record: three sub-formats of -9 digits, automatic width.
void default_display_format(uint8_t* f) {
  const int16_t digits = -9;
  // The three values fill bytes 0 to 5; the rest keep the zeros of the member's initializer.
  for (int i = 0; i < 3; ++i) std::memcpy(f + 2 * i, &digits, 2);
}

}  // namespace

// While an error is pending the request is ignored and the block holds only the header and one
// double, 32 bytes.
nvMatrix::nvMatrix(uint64_t dataBytes) : nobject(ErrorCode() ? sizeof(MatrixDataHeader) + 8 : dataBytes) {
  default_display_format(displayFormat_);
}

int nvMatrix::Cols() const {
  SetError(kErrNotForThisType);
  return 0;
}

int nvMatrix::Rows() const {
  SetError(kErrNotForThisType);
  return 0;
}

double* const* nvMatrix::ColumnTable(int offset) {
  // Only the table for offset 0 is reused. Its pointers lead into the payload, so whatever moves
  // or resizes the payload must clear the cache first.
  if (offset == 0 && !columnCache_.empty()) return columnCache_.data();
  return BuildColumnTable(offset);
}

bool nvMatrix::IsNumeric() const {
  SetError(kErrNotForThisType);
  return false;
}

// ---- BaseMatrix ----

BaseMatrix::BaseMatrix(int64_t count, int64_t extraBytes, bool zeroFill)
    : LabelMatrix(sizeof(MatrixDataHeader) +
                  static_cast<uint64_t>(std::max<int64_t>(0, extraBytes)) +
                  static_cast<uint64_t>(ErrorCode() || count < 0 ? 0 : count) * 8) {
  // A negative extra size was counted as 0 in the allocation above and is reported only now.
  if (extraBytes < 0) SetError(kErrSizeError);
  // The sizes are not written here, so the constructor of each kind has to set them before Length
  // or end is used.
  if (MatrixDataHeader* h = DataHeader()) {
    h->flags = 0;
    h->origin = 0;
  }
  if (zeroFill && Payload()) {
    // Capacity comes from the size of the block, so it works here before a length has been set.
    const int64_t n = Capacity();
    for (int64_t i = 0; i < n; ++i) Payload()[i] = 0.0;
  }
}

double* BaseMatrix::Payload() const {
  return TypeData() ? reinterpret_cast<double*>(static_cast<char*>(TypeData()) + sizeof(MatrixDataHeader))
                    : nullptr;
}

void BaseMatrix::SetRowOriented(bool row) {
  // Only bit 0 changes; the other flag bits are kept.
  if (MatrixDataHeader* h = DataHeader()) h->flags = row ? (h->flags | 1) : (h->flags & ~1);
}

int64_t BaseMatrix::Capacity() const {
  const uint64_t fixed = sizeof(NobHeader) + sizeof(MatrixDataHeader);
  const uint64_t bytes = DataBytes();
  // The block size includes both headers, so they come off first; 80 bytes beyond them hold 10
  // doubles. This can exceed Length when the block has spare room.
  return bytes > fixed ? static_cast<int64_t>((bytes - fixed) / 8) : 0;
}

void BaseMatrix::SetDims(int cols, int rows, int length) {
  // The cache goes even when a pending error then leaves the old sizes in place.
  ClearColumnCache();
  if (ErrorCode()) return;
  MatrixDataHeader* h = DataHeader();
  if (!h) return;
  h->rows = rows;
  h->cols = cols;
  // A length of 0 is derived for full storage: 3 rows and 2 columns give 6. Packed storage has to
  // pass its own count, as order 3 holds 6 doubles and not 9.
  h->length = (length == 0 && rows > 0 && cols > 0) ? rows * cols : length;
}

bool BaseMatrix::ReallocatePayload(int64_t count) {
  // The block may move, so the cached column pointers are dropped before the resize. The header
  // sizes are not updated here; the caller follows with SetDims.
  ClearColumnCache();
  return ResizeData(sizeof(MatrixDataHeader) + static_cast<uint64_t>(count) * 8);
}

bool BaseMatrix::CheckIndex(int col, int row, bool report) const {
  if (col >= 0 && col < Cols() && row >= 0 && row < Rows()) return true;
  if (report)
    SetErrorText(kErrInvalidIndex, "(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")",
                 "matrix " + GetName());
  return false;
}

bool BaseMatrix::CheckRow(int row, bool report) const {
  if (row >= 0 && row < Rows()) return true;
  if (report) SetErrorText(kErrInvalidIndex, "Row " + std::to_string(row + 1), "matrix " + GetName());
  return false;
}

vstring BaseMatrix::ColumnName(int col, bool nameWanted) const {
  // A single column goes by the name of the object itself, ahead of any column label.
  if (Cols() == 1) return nameWanted ? GetName() : GetDisplayName();
  if (ShowLabels() && HasColumnLabels()) {
    vstring label = LabelMatrix::ColumnLabel(col, false);
    if (!label.isNull()) return label;
  }
  return vstring("C" + std::to_string(col + 1));
}

double BaseMatrix::Value(int col, int row) const {
  // Returning NA while an error is pending lets loops over elements run to their end without
  // reading the payload.
  if (ErrorCode()) return dNA;
  const double* p = Element(col, row);
  return p ? *p : dNA;
}

int BaseMatrix::RecordDataCode() const {
  SetError(kErrNoRecordCode);
  return 9;
}

void BaseMatrix::Fill(double value) {
  double* p = Payload();
  if (!p) return;
  // This covers the whole capacity, so spare doubles behind the last element are filled too.
  const int64_t n = Capacity();
  for (int64_t i = 0; i < n; ++i) p[i] = value;
  MarkModified();
}

// An empty object has neither an NA nor a value, so this and HasValue are both false for it.
bool BaseMatrix::HasNA() const {
  for (const double* p = begin(); p != end(); ++p)
    if (IsNA(*p)) return true;
  return false;
}

bool BaseMatrix::HasValue() const {
  for (const double* p = begin(); p != end(); ++p)
    if (!IsNA(*p)) return true;
  return false;
}

bool BaseMatrix::CheckNoNA() const {
  if (!HasNA()) return true;
  SetError(kErrNAFound);
  return false;
}

void BaseMatrix::ReplaceValue(double from, double to) {
  // NA is matched through IsNA and other values by equality. The test on from is made once, before
  // the loop.
  const bool fromNA = IsNA(from);
  for (double* p = begin(); p != end(); ++p)
    if (fromNA ? IsNA(*p) : *p == from) *p = to;
  MarkModified();
}

void BaseMatrix::Negate() {
  for (double* p = begin(); p != end(); ++p) *p *= -1.0;
  MarkModified();
}

BaseMatrix* BaseMatrix::ToVector() const {
  if (Rows() > 1 && Cols() > 1) {
    SetError(kErrTwoDimensional);
    return nullptr;
  }
  const int n = std::max(Rows(), Cols());
  // A single column gives a column vector, 1 x 1 included; a single row gives a row vector.
  auto* v = new Vector(n, Cols() == 1, false);
  // If creating the vector raised an error the copy is skipped and the vector is still returned,
  // so callers check the error state and not just for null. The caller owns it.
  if (!ErrorCode()) std::memcpy(v->Payload(), Payload(), static_cast<size_t>(Length()) * 8);
  return v;
}

// This changes the elements in place without marking the object modified, unlike Fill and
// ReplaceValue; decode_stored_na puts the NAs back.
void encode_stored_na(BaseMatrix& m) {
  for (double* p = m.begin(); p != m.end(); ++p)
    if (IsNA(*p)) *p = kStoredNA;
}

void decode_stored_na(BaseMatrix& m) {
  for (double* p = m.begin(); p != m.end(); ++p)
    if (*p == kStoredNA) *p = dNA;
}
