// Whole-series function records: creation and argument splitting, the frozen sample, the
// family dispatch, the reads of evaluation and the equation's recomputation.
#include "lang/expr/rpn_series_function.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_series_families.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

namespace {

using tabrix::common::lower_outside_quotes;
using tabrix::common::upper_outside_quotes;

// Turns the text of a function call into a record that holds its result, and lets an equation
// compute and read that record. Construction splits the text and hands the record to a check
// routine chosen by opcode; Compute later picks the computing routine by the same opcode. ValueAt
// and TextAt then only look up stored rows, so Compute has to run before them. Failures travel
// through the thread error state, not return values alone, so each stage tests ErrorCode() before
// going on.
constexpr int32_t kElem = 25513;
constexpr int32_t kElem2 = 25363;
constexpr size_t kMaxArguments = 10;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// "NAME" or "NAME(k)" with an integer k: the name and the lag; false for anything else.
bool SplitNamedLag(const std::string& text, std::string& name, int& lag) {
  size_t i = 0;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  // A leading digit means a number, so "12" is left to the expression compiler instead of being
  // looked up as a name.
  if (i == 0 || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  name = text.substr(0, i);
  lag = 0;
  std::string rest = series_fn::Trim(text.substr(i));
  if (rest.empty()) return true;
  if (rest.front() != '(' || rest.back() != ')') return false;
  rest = series_fn::Trim(rest.substr(1, rest.size() - 2));
  size_t j = 0;
  bool negative = false;
  // Signs may be repeated and mixed with blanks, each minus flipping the sign: "X(-1)" gives lag
  // -1 and "X(--2)" gives 2.
  while (j < rest.size() && (rest[j] == '+' || rest[j] == '-' || rest[j] == ' ')) {
    if (rest[j] == '-') negative = !negative;
    ++j;
  }
  if (j == rest.size()) return false;
  long v = 0;
  for (; j < rest.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(rest[j]))) return false;
    v = v * 10 + (rest[j] - '0');
    // Testing after each digit keeps v small enough that the next v * 10 cannot overflow even a
    // 32-bit long.
    if (v > 100000000L) return false;
  }
  lag = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

namespace series_fn {

std::string Trim(const std::string& s) { return tabrix::common::trim_white_space(s); }

std::string Unquote(const std::string& text) {
  std::string t = Trim(text);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = Trim(t.substr(1, t.size() - 2));
  return t;
}

const std::string& ArgumentAt(const std::vector<std::string>& args, size_t k) {
  static const std::string kEmpty;
  return k < args.size() ? args[k] : kEmpty;
}

int LeadingArguments(const std::vector<std::string>& args) {
  int n = 0;
  while (static_cast<size_t>(n) < args.size() && n < 10 && !Trim(args[static_cast<size_t>(n)]).empty()) ++n;
  return n;
}

std::vector<int> Rows(const std::vector<uint8_t>& mask) {
  std::vector<int> rows;
  for (size_t t = 0; t < mask.size(); ++t) {
    if (mask[t]) rows.push_back(static_cast<int>(t));
  }
  return rows;
}

// Texts equal after folding are ordered by their raw bytes, so 0 comes back only for identical
// texts: "a" against "A" gives 1, since 'A' is the lower byte. A text that is a prefix of the
// other sorts first.
int CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace series_fn

// Blank text gives no parts, while an empty place between or after commas gives an empty part, so
// positions are kept. The text X,@MEAN(Y,Z),"A,B" gives three parts: the second comma is at depth
// 1 and the last one is inside quotes.
std::vector<std::string> rpn_split_arguments(const std::string& text) {
  std::vector<std::string> parts;
  if (series_fn::Trim(text).empty()) return parts;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        parts.push_back(series_fn::Trim(current));
        current.clear();
        continue;
      }
    }
    current += c;
  }
  parts.push_back(series_fn::Trim(current));
  return parts;
}

bool rpn_is_series_function(int32_t op) {
  if (op == kElem2) return true;
  return op >= 25481 && op <= 25599;
}

// ---- SeriesArgument ----

bool SeriesArgument::Exists(const ExprPage& page, int t) const { return page.HasObs(t, lag); }

// HasObs tests the lagged row, so t + lag is a valid index once it passes. Named series read the
// page's values through the pointer, expressions read their own vector, and an argument with
// neither gives NA.
double SeriesArgument::At(const ExprPage& page, int t) const {
  if (!page.HasObs(t, lag)) return dNA;
  const int r = t + lag;
  if (values) return values[r];
  if (!ownValues.empty()) return ownValues[static_cast<size_t>(r)];
  return dNA;
}

