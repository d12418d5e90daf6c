/*
 * Saves matrix objects as workfile records and loads them back. Saving swaps NA for its stored
 * marker in a copy of the elements, then hands the dimension block and the doubles to the file as
 * one entry. Loading checks the block against the entry's payload length, creates the object that
 * the type code calls for, reads the doubles straight into it and turns markers back into NA. One
 * reader serves all four type codes.
 */
#include "data/workfile/matrix/matrix_records.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/matdim_on_disk.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

constexpr int kRecordCoef = 12;
constexpr int kRecordMatrix = 13;
constexpr int kRecordVector = 14;
constexpr int kRecordSym = 15;

BaseMatrix* new_matrix_of_record(int type, const matdimOnDisk& d) {
  const int rows = static_cast<int>(d.rows), cols = static_cast<int>(d.columns);
  switch (type) {
    case kRecordCoef: return new coefficient(rows);
    case kRecordMatrix: return new Matrix(cols, rows, false);
    // Bit 0 of info selects the form sized by the column count; info 0 with 5 rows gives length 5.
    case kRecordVector: return (d.info & 1) ? new Vector(cols, false, false) : new Vector(rows, true, false);
    case kRecordSym: return new TriangularMatrix(rows);
    default: return nullptr;
  }
}

}  // namespace

void BaseMatrix::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  const int type = RecordDataCode();
  if (ErrorCode()) return;
  diskBuffer buffer(file, type, kMatdimBytes);
  MatrixDimensions d;
  d.rows = static_cast<uint32_t>(Rows());
  d.columns = static_cast<uint32_t>(Cols());
  d.sampleAdjustment = static_cast<uint32_t>(Origin());
  d.size = static_cast<uint32_t>(Length());
  d.info = DataHeader() ? DataHeader()->flags : 0;
  matdimOnDisk(d).Put(buffer);
  if (ErrorCode()) return;
  // The swap works on a copy so that the live object keeps its NA elements.
  std::vector<double> stored(begin(), end());
  for (double& v : stored)
    if (IsNA(v)) v = kStoredNA;
  file.WriteEntry(&entry, type, &buffer, buffer.RecordSize(), stored.data(), static_cast<int64_t>(stored.size()) * 8,
                  static_cast<int64_t>(stored.size()), false, FieldKind::Double);
}

object* read_matrix_record(diskBuffer& buffer, workIOFile& file, bool) {
  matdimOnDisk d(buffer);
  if (ErrorCode()) return nullptr;
  const ObjEntry& e = buffer.Entry();
  const int type = e.type;
  const bool symmetric = type == kRecordSym;
  // A symmetric record stores one triangle: order 3 needs 3 * 4 / 2 = 6 doubles, 48 bytes, where a
  // full 3 x 3 matrix needs 9.
  const uint64_t expected = symmetric ? uint64_t{d.rows} * (d.rows + 1) / 2 : uint64_t{d.rows} * d.columns;
  const bool shapeOk = symmetric ? d.rows == d.columns : (type != kRecordVector && type != kRecordCoef) ||
                                                             d.rows == 1 || d.columns == 1;
  if (!shapeOk || d.size != expected || e.extraLength != expected * 8 || d.rows > 0x7FFFFFFF ||
      d.columns > 0x7FFFFFFF) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  std::unique_ptr<BaseMatrix> m(new_matrix_of_record(type, d));
  if (!m || ErrorCode()) return nullptr;
  // The doubles end the record, so they start where the remaining fields stop.
  const uint64_t fields = static_cast<uint64_t>(e.length) - e.extraLength;
  if (!file.CheckSpan(e.position + fields, e.extraLength)) return nullptr;
  if (e.extraLength && !file.ReadAt(e.position + fields, e.extraLength, m->Payload(), nullptr)) return nullptr;
  decode_stored_na(*m);
  return m.release();
}

void register_matrix_record_readers() {
  for (int type : {kRecordCoef, kRecordMatrix, kRecordVector, kRecordSym}) register_record_reader(type, read_matrix_record);
}
