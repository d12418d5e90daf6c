#pragma once
// The weight options of a least-squares equation ("w=" series, "wtype=" and "wscale=", and the
// frequency weights "fwgt="): which series, how its values become observation weights, and the
// private series of those weights.
#include <memory>
#include <string>

#include "core/options/command_options.h"

class series;
class workfile;

// The weight options. Each setting has three keys: the first of them, in the order of the
// table, that is written wins. The scaling "tabrix" (the default of inverse standard
// deviations) reads as the average scaling, the only other one this build has; a user scale
// ("scale=") is accepted and not applied.
inline constexpr OptionSpec kWeightOptionSpecs[] = {
    {.name = "w", .spellings = "wgt weight", .form = OptionForm::Value},
    {.name = "wtype", .spellings = "wgttype weighttype",
     .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "istdev ivar stdev var"},
    {.name = "wscale", .spellings = "wgtscale weightscale",
     .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "avg none tabrix"},
    {.name = "scale", .form = OptionForm::Value},
    {.name = "fwgt", .form = OptionForm::Value},
};
inline constexpr OptionTable kWeightOptions{kWeightOptionSpecs};

struct WeightChoice {
  std::string series;        // upper case; empty: unweighted
  int type = 1;              // 1 inverse standard deviation, 2 inverse variance, 3 standard deviation, 4 variance
  bool scaleToAverage = true;
  std::string frequencySeries;  // as written; empty: no frequency weights

  // Reads options filled against a table that includes kWeightOptions.
  void Read(const CommandOptions& options);
  const char* TypeName() const;
};

// The observation weights over the page (not entered in it): the square of an inverse standard
// deviation, an inverse variance as it is, the inverse square of a standard deviation or the
// inverse of a variance, scaled to an average of one where the weight exists; NA where the
// source is NA or a division by zero would be needed. Null with error 6 for an unknown series.
std::unique_ptr<series> MakeWeightSeries(workfile& page, const WeightChoice& choice);
