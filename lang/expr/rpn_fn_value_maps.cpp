// Value-map functions: a series translated through a value map at every observation of the page
// (no sample applies): @MAP gives labels, @UNMAP the numbers and @UNMAPTXT the source texts that
// labels stand for.
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "platform/tabrixcommon/na.h"

namespace {

using F = SeriesFunctionFamilies;

constexpr int32_t kMap = 25595, kUnmap = 25596;

// The series and the map the call names; null map with the error set when there is none.
std::shared_ptr<const ExprValueMap> Resolve(RPNSeriesFunction& r, SeriesArgument& x) {
  std::vector<std::string>& args = F::Args(r);
  if (series_fn::Trim(args[0]).empty()) {
    F::NameError(r, kErrArgumentCount);
    return nullptr;
  }
  if (!F::Argument(r, 0, x)) return nullptr;
  if (F::Opcode(r) != kMap && !x.alpha) {
    F::FunctionError(r, kErrNumericArgument);
    return nullptr;
  }
  ExprPage& page = F::Page(r);
  std::shared_ptr<const ExprValueMap> map;
  const std::string name = series_fn::Trim(args[1]);
  if (!name.empty()) map = page.FindValueMap(name);
  else if (F::Opcode(r) == kMap && x.object) map = page.AttachedValueMap(x.object);
  if (!map) F::NameError(r, kErrNoValueMap);
  return map;
}

}  // namespace

void SeriesFunctionFamilies::CheckValueMap(RPNSeriesFunction& r) {
  SeriesArgument x;
  if (!Resolve(r, x)) return;
  UseElementName(r, 0, x);
  ArgCount(r) = 2;
  NewResult(r, Opcode(r) != kUnmap);
}

void SeriesFunctionFamilies::ComputeValueMap(RPNSeriesFunction& r) {
  SeriesArgument x;
  const std::shared_ptr<const ExprValueMap> map = Resolve(r, x);
  SeriesFunctionResult* result = Result(r);
  if (!map || !result) return;
  FillResultNA(r);
  const ExprPage& page = Page(r);
  const int32_t op = Opcode(r);
  for (int t = 0; t < page.ObsCount(); ++t) {
    const long row = static_cast<long>(t) + x.lag;
    if (row < 0 || row >= page.ObsCount()) continue;
    const size_t i = static_cast<size_t>(t);
    if (op == kMap) {
      std::string label;
      const bool found = x.alpha ? map->LabelOfText(series_fn::Trim(x.TextAt(page, t)), label)
                                 : map->LabelOfNumber(x.At(page, t), label);
      result->texts[i] = found ? label : std::string();
    } else if (op == kUnmap) {
      double number = dNA;
      result->values[i] = map->NumberOfLabel(x.TextAt(page, t), number) ? number : dNA;
    } else {
      std::string text;
      result->texts[i] = map->TextOfLabel(x.TextAt(page, t), text) ? text : std::string();
    }
  }
}
