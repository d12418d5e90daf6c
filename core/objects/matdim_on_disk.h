#pragma once
// The dimension block that opens every matrix, vector and series record: rows, columns, a
// further word, the sample adjustment, the number of stored values and the information word.
#include <cstdint>

#include "core/objects/disk_buffer.h"

struct MatrixDimensions {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t sampleAdjustment = 0;
  uint32_t size = 0;
  uint16_t info = 0;
};

inline constexpr int kMatdimBytes = 22;

class matdimOnDisk : public IElementWrite {
public:
  explicit matdimOnDisk(const MatrixDimensions& d)
      : rows(d.rows), columns(d.columns), sampleAdjustment(d.sampleAdjustment), size(d.size), info(d.info) {}
  // Reads the block from a record buffer (byte-reversed for a foreign file; extra is 0 before 800463).
  explicit matdimOnDisk(diskBuffer& buffer) { Read(buffer); }
  virtual ~matdimOnDisk() = default;

  void Read(diskBuffer& buffer);
  // Writes the block in the form of the buffer's file (binary: 22 bytes into the buffer).
  void Put(diskBuffer& buffer) const;
  void WriteElement(IOSpecification& spec) override;
  // Stores the dimensions into d and returns extra.
  uint32_t ApplyTo(MatrixDimensions& d) const;

  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t extra = 0;
  uint32_t sampleAdjustment = 0;
  uint32_t size = 0;
  uint16_t info = 0;
};

// The data bytes that follow the block of an attached matrix record; the cursor returns to 0.
int64_t matrix_data_size(diskBuffer& buffer);
// While above 0 the keyed reader also looks for members inside the objects of the current level.
int nested_lookup_depth();
