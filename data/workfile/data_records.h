#pragma once
// The records of the data-holding objects of a page in the binary workfile form: numeric series
// (single, double or compact precision) with their attribute record, alpha series, named samples,
// the page's structure and the two calendar sub-records of page headers. The writers fill a
// table entry; the readers are registered with the object transfer by record type and build
// their object on the page the file is being read into.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/objects/disk_buffer.h"
#include "core/objects/obj_entry.h"
#include "core/base/freq_spec.h"
#include "core/objects/workio_file.h"
#include "data/workfile/matrix/matrix_types.h"

class workfile;
class series;
class seriesAlpha;
class sample;
class nobject;

inline constexpr int kRecPage = 4;
inline constexpr int kRecSeriesSingle = 10;
inline constexpr int kRecSeriesDouble = 11;
inline constexpr int kRecSeriesCompact = 60;
inline constexpr int kRecPageStructure = 61;
inline constexpr int kRecSample = 65;
inline constexpr int kRecAlpha = 66;
inline constexpr int kRecAlphaCompact = 74;
inline constexpr int kRecAttributes = 55;
inline constexpr int kRecScalar = 32;
inline constexpr int kRecStringObject = 114;

// The binary form's stand-in for a missing float (kStoredNA of the matrix types for doubles).
inline constexpr uint32_t kStoredNAFloatBits = 0x02081CEA;

// How series values are stored by the next save (process-wide, set before each write).
struct SeriesStorage {
  int precision = 11;  // 10 single, 11 double
  bool compact = false;
};
const SeriesStorage& series_storage();
void set_series_storage(const SeriesStorage& storage);

// The two calendar sub-records of a page header (readers of the file take the page's grid from
// its structure record, which keeps every field of the grid).
FreqV4Record freqv4_from_grid(const FreqSpec& grid);
FreqSpecRecord freqspec_from_grid(const FreqSpec& grid);

// Writes a page object's record, attribute record and table entry: its table index, 0 on failure.
// Objects of other classes go through their own WriteObject.
int32_t write_page_object(nobject& obj, workIOFile& file);
// Applies the attribute record of a series read by index (after workIOFile::ReadObject).
void read_series_attributes(series& s, workIOFile& file, int32_t index);

// The page structure record (identifier names and the dated flag of identifier structures);
// returns the entry.
void write_structure_record(workfile& page, workIOFile& file, ObjEntry& entry);
// Gives the page the grid and range of a structure record and hands back its identifier names
// (outermost first) and whether the innermost holds dates; false with the error set.
bool read_structure_record(diskBuffer& buffer, workfile& page, std::vector<vstring>& idNames, bool& dated);
// Writes a sample as a record of type 65 (the page's sample or a named sample object).
void write_sample_record(sample& s, workIOFile& file, ObjEntry& entry);

// An object whose Write runs the function: places a record of a class without a Write of its own
// as a child of another record.
object* make_record_writer(std::function<void(workIOFile&, ObjEntry&)> write);

// Registers the readers of the records above (idempotent).
void register_data_record_readers();
