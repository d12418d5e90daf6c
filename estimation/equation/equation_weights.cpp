#include "estimation/equation/equation_weights.h"

#include "estimation/optim/option_words.h"
#include "libs/common/text/text_helpers.h"

#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"

bool WeightChoice::Read(const std::vector<std::string>& options) {
  series = ToUpper(OptionValue(options, "W"));
  if (series.empty()) series = ToUpper(OptionValue(options, "WGT"));
  if (series.empty()) series = ToUpper(OptionValue(options, "WEIGHT"));
  const std::string t = ToUpper(OptionValue(options, "WTYPE"));
  if (!t.empty()) {
    static const char* const words[] = {"ISTDEV", "IVAR", "STDEV", "VAR"};
    type = 0;
    for (int i = 0; i < 4; ++i)
      if (t == words[i]) type = i + 1;
    if (type == 0) {
      SetErrorText(kErrInvalidSpecification, "", vstring("(\"" + t + "\") for the weight type"));
      return false;
    }
  }
  if (ToUpper(OptionValue(options, "WSCALE")) == "NONE") scaleToAverage = false;
  return true;
}

const char* WeightChoice::TypeName() const {
  static const char* const names[] = {"None", "Inverse standard deviation", "Inverse variance", "Standard deviation",
                                      "Variance"};
  return names[type >= 0 && type <= 4 ? type : 0];
}

std::unique_ptr<series> MakeWeightSeries(workfile& page, const WeightChoice& choice) {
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
  if (choice.scaleToAverage && count > 0 && sum > 0)
    for (int t = 0; t < page.ObsCount(); ++t)
      if (!is_na(w->Value(t))) w->SetValue(t, w->Value(t) * count / sum);
  return w;
}
