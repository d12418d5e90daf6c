/*
 * Keeps one process-wide pointer to the conversions in use, next to a built-in object whose
 * methods raise an error and touch no argument.
 */
#include "data/workfile/matrix/series_conversions.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

SeriesConversions default_conversions;
SeriesConversions* installed = nullptr;

}  // namespace

void SeriesConversions::GroupToMatrix(BaseMatrix&, object&, bool, bool) { SetError(kErrNotForThisType); }
void SeriesConversions::MatrixToGroup(object&, const BaseMatrix&) { SetError(kErrNotForThisType); }
void SeriesConversions::VectorToSeries(const BaseMatrix&, object&) { SetError(kErrNotForThisType); }
// Null comes with the error, so the result has to be tested before use.
BaseMatrix* SeriesConversions::SeriesToVector(object&, bool) {
  SetError(kErrNotForThisType);
  return nullptr;
}
void SeriesConversions::SvectorToAlpha(object&, object&) { SetError(kErrNotForThisType); }
void SeriesConversions::AlphaToSvector(object&, object&) { SetError(kErrNotForThisType); }

// Looked up on every call, so a reference kept from before an install still names the former
// object.
SeriesConversions& series_conversions() { return installed ? *installed : default_conversions; }
void set_series_conversions(SeriesConversions* conversions) { installed = conversions; }