std::string SeriesArgument::TextAt(const ExprPage& page, int t) const {
  if (!page.HasObs(t, lag)) return std::string();
  const int r = t + lag;
  if (handle) return page.AlphaAt(handle, r);
  if (!ownTexts.empty()) return ownTexts[static_cast<size_t>(r)];
  return std::string();
}

// ---- the record ----

RPNSeriesFunction::RPNSeriesFunction(RPNequation& equation, int32_t opcode, const std::string& argumentText,
                                     const std::string& nameText, int lagOffset, int tolerance)
    : resultValue_(dNA),
      opcode_(opcode),
      lagOffset_(lagOffset),
      callText_(nameText + argumentText),
      nameText_(nameText),
      extraValue_(dNA),
      equation_(&equation),
      page_(equation.Page()),
      tolerance_(tolerance) {
  // Runs in the body because the check routines use the whole record, including page_ and
  // tolerance_. A failed parse still leaves a constructed object, so the caller must look at
  // ErrorCode().
  Parse();
}

// Lag shifts add up: a record at offset -1 copied with lagShift -2 reads three rows back. The
// single value is copied, but the result series is shared, so refilling it in place shows in every
// copy. Nothing is parsed again, so no second rename is recorded.
RPNSeriesFunction::RPNSeriesFunction(const RPNSeriesFunction& other, int lagShift)
    : resultValue_(other.resultValue_),
      result_(other.result_),
      opcode_(other.opcode_),
      lagOffset_(other.lagOffset_ + lagShift),
      callText_(other.callText_),
      nameText_(other.nameText_),
      args_(other.args_),
      argCount_(other.argCount_),
      sampleText_(other.sampleText_),
      extraValue_(other.extraValue_),
      extraText_(other.extraText_),
      nested_(other.nested_),
      equation_(other.equation_),
      page_(other.page_),
      tolerance_(other.tolerance_) {}

void RPNSeriesFunction::NameError(int code) const {
  SetErrorText(code, vstring(""), vstring(nameText_ + " function"));
}

void RPNSeriesFunction::FunctionError(int code) const {
  SetErrorText(code, vstring(""), vstring("function " + nameText_));
}

void RPNSeriesFunction::Parse() {
  // The arguments lie between the first "(" and a ")" that must be the last character. Without
  // that pair inner stays empty and the call fails just as "()" does.
  const size_t paren = callText_.find('(');
  std::string inner;
  if (paren != std::string::npos && callText_.back() == ')') {
    inner = callText_.substr(paren + 1, callText_.size() - paren - 2);
  }
  if (series_fn::Trim(inner).empty()) {
    NameError(kErrArgumentCount);
    return;
  }
  args_ = rpn_split_arguments(inner);
  if (args_.size() > kMaxArguments) {
    SetErrorText(kErrTooManyArguments, vstring(""), vstring(nameText_));
    return;
  }
  // From here on args_ has ten slots, the unused ones empty, so its size no longer tells how many
  // arguments were written. That count belongs in argCount_, which is not set here.
  args_.resize(kMaxArguments);
  // Both opcodes share one check and one computation; only the nested_ flag keeps them apart
  // afterwards. Setting it here also skips the argument scan below.
  if (opcode_ == kElem2) {
    opcode_ = kElem;
    nested_ = true;
  }
  if (!page_) {
    SetError(kErrNoWorkfile);
    return;
  }
  using F = SeriesFunctionFamilies;
  const int32_t op = opcode_;
  // The order of the tests matters: 25535 must come before the range 25515-25539 and 25584 before
  // 25582-25590, or the wider range would take them. Opcodes in no branch, such as 25507, end in
  // kErrNotFunction.
  if ((op >= 25481 && op <= 25506) || (op >= 25508 && op <= 25514)) F::CheckWholeSample(*this);
  else if (op == 25535) F::CheckValueCountBy(*this);
  else if (op >= 25515 && op <= 25539) F::CheckByGroup(*this);
  else if (op >= 25540 && op <= 25573) F::CheckCumulative(*this);
  else if (op >= 25574 && op <= 25576) F::CheckCumulativeChange(*this);
  else if (op == 25580 || op == 25581) F::CheckPeriodToDate(*this);
  else if (op == 25584 || op == 25591) F::CheckOrder(*this);
  else if (op >= 25582 && op <= 25590) F::CheckTransform(*this);
  else if (op >= 25592 && op <= 25594) F::CheckDuplicates(*this);
  else if (op == 25598 || op == 25599) F::CheckRanks(*this);
  else if (op >= 25595 && op <= 25597) F::CheckValueMap(*this);
  else SetErrorText(kErrNotFunction, vstring(nameText_), vstring(""));
  if (ErrorCode() != 0) return;
  // An argument holding a whole-series function that depends on @ELEM2 makes the record one
  // that model solving recomputes.
  for (size_t k = 0; k < args_.size() && !nested_; ++k) {
    // Whole-series functions are written with "@", so an argument without one needs no trial
    // compile.
    if (args_[k].find('@') == std::string::npos) continue;
    RPNequation argument(page_);
    rpn_compile(argument, args_[k], kCompileTargetByResult, tolerance_);
    // The trial compile only serves to read the properties, so its errors are dropped and do not
    // fail the call; a break stays set.
    if (ErrorCode() != 0) ClearErrorUnlessBreak();
    else if (argument.properties & kPropNestedSeriesFunction) nested_ = true;
  }
  // Marking the equation passes the flag outward: when this call is itself an argument, the outer
  // record's trial compile finds the property and becomes nested too.
  if (nested_) equation_->properties |= kPropNestedSeriesFunction;
}

