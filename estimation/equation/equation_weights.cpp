/*
 * Turns the weight options of a least-squares equation into a series of observation weights.
 * WeightChoice::Read must run first, since MakeWeightSeries looks up the source series by the name
 * it stored and picks the formula by its type number. The weights are made in one pass over the
 * page and scaled in a second, because the average is not known until the first pass ends.
 */
#include "estimation/equation/equation_weights.h"


#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {


}  // namespace

// An absent or unknown type or scale word leaves that member as it was, so the defaults hold for a
// fresh object. The two series names are overwritten in either case.
void WeightChoice::Read(const CommandOptions& options) {
  series = upper_ascii(options.Value("w"));
  const std::string t = upper_ascii(options.Value("wtype"));
  static const char* const words[] = {"ISTDEV", "IVAR", "STDEV", "VAR"};
  // The order of the words fixes the type numbers: IVAR at index 1 gives type 2, matching the
  // switch in MakeWeightSeries and the names in TypeName.
  for (int i = 0; i < 4; ++i)
    if (t == words[i]) type = i + 1;
  const std::string scale = upper_ascii(options.Value("wscale"));
  if (scale == "NONE") scaleToAverage = false;
  frequencySeries = trim_white_space(options.Value("fwgt"));
}

const char* WeightChoice::TypeName() const {
  static const char* const names[] = {"None", "Inverse standard deviation", "Inverse variance", "Standard deviation",
                                      "Variance"};
  return names[type >= 0 && type <= 4 ? type : 0];
}

std::unique_ptr<series> MakeWeightSeries(workfile& page, const WeightChoice& choice) {
  // An object of another kind under this name gives null from the cast, and so the same error as
  // an unknown name.
  auto* source = dynamic_cast<::series*>(page.FindObject(vstring(choice.series), 0, false));
  if (!source) {
    SetErrorText(kErrNotDefined, vstring(choice.series), vstring());
    return nullptr;
  }
  auto w = std::make_unique<::series>(page);
  double sum = 0;
  int count = 0;
  for (int t = 0; t < page.ObsCount(); ++t) {
    const double s = source->Value(t);
    double v = na_value();
    if (!is_na(s)) {
      // For a source value of 2 the types 1 to 4 give 4, 2, 0.25 and 0.5. Any other type leaves
      // the weight NA.
      switch (choice.type) {
        case 1: v = s * s; break;
        case 2: v = s; break;
        case 3: v = s != 0 ? 1.0 / (s * s) : na_value(); break;
        case 4: v = s != 0 ? 1.0 / s : na_value(); break;
        default: break;
      }
    }
    w->SetValue(t, v);
    if (!is_na(v)) {
      sum += v;
      ++count;
    }
  }
  // Weights 1 and 3 have sum 4 and count 2, so each is multiplied by 2/4 and becomes 0.5 and 1.5,
  // which average one. NA rows count in neither figure. A sum of zero or below leaves the weights
  // unscaled, which avoids dividing by zero or turning signs.
  if (choice.scaleToAverage && count > 0 && sum > 0)
    for (int t = 0; t < page.ObsCount(); ++t)
      if (!is_na(w->Value(t))) w->SetValue(t, w->Value(t) * count / sum);
  return w;
}
