#pragma once
// The weight options of a least-squares equation ("w=" series, "wtype=" and "wscale="): which
// series, how its values become observation weights, and the private series of those weights.
#include <memory>
#include <string>
#include <vector>

class series;
class workfile;

struct WeightChoice {
  std::string series;        // upper case; empty: unweighted
  int type = 1;              // 1 inverse standard deviation, 2 inverse variance, 3 standard deviation, 4 variance
  bool scaleToAverage = true;

  // False with error 1912 for an unknown weight type.
  bool Read(const std::vector<std::string>& options);
  const char* TypeName() const;
};

// The observation weights over the page (not entered in it): the square of an inverse standard
// deviation, an inverse variance as it is, the inverse square of a standard deviation or the
// inverse of a variance, scaled to an average of one where the weight exists; NA where the
// source is NA or a division by zero would be needed. Null with error 6 for an unknown series.
std::unique_ptr<series> MakeWeightSeries(workfile& page, const WeightChoice& choice);