// Picks the sample in this order: the page's override if the call names no sample, the call's own
// sample, then the current one. argCount_ must already hold the number of arguments before the
// sample, because the call text is rebuilt from that many.
void RPNSeriesFunction::FreezeSample() {
  if (ErrorCode() != 0) return;
  std::string spec;
  const std::string stripped = series_fn::Unquote(sampleText_);
  const std::string override = page_->SampleOverrideText();
  if (sampleText_.empty() && !override.empty()) {
    spec = override;
  } else if (!stripped.empty()) {
    std::string text = upper_outside_quotes(stripped);
    std::string objectSpec;
    // The text may still be @ALL or the name of a sample object; a name is replaced by the
    // object's specification, so the frozen call no longer refers to the object.
    if (IsSampleArgument(text, objectSpec)) text = upper_outside_quotes(objectSpec);
    std::vector<uint8_t> rows;
    std::string normalised;
    if (!page_->SampleRows(text, rows, normalised)) return;
    spec = normalised;
  } else {
    // A call without its own sample would need the very sample that is now being defined, so it is
    // refused.
    if (page_->CurrentSampleBeingSet()) {
      SetError(kErrSampleDependsOnSample);
      return;
    }
    spec = page_->CurrentSampleSpec();
  }
  sampleText_ = upper_outside_quotes(spec);
  const std::string frozen = "\"" + lower_outside_quotes(series_fn::Trim(spec)) + "\"";
  // With name @MEAN, one argument X and the sample @ALL, this builds @MEAN(X,"@all").
  std::string completed = nameText_ + "(";
  for (int k = 0; k < argCount_; ++k) {
    if (k > 0) completed += ",";
    completed += args_[static_cast<size_t>(k)];
  }
  completed += "," + frozen + ")";
  // A call already in completed form rebuilds to the same text and records no rename, so compiling
  // the stored text again leaves it unchanged.
  if (completed != callText_) {
    equation_->renames.emplace_back(callText_, completed);
    callText_ = completed;
  }
}

// Once FreezeSample has stored a sample text, the mask follows that text and not later changes of
// the current sample.
bool RPNSeriesFunction::SampleMask(std::vector<uint8_t>& mask) const {
  std::string normalised;
  const std::string spec = sampleText_.empty() ? page_->CurrentSampleSpec() : sampleText_;
  return page_->SampleRows(spec, mask, normalised);
}

bool RPNSeriesFunction::IsSampleArgument(const std::string& text, std::string& spec) const {
  const std::string t = series_fn::Trim(text);
  if (t.empty()) return false;
  if (upper_outside_quotes(t) == "@ALL") {
    spec = "@ALL";
    return true;
  }
  // Quotes alone decide here; whether the quoted text is a valid sample shows only when its rows
  // are resolved.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    spec = series_fn::Unquote(t);
    return true;
  }
  std::string name;
  int lag = 0;
  // The search for "(" is needed because "S(0)" also splits into a name with lag 0, and only a
  // bare name may stand for a sample object.
  if (SplitNamedLag(upper_outside_quotes(t), name, lag) && lag == 0 && t.find('(') == std::string::npos) {
    const ExprObjectRef object = page_->Find(name);
    if (object.kind == ExprObjectKind::kSample) {
      spec = page_->SampleObjectSpec(object.handle);
      return true;
    }
  }
  return false;
}

