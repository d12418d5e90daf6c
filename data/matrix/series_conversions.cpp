/*
 * Routes conversions between series objects and matrix objects through one replaceable object.
 * series_conversions() hands out the installed object or, while there is none, a default whose
 * methods only raise kErrMatNotAvailable.
 */
#include "data/matrix/series_conversions.h"

#include "core/base/error_state.h"
#include "data/matrix/matrix_object.h"

namespace {

SeriesConversions default_conversions;
SeriesConversions* installed = nullptr;

}  // namespace

void SeriesConversions::GroupToMatrix(BaseMatrix&, object&, bool, bool) { SetError(kErrMatNotAvailable); }
void SeriesConversions::MatrixToGroup(object&, const BaseMatrix&) { SetError(kErrMatNotAvailable); }
void SeriesConversions::VectorToSeries(const BaseMatrix&, object&) { SetError(kErrMatNotAvailable); }
BaseMatrix* SeriesConversions::SeriesToVector(object&, bool) {
  SetError(kErrMatNotAvailable);
  return nullptr;
}
void SeriesConversions::SvectorToAlpha(object&, object&) { SetError(kErrMatNotAvailable); }
void SeriesConversions::AlphaToSvector(object&, object&) { SetError(kErrMatNotAvailable); }

SeriesConversions& series_conversions() { return installed ? *installed : default_conversions; }
// Only the pointer is kept, so the object must outlive its use; null brings the default back.
void set_series_conversions(SeriesConversions* conversions) { installed = conversions; }
