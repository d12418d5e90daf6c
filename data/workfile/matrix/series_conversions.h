#pragma once
// What matrix assignment needs of series, groups and alpha series, which live in a higher
// layer: that layer installs its conversions at start-up. Without them each conversion raises
// error 1324 "Not available for this type of object".
#include "core/objects/object.h"

class BaseMatrix;

class SeriesConversions {
public:
  virtual ~SeriesConversions() = default;
  // The columns of a group (or one series) over the current sample into target.
  virtual void GroupToMatrix(BaseMatrix& target, object& list, bool append, bool keepNA);
  // The matrix's columns into the group's series over the current sample.
  virtual void MatrixToGroup(object& group, const BaseMatrix& source);
  // A one-dimensional matrix into a series over the current sample.
  virtual void VectorToSeries(const BaseMatrix& vector, object& series);
  // A new vector of the series' values over the current sample (NA dropped with dropNA).
  virtual BaseMatrix* SeriesToVector(object& series, bool dropNA);
  virtual void SvectorToAlpha(object& svector, object& alpha);
  virtual void AlphaToSvector(object& alpha, object& svector);
};

SeriesConversions& series_conversions();
void set_series_conversions(SeriesConversions* conversions);  // not owned; null restores the default