bool RPNSeriesFunction::Argument(size_t k, SeriesArgument& out) const {
  out = SeriesArgument();
  const std::string text = upper_outside_quotes(series_fn::Trim(series_fn::ArgumentAt(args_, k)));
  std::string name;
  int lag = 0;
  if (SplitNamedLag(text, name, lag)) {
    ExprObjectRef object = page_->Find(name);
    // With a nonzero tolerance an unknown name resolves to the page's missing series, so the
    // compile can go on.
    if (!object && tolerance_ != 0) object = page_->MissingSeries();
    if (object.kind == ExprObjectKind::kSeries) {
      out.name = name;
      out.lag = lag;
      // The pointer refers to the page's own values, not a copy; the lag is applied when a row is
      // read.
      out.values = object.values;
      out.object = object.handle;
      return true;
    }
    if (object.kind == ExprObjectKind::kAlpha) {
      out.name = name;
      out.lag = lag;
      out.alpha = true;
      out.handle = object.handle;
      out.object = object.handle;
      return true;
    }
  }
  // Anything that is not a plain or lagged series name is compiled and evaluated at every page
  // row, not just the sample's, so the result can be indexed by page row. Its lag stays 0.
  RPNequation eq(page_);
  rpn_compile(eq, text, kCompileTargetByResult, tolerance_);
  if (ErrorCode() != 0) return false;
  eq.BindData(true);
  if (ErrorCode() != 0) return false;
  const int n = page_->ObsCount();
  out.alpha = eq.targetKind == rpn::kTargetAlpha;
  if (out.alpha) out.ownTexts.resize(static_cast<size_t>(n));
  else out.ownValues.resize(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) {
    const double v = eq.EvalAt(t);
    if (out.alpha) out.ownTexts[static_cast<size_t>(t)] = string_of_value(v);
    else out.ownValues[static_cast<size_t>(t)] = v;
  }
  // Failures at single observations are NA values of the argument, not failures of the call.
  ClearErrorUnlessBreak();
  // Only a break can still be set at this point, so row failures alone never make the argument
  // fail.
  return ErrorCode() == 0;
}

// The expression is evaluated at the page's first row only. Compile and evaluation errors are
// cleared, so the caller sees NA and cannot tell a bad text from a missing value. An error already
// pending is left untouched.
double RPNSeriesFunction::NumberOf(const std::string& text) const {
  const std::string t = series_fn::Unquote(text);
  if (t.empty() || ErrorCode() != 0) return dNA;
  RPNequation eq(page_);
  rpn_compile(eq, t, 0, tolerance_);
  double v = dNA;
  if (ErrorCode() == 0) {
    eq.BindData(true);
    if (ErrorCode() == 0 && page_->ObsCount() > 0) v = eq.EvalAt(0);
  }
  ClearErrorUnlessBreak();
  return v;
}

// A series X read at lag -1 is written back as "X(-1)". Expressions have no name and keep their
// text, as does an argument whose new text would be over 300 characters. FreezeSample builds the
// call from args_, so it picks up a name only if this ran first.
void RPNSeriesFunction::UseElementName(size_t k, const SeriesArgument& element) {
  if (k >= args_.size() || element.name.empty()) return;
  std::string text = element.name;
  if (element.lag != 0) text += "(" + std::to_string(element.lag) + ")";
  if (text.size() <= 300) args_[k] = text;
}

void RPNSeriesFunction::NewResult(bool alpha) {
  // A new object is made instead of clearing the old one, so copies that share the earlier result
  // keep it.
  result_ = std::make_shared<SeriesFunctionResult>();
  result_->alpha = alpha;
  FillResultNA();
}

void RPNSeriesFunction::FillResultNA() {
  if (!result_) return;
  const size_t n = static_cast<size_t>(page_->ObsCount());
  if (result_->alpha) {
    result_->values.clear();
    result_->texts.assign(n, std::string());
  } else {
    result_->texts.clear();
    result_->values.assign(n, dNA);
  }
}

