/*
 * Turns an equation into a flat block of bytes and back, and ties that block to the workfile's
 * records. Equation::Write stores two fields, the layout version and the block's length, followed
 * by the block from EncodeEquation. On opening, read_equation_record checks the fields against the
 * stored size, fetches the block from a binary or keyed file and passes it to DecodeEquation.
 * Nothing in the block names its parts, so encoder and decoder must handle the same items in the
 * same order and widths.
 */
#include "estimation/equation/equation_record.h"

#include <cstring>
#include <limits>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/object_transfer.h"
#include "core/objects/type_words.h"
#include "core/objects/workio_file.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/record_bytes.h"
#include "estimation/optim/opt_outcome_record.h"

namespace {

using record_bytes::Reader;
using record_bytes::Writer;

constexpr int kRecordEquation = 183;
// The reader accepts this value alone, so raising it would shut out the records already stored.
// That is why later additions go at the end of the block and are recognised by the bytes left
// over.
constexpr int32_t kLayoutVersion = 1;
constexpr int64_t kFieldBytes = 8;  // layout version and the length of the data block

void write_stats(Writer& w, const SummaryStatList& list) {
  w.I32(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const SummaryStat& s = list.At(i);
    w.I32(s.id);
    w.I32(s.labelId);
    w.U8(s.display);
    w.F64(s.value);
  }
}

void read_stats(Reader& r, SummaryStatList& list) {
  // 17 is the size of one entry as write_stats lays it out: 4 + 4 for the two ids, 1 for the
  // display byte and 8 for the value.
  const uint32_t count = r.Count(17);
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    SummaryStat s;
    const int32_t id = r.I32(), label = r.I32();
    // The ids are stored in 32 bits but held in 16. Without this test a stored 65553 would be
    // narrowed to 17 and pass for another statistic. The failed flag ends the loop and makes
    // DecodeEquation refuse the record.
    if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max() ||
        label < std::numeric_limits<int16_t>::min() || label > std::numeric_limits<int16_t>::max())
      r.ok = false;
    s.id = static_cast<int16_t>(id);
    s.labelId = static_cast<int16_t>(label);
    s.display = r.U8();
    s.value = r.F64();
    list.Append(s);
  }
}

// The number of bytes under the "data" member of a keyed record (0 without one).
uint64_t keyed_block_length(IOSpecification& spec) {
  if (!spec.EnterMember("data", true)) return 0;
  // A member that was entered must be left again before returning, so that the later read of
  // "data" starts from the same level.
  const int64_t n = spec.ElementCount();
  spec.LeaveMember();
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

object* read_equation_record(diskBuffer& buffer, workIOFile& file, bool) {
  const int32_t version = buffer.GetInt("layout");
  const int32_t length = buffer.GetInt("data length");
  if (ErrorCode() != 0) return nullptr;
  const ObjEntry& e = buffer.Entry();
  // The keyed form has no byte positions: the block is the record's "data" member.
  const uint64_t stored = file.IsBinary() ? e.extraLength : keyed_block_length(file.Spec());
  // The length is given twice, in the field and by the file itself, and both must agree. The check
  // comes before the buffer is allocated, so a negative or mismatched length never sets its size.
  if (version != kLayoutVersion || length < 0 || static_cast<uint64_t>(length) != stored) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!file.IsBinary()) {
    if (length > 0 && file.Spec().ReadField(FieldKind::Bytes, bytes.data(), length, "data", nullptr) != length) {
      // A short read may come without an error of its own; one that is already pending is kept, as
      // it is more specific.
      if (ErrorCode() == 0) SetError(kErrBadWorkfile);
      return nullptr;
    }
  } else {
    // The entry's length covers the fields and the block, so the difference is where the block
    // starts. A length of 108 with an extraLength of 100 puts it 8 bytes after position.
    const uint64_t fields = static_cast<uint64_t>(e.length) - e.extraLength;
    if (length > 0 && (!file.CheckSpan(e.position + fields, static_cast<uint64_t>(length)) ||
                       !file.ReadAt(e.position + fields, length, bytes.data(), "data")))
      return nullptr;
  }
  auto eq = std::make_unique<Equation>();
  if (!DecodeEquation(bytes, *eq)) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  // Ownership passes to the caller here; on the failing paths above the half-made equation is
  // freed.
  return eq.release();
}

}  // namespace

// Each list is written as its count followed by its entries. An equation without valid estimates
// is written in the same form, with its flag at 0, so the decoder needs no second layout.
std::string EncodeEquation(const Equation& eq) {
  Writer w;
  w.Text(eq.Method());
  w.I32(static_cast<int32_t>(eq.Options().size()));
  for (const std::string& o : eq.Options()) w.Text(o);
  w.Text(eq.Spec());
  w.Text(eq.SampleText());
  w.U8(eq.HasValidEstimates() ? 1 : 0);
  const EqEstimates& r = eq.Results();
  const int k = r.CoefCount();
  w.I32(k);
  for (int j = 0; j < k; ++j) {
    w.F64(r.coefs[static_cast<size_t>(j)]);
    w.Text(r.labels[static_cast<size_t>(j)]);
  }
  // The covariance has its own count because it may be empty even when there are coefficients.
  w.I32(static_cast<int32_t>(r.covariance.size()));
  for (double v : r.covariance) w.F64(v);
  write_stats(w, r.summary);
  write_stats(w, r.unweighted);
  w.I32(static_cast<int32_t>(r.notes.size()));
  for (const std::string& n : r.notes) w.Text(n);
  w.I32(static_cast<int32_t>(r.clusterCounts.size()));
  for (int c : r.clusterCounts) w.I32(c);
  w.I64(r.estimationTime);
  w.Text(eq.MethodDetail());
  // Trailing blocks, absent from older records: the PDL lag distributions (possibly none), then
  // the keyed specification texts.
  {
    w.I32(static_cast<int32_t>(r.pdl.size()));
    for (const PdlLagTable& t : r.pdl) {
      w.Text(t.seriesText);
      w.I32(static_cast<int32_t>(t.rows.size()));
      for (const PdlLagCoef& row : t.rows) {
        w.I32(row.lag);
        w.F64(row.coef);
        w.F64(row.stdError);
      }
    }
  }
  const auto texts = eq.SpecTexts().Keyed();
  w.I32(static_cast<int32_t>(texts.size()));
  for (const auto& [key, text] : texts) {
    w.Text(key);
    w.Text(text);
  }
  return w.Take();
}

