#pragma once
// The argument checks and computing routines of the whole-series function families, one file
// per family (rpn_fn_statistics, rpn_fn_cumulative, rpn_fn_bygroup, rpn_fn_transforms,
// rpn_fn_ranks). Only RPNSeriesFunction calls them.
#include <cstdint>
#include <string>
#include <vector>

#include "lang/expr/rpn_series_function.h"

class SeriesFunctionFamilies {
public:
  // Whole-sample statistics: 25481-25506, 25508-25514; @TRMEAN 25591.
  static void CheckWholeSample(RPNSeriesFunction& r);
  static void ComputeWholeSample(RPNSeriesFunction& r);
  static void CheckOrder(RPNSeriesFunction& r);
  static void ComputeTrimmedMean(RPNSeriesFunction& r);
  // Cumulative statistics: 25540-25573; changes 25574-25576.
  static void CheckCumulative(RPNSeriesFunction& r);
  static void ComputeCumulative(RPNSeriesFunction& r);
  static void CheckCumulativeChange(RPNSeriesFunction& r);
  static void ComputeCumulativeChange(RPNSeriesFunction& r);
  // By-group statistics: 25515-25539.
  static void CheckByGroup(RPNSeriesFunction& r);
  static void CheckValueCountBy(RPNSeriesFunction& r);
  static void ComputeByGroup(RPNSeriesFunction& r);
  // Transformations: 25580-25590.
  static void CheckTransform(RPNSeriesFunction& r);
  static void ComputeTransform(RPNSeriesFunction& r);
  static void CheckPeriodToDate(RPNSeriesFunction& r);
  static void ComputePeriodToDate(RPNSeriesFunction& r);
  static void ComputeFractionalDifference(RPNSeriesFunction& r);
  // Ranks and duplicates: 25592-25594, 25598, 25599.
  static void CheckRanks(RPNSeriesFunction& r);
  static void ComputeRanks(RPNSeriesFunction& r);
  static void CheckDuplicates(RPNSeriesFunction& r);
  static void ComputeDuplicates(RPNSeriesFunction& r);
  // Value maps: 25595-25597.
  static void CheckValueMap(RPNSeriesFunction& r);
  static void ComputeValueMap(RPNSeriesFunction& r);

  // Record access for the family files.
  static ExprPage& Page(RPNSeriesFunction& r) { return *r.page_; }
  static std::vector<std::string>& Args(RPNSeriesFunction& r) { return r.args_; }
  static int& ArgCount(RPNSeriesFunction& r) { return r.argCount_; }
  static std::string& SampleText(RPNSeriesFunction& r) { return r.sampleText_; }
  static double& ResultValue(RPNSeriesFunction& r) { return r.resultValue_; }
  static double& ExtraValue(RPNSeriesFunction& r) { return r.extraValue_; }
  static std::string& ExtraText(RPNSeriesFunction& r) { return r.extraText_; }
  static SeriesFunctionResult* Result(RPNSeriesFunction& r) { return r.result_.get(); }
  static int32_t Opcode(const RPNSeriesFunction& r) { return r.opcode_; }
  static const std::string& Name(const RPNSeriesFunction& r) { return r.nameText_; }
  static void FreezeSample(RPNSeriesFunction& r) { r.FreezeSample(); }
  static bool SampleMask(const RPNSeriesFunction& r, std::vector<uint8_t>& mask) { return r.SampleMask(mask); }
  static bool Argument(const RPNSeriesFunction& r, size_t k, SeriesArgument& out) { return r.Argument(k, out); }
  static bool IsSampleArgument(const RPNSeriesFunction& r, const std::string& text, std::string& spec) {
    return r.IsSampleArgument(text, spec);
  }
  static double NumberOf(const RPNSeriesFunction& r, const std::string& text) { return r.NumberOf(text); }
  static void UseElementName(RPNSeriesFunction& r, size_t k, const SeriesArgument& e) { r.UseElementName(k, e); }
  // The numeric series argument at k; false (with errorOnAlpha raised for an alpha series) when
  // it cannot be had.
  static bool NumericSeriesArgument(const RPNSeriesFunction& r, size_t k, SeriesArgument& out, int errorOnAlpha) {
    if (!r.Argument(k, out)) return false;
    if (out.alpha) {
      r.FunctionError(errorOnAlpha);
      return false;
    }
    return true;
  }
  // The same, its element name put in use.
  static bool NumericArgument(RPNSeriesFunction& r, size_t k, SeriesArgument& out, int errorOnAlpha) {
    if (!NumericSeriesArgument(r, k, out, errorOnAlpha)) return false;
    r.UseElementName(k, out);
    return true;
  }
  static void NewResult(RPNSeriesFunction& r, bool alpha) { r.NewResult(alpha); }
  static void FillResultNA(RPNSeriesFunction& r) { r.FillResultNA(); }
  static void NameError(const RPNSeriesFunction& r, int code) { r.NameError(code); }
  static void FunctionError(const RPNSeriesFunction& r, int code) { r.FunctionError(code); }
};

// Shared helpers of the family files.
namespace series_fn {

// The text without one pair of enclosing double quotes, trimmed.
std::string Unquote(const std::string& text);
std::string Trim(const std::string& text);
// The argument at k, or the empty text.
const std::string& ArgumentAt(const std::vector<std::string>& args, size_t k);
// The number of leading non-empty arguments (at most 10).
int LeadingArguments(const std::vector<std::string>& args);
// The sample's rows in page order.
std::vector<int> Rows(const std::vector<uint8_t>& mask);
// Text order of alpha values: byte order, case folded first so that "a" and "A" sort together.
int CompareText(const std::string& a, const std::string& b);

}  // namespace series_fn