void RPNSeriesFunction::Compute(int option) {
  (void)option;
  if (ErrorCode() != 0 || !page_) return;
  // The page may have grown or shrunk since the record was made.
  if (result_) {
    const size_t n = static_cast<size_t>(page_->ObsCount());
    // The alpha flag says which vector holds the rows to measure. Refilling discards the old
    // results and affects all records sharing the series.
    if (result_->alpha ? result_->texts.size() != n : result_->values.size() != n) FillResultNA();
  }
  using F = SeriesFunctionFamilies;
  const int32_t op = opcode_;
  // The grouping differs from the one in Parse: 25535 is computed with its by-group range, while
  // 25584 and 25591 share a check but have separate computations. 25584 must again be tested
  // before the range around it.
  if ((op >= 25481 && op <= 25506) || (op >= 25508 && op <= 25514)) F::ComputeWholeSample(*this);
  else if (op >= 25515 && op <= 25539) F::ComputeByGroup(*this);
  else if (op >= 25540 && op <= 25573) F::ComputeCumulative(*this);
  else if (op >= 25574 && op <= 25576) F::ComputeCumulativeChange(*this);
  else if (op == 25580 || op == 25581) F::ComputePeriodToDate(*this);
  else if (op == 25584) F::ComputeFractionalDifference(*this);
  else if (op == 25591) F::ComputeTrimmedMean(*this);
  else if (op >= 25582 && op <= 25590) F::ComputeTransform(*this);
  else if (op >= 25592 && op <= 25594) F::ComputeDuplicates(*this);
  else if (op == 25598 || op == 25599) F::ComputeRanks(*this);
  else if (op >= 25595 && op <= 25597) F::ComputeValueMap(*this);
}

double RPNSeriesFunction::ValueAt(const ExprPage& page, int obs) const {
  // A single value is the same at every row, so neither the lag nor the page bounds are applied to
  // it.
  if (!result_) return resultValue_;
  if (result_->alpha || !page.HasObs(obs, lagOffset_)) return dNA;
  const size_t r = static_cast<size_t>(obs + lagOffset_);
  // The size test covers a page that has grown since the last Compute: rows beyond the stored
  // result read as NA.
  return r < result_->values.size() ? result_->values[r] : dNA;
}

const std::string& RPNSeriesFunction::TextAt(const ExprPage& page, int obs) const {
  // The function returns a reference, so the empty text needs static storage to outlive the call.
  static const std::string kEmpty;
  if (!result_ || !result_->alpha || !page.HasObs(obs, lagOffset_)) return kEmpty;
  const size_t r = static_cast<size_t>(obs + lagOffset_);
  return r < result_->texts.size() ? result_->texts[r] : kEmpty;
}

// ---- the equation's side ----

void RPNequation::ComputeSeriesFunctions() {
  // Records run in list order and the first failure stops the rest, which keep whatever result
  // they had.
  for (const auto& record : specialRecords) {
    if (ErrorCode() != 0) return;
    record->Compute(0);
  }
}

void RPNequation::ComputeNestedSeriesFunctions() {
  for (const auto& record : specialRecords) {
    if (ErrorCode() != 0) return;
    // Records not marked nested keep their stored results, which saves recomputing them on each
    // pass.
    if (record->Nested()) record->Compute(0);
  }
}

// Appends to the caller's list without duplicates. Text the page can find is added as it is; other
// text is compiled just to collect the names of its operands, series, objects and coefficients
// alike.
void RPNequation::AddSeriesFunctionDependencies(std::vector<std::string>& names) const {
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  auto addCompiled = [&](const std::string& text) -> bool {
    RPNequation eq(Page());
    rpn_compile(eq, text, kCompileTargetByResult);
    if (ErrorCode() != 0) {
      ClearErrorUnlessBreak();
      return false;
    }
    for (const RPNOperand& o : eq.operands) add(o.name);
    for (const RPNOperand& o : eq.objectOperands) add(o.name);
    for (const RPNOperand& o : eq.coefList) add(o.name);
    return true;
  };
  if (!Page()) return;
  for (const auto& record : specialRecords) {
    if (ErrorCode() != 0) return;
    for (int k = 0; k < record->ArgumentCount(); ++k) {
      const std::string text = upper_outside_quotes(series_fn::Trim(record->Arguments()[static_cast<size_t>(k)]));
      if (text.empty()) continue;
      if (Page()->Find(text)) add(text);
      else addCompiled(text);
    }
    // The added blanks let " IF " match at either end of the text. For "1 10 IF X>0" the match is
    // at 5, and the text from 9 on is the condition X>0, whose names are dependencies too.
    const std::string sampleText = " " + record->SampleText() + " ";
    const size_t at = sampleText.find(" IF ");
    if (at != std::string::npos && !addCompiled(series_fn::Trim(sampleText.substr(at + 4)))) return;
  }
}