// Everything is read into locals first and eq is changed only after the last check, so a refused
// block leaves the equation as it was.
bool DecodeEquation(const std::string& bytes, Equation& eq) {
  Reader r(bytes);
  std::string method = r.Text();
  std::vector<std::string> options(r.Count(4));
  for (std::string& o : options) o = r.Text();
  std::string spec = r.Text();
  std::string sample = r.Text();
  const bool valid = r.U8() != 0;
  EqEstimates res;
  const uint32_t k = r.Count(12);
  res.coefs.resize(k);
  res.labels.resize(k);
  for (uint32_t j = 0; j < k && r.ok; ++j) {
    res.coefs[j] = r.F64();
    res.labels[j] = r.Text();
  }
  const uint32_t cells = r.Count(8);
  // The matrix is either absent or complete: with k = 3 only 0 or 9 cells are accepted. Valid
  // estimates need the full matrix, which the final check enforces.
  if (r.ok && cells != 0 && cells != k * k) r.ok = false;
  res.covariance.resize(cells);
  for (double& v : res.covariance) v = r.F64();
  read_stats(r, res.summary);
  read_stats(r, res.unweighted);
  const uint32_t notes = r.Count(4);
  for (uint32_t i = 0; i < notes && r.ok; ++i) res.notes.push_back(r.Text());
  const uint32_t clusters = r.Count(4);
  for (uint32_t i = 0; i < clusters && r.ok; ++i) res.clusterCounts.push_back(r.I32());
  res.estimationTime = r.I64();
  std::string detail = r.Text();
  // A block may end here, after the PDL terms, or after the specification texts. EncodeEquation
  // writes a text count even when there are no terms, so a term count of zero with nothing behind
  // it means a truncated block.
  if (r.ok && !r.AtEnd()) {
    const uint32_t terms = r.Count(8);
    for (uint32_t i = 0; i < terms && r.ok; ++i) {
      PdlLagTable t;
      t.seriesText = r.Text();
      // 20 bytes make one row: 4 for the lag and 8 each for the coefficient and its standard
      // error.
      const uint32_t rows = r.Count(20);
      for (uint32_t j = 0; j < rows && r.ok; ++j) {
        PdlLagCoef row;
        row.lag = r.I32();
        row.coef = r.F64();
        row.stdError = r.F64();
        t.rows.push_back(row);
      }
      res.pdl.push_back(std::move(t));
    }
    // A record of the first trailing form always has a PDL term.
    if (r.ok && terms == 0 && r.AtEnd()) r.ok = false;
  }
  EqSpecTexts texts;
  if (r.ok && !r.AtEnd()) {
    const uint32_t count = r.Count(8);
    for (uint32_t i = 0; i < count && r.ok; ++i) {
      const std::string key = r.Text();
      const std::string text = r.Text();
      // A key that the texts do not accept fails the whole record instead of being dropped.
      if (r.ok && !texts.SetKeyed(key, text)) r.ok = false;
    }
  }
  // Bytes left over are as bad as bytes missing, and estimates marked valid must have at least one
  // coefficient.
  if (!r.ok || !r.AtEnd() || (valid && (k == 0 || cells != k * k))) return false;
  eq.Restore(std::move(method), std::move(options), std::move(spec), std::move(sample), valid, std::move(res));
  eq.SetMethodDetail(detail);
  eq.SetSpecTexts(std::move(texts));
  return true;
}

void Equation::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode() != 0) return;
  const std::string bytes = EncodeEquation(*this);
  diskBuffer buffer(file, kRecordEquation, kFieldBytes);
  buffer.PutInt(kLayoutVersion, "layout");
  // The reader looks both fields up by these names, so they must match those in
  // read_equation_record. They are two 4-byte integers, which is the 8 in kFieldBytes.
  buffer.PutInt(static_cast<int32_t>(bytes.size()), "data length");
  if (ErrorCode() != 0) return;
  file.WriteEntry(&entry, kRecordEquation, &buffer, buffer.RecordSize(), bytes.data(),
                  static_cast<int64_t>(bytes.size()), static_cast<int64_t>(bytes.size()), false);
}

// Has to run before an equation is declared or a workfile holding one is opened, since both go
// through these registrations.
void register_equation_kind() {
  register_object_creator(kObjEquation, [](const ObjectCreateRequest&) -> nobject* { return new Equation(); });
  register_record_reader(kRecordEquation, read_equation_record);
  register_opt_outcome_record();  // the optimisation outcome an estimation stores
}
