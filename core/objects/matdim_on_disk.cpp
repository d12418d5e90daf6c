/*
 * Converts the dimension block of a matrix record between memory and its two stored forms: a fixed
 * run of words, and named members from which missing values are worked out. Read and Put have to
 * agree on order and names. matrix_data_size reads a block through the same class to tell how many
 * data bytes follow, and raises a shared depth counter while it does so.
 */
#include "core/objects/matdim_on_disk.h"

#include "core/errors/error_state.h"
#include "core/objects/record_types.h"

namespace {
int g_nestedLookup = 0;

// Counts by scope, so nested lookups add up and an early return still lowers the depth.
struct NestedLookup {
  NestedLookup() { ++g_nestedLookup; }
  ~NestedLookup() { --g_nestedLookup; }
};
}  // namespace

int nested_lookup_depth() { return g_nestedLookup; }

void matdimOnDisk::Read(diskBuffer& buffer) {
  if (!buffer.Keyed()) {
    // The words carry no names here, so this order must match Put: five of 4 bytes and one of 2
    // make the 22 bytes of kMatdimBytes.
    rows = static_cast<uint32_t>(buffer.GetInt());
    columns = static_cast<uint32_t>(buffer.GetInt());
    extra = static_cast<uint32_t>(buffer.GetInt());
    sampleAdjustment = static_cast<uint32_t>(buffer.GetInt());
    size = static_cast<uint32_t>(buffer.GetInt());
    info = static_cast<uint16_t>(buffer.GetShort());
  } else {
    IOSpecification& spec = buffer.File()->Spec();
    columns = static_cast<uint32_t>(buffer.GetInt("columns", 1));
    if (spec.HasMember("rows")) {
      rows = static_cast<uint32_t>(buffer.GetInt("rows", 0));
    } else {
      std::string type;
      if (spec.HasMember("_type") && spec.ReadText("_type", type) && record_type_code(type.c_str()) == kRecTriMatrix) {
        // A triangular matrix is square, and its stored values do not fill rows times columns, so
        // dividing their count would give a wrong result.
        rows = columns;
      } else {
        int64_t count = 0;
        if (spec.HasMember("data") && spec.EnterMember("data", true)) {
          count = spec.ElementCount();
          spec.LeaveMember();
        }
        const int64_t cols = columns ? columns : 1;
        // Rounds up: 7 values in 3 columns give (7 + 2) / 3 = 3 rows, and no data gives 0. cols is
        // at least 1, which keeps the division valid for a column count of 0.
        rows = static_cast<uint32_t>((count + cols - 1) / cols);
      }
    }
    extra = static_cast<uint32_t>(buffer.GetInt("extra", 0));
    sampleAdjustment = static_cast<uint32_t>(buffer.GetInt("sample adj", 0));
    // Has to follow the row count, which is the fallback for a missing size.
    size = static_cast<uint32_t>(buffer.GetInt("size", static_cast<int32_t>(rows)));
    info = static_cast<uint16_t>(buffer.GetShort("info", 0));
  }
  if (buffer.File() && buffer.File()->Version() < 800463) extra = 0;
}

void matdimOnDisk::Put(diskBuffer& buffer) const {
  if (!buffer.Keyed()) {
    buffer.PutInt(static_cast<int32_t>(rows));
    buffer.PutInt(static_cast<int32_t>(columns));
    buffer.PutInt(static_cast<int32_t>(extra));
    buffer.PutInt(static_cast<int32_t>(sampleAdjustment));
    buffer.PutInt(static_cast<int32_t>(size));
    buffer.PutShort(static_cast<int16_t>(info));
    return;
  }
  buffer.PutInt(static_cast<int32_t>(columns), "columns", 1);
  buffer.PutInt(static_cast<int32_t>(extra), "extra", 0);
  buffer.PutInt(static_cast<int32_t>(sampleAdjustment), "sample adj", 0);
  // This form stores no row count, and a size equal to it is left out because Read falls back to
  // the rows.
  if (size != 0 && size != rows) buffer.PutInt(static_cast<int32_t>(size), "size", 0);
  buffer.PutShort(static_cast<int16_t>(info), "info", 0);
}

void matdimOnDisk::WriteElement(IOSpecification& spec) {
  if (!spec.IsBinary()) return;
  const uint32_t words[5] = {rows, columns, extra, sampleAdjustment, size};
  spec.WriteField(FieldKind::UInt32, words, 5, nullptr, nullptr);
  spec.WriteField(FieldKind::UInt16, &info, 1, nullptr, nullptr);
}

uint32_t matdimOnDisk::ApplyTo(MatrixDimensions& d) const {
  d.rows = rows;
  d.columns = columns;
  d.sampleAdjustment = sampleAdjustment;
  d.size = size;
  d.info = info;
  return extra;
}

int64_t matrix_data_size(diskBuffer& buffer) {
  NestedLookup scope;
  buffer.SetCursor(0);
  const matdimOnDisk block(buffer);
  buffer.SetCursor(0);
  if (ErrorCode() != 0) return 0;
  const int64_t values = static_cast<int64_t>(block.size) * 8;
  // Each value takes 8 bytes, and records other than triangular ones hold 8 more per column: size
  // 6 with 3 columns gives 48 + 24 = 72. The casts widen before multiplying, so large counts do
  // not overflow 32 bits.
  return buffer.Entry().type == kRecTriMatrix ? values : values + static_cast<int64_t>(block.columns) * 8;
}
