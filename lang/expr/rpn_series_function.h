#pragma once
// RPNSeriesFunction: one call of a whole-series function in an expression (@MEAN, @CUMSUM,
// @MEANSBY, @RANKS ...). The record parses its own arguments, computes its result over the whole
// page once and keeps it: one value, or a numeric or alpha result series as long as the page.
// Evaluating an observation only reads the stored result, so evaluation threads share records
// without locks; computing happens on the compiling thread with no evaluation running.
//
// The sample of a call is frozen when it is compiled: a call without a sample argument is
// completed with the sample in force (or "@ALL" for the running families), and the completed
// call replaces the original in the equation's stored text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ExprPage;
class RPNequation;

// A series argument resolved against the page: a named numeric or alpha series read at a lag,
// or an expression evaluated at every row of the page.
struct SeriesArgument {
  std::string name;                 // the series' name; empty for an expression
  int lag = 0;
  bool alpha = false;
  const double* values = nullptr;   // numeric values by page row (before the lag)
  void* handle = nullptr;           // the page's alpha series
  void* object = nullptr;           // the page's series (numeric or alpha), when named
  std::vector<double> ownValues;    // an expression's values
  std::vector<std::string> ownTexts;  // an expression's texts

  // Whether the lagged row of t exists (inside the page and, on panels, the cross-section).
  bool Exists(const ExprPage& page, int t) const;
  // The value at row t (its lagged row); NA when that row does not exist.
  double At(const ExprPage& page, int t) const;
  // The text at row t; empty when the lagged row does not exist.
  std::string TextAt(const ExprPage& page, int t) const;
};

// A record's result series, shared by the lag-shifted copies of a record.
struct SeriesFunctionResult {
  bool alpha = false;
  std::vector<double> values;
  std::vector<std::string> texts;
};

class RPNSeriesFunction {
public:
  // Parses the call opcode(argumentText) written as nameText; failures are left in the thread
  // error state. tolerance is the compile's.
  RPNSeriesFunction(RPNequation& equation, int32_t opcode, const std::string& argumentText,
                    const std::string& nameText, int lagOffset, int tolerance);
  // A copy whose reads are shifted by lagShift more observations; it shares the result series.
  RPNSeriesFunction(const RPNSeriesFunction& other, int lagShift);
  RPNSeriesFunction& operator=(const RPNSeriesFunction&) = delete;

  // Computes the result by family; the thread error state is set on failure.
  void Compute(int option);
  // Whether the result is an alpha series (the compiler then reads it with 25009).
  bool HasAlphaResult() const { return result_ && result_->alpha; }
  // The reads of evaluation: at row obs plus the lag offset; NA (the empty text) when that row
  // does not exist. Without a result series, the result value.
  double ValueAt(const ExprPage& page, int obs) const;
  const std::string& TextAt(const ExprPage& page, int obs) const;

  const std::string& SampleText() const { return sampleText_; }
  const std::vector<std::string>& Arguments() const { return args_; }
  int ArgumentCount() const { return argCount_; }
  bool Nested() const { return nested_; }

private:
  friend class SeriesFunctionFamilies;

  void Parse();
  // Resolves the sample text, writes it into the call text and records the rename.
  void FreezeSample();
  // The rows of the record's sample: the current sample when the sample text is empty.
  bool SampleMask(std::vector<uint8_t>& mask) const;
  // Argument k as a series; false with the thread error set.
  bool Argument(size_t k, SeriesArgument& out) const;
  // Whether text is a sample argument ("@ALL", a quoted text or a sample object's name); spec
  // receives the sample text it stands for.
  bool IsSampleArgument(const std::string& text, std::string& spec) const;
  // A number from an argument text (an expression evaluated once); NA when it has none.
  double NumberOf(const std::string& text) const;
  // Replaces argument k by the name of the series it gives, when it names one.
  void UseElementName(size_t k, const SeriesArgument& element);
  // A fresh result series of the page's length filled with NA (or empty texts).
  void NewResult(bool alpha);
  void FillResultNA();
  const std::string& FunctionName() const { return nameText_; }
  // Errors that carry the function's name in their detail.
  void NameError(int code) const;     // detail: the name and " function"
  void FunctionError(int code) const; // detail: "function " and the name

  double resultValue_;
  std::shared_ptr<SeriesFunctionResult> result_;
  int32_t opcode_;
  int lagOffset_;
  std::string callText_;
  std::string nameText_;
  std::vector<std::string> args_;
  int argCount_ = 0;
  std::string sampleText_;
  double extraValue_;
  std::string extraText_;
  bool nested_ = false;
  RPNequation* equation_;
  ExprPage* page_;
  int tolerance_;
};

// Splits an argument text at its top-level commas (outside parentheses and quotes), trimmed.
std::vector<std::string> rpn_split_arguments(const std::string& text);
// Whether op is a whole-series function opcode that this engine computes.
bool rpn_is_series_function(int32_t op);
