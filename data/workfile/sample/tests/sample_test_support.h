/*
 * Turns sample masks into plain lists of observations, builds a two-country panel, and replaces
 * the condition compiler and the user interface with scripted ones. ScriptedCompiler and
 * RecordingStatus install themselves in global hooks when constructed and leave them when
 * destroyed, so they must be alive while a sample is set. A test fills the compiler's conditions.
 * Compile looks the text up there and returns a condition that supplies one value per observation.
 */
#pragma once
// Pages and a scripted IF-condition compiler for the sample tests.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/sample/sample_condition.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace sample_test {

// The included observations of a sample.
inline std::vector<int> included(const sample& s) {
  std::vector<int> out;
  for (int t = 0; t < s.Obs(); ++t)
    if (s.IsIncluded(t)) out.push_back(t);
  return out;
}

// Both ends are included, and b below a gives an empty list.
inline std::vector<int> stretch(int a, int b) {
  std::vector<int> out;
  for (int t = a; t <= b; ++t) out.push_back(t);
  return out;
}

inline double day_number(int y, int m, int d) {
  DatePair p;
  date_from_ymd(p, y, m, d, false);
  return p.day;
}

// Two countries, annual: 2000-2005 (observations 0-5) and 2001-2006 (6-11).
inline void make_panel(workfile& page) {
  page.InitializeUndated(12);
  auto ids = std::make_unique<series>(page);
  auto dates = std::make_unique<series>(page);
  for (int i = 0; i < 12; ++i) {
    ids->SetValue(i, i < 6 ? 1 : 2);
    // The second country starts at i = 6, and 1995 + 6 is 2001. At i = 11 it reaches 2006.
    dates->SetValue(i, day_number(i < 6 ? 2000 + i : 1995 + i, 1, 1));
  }
  ids->SetName("CROSSID", false);
  dates->SetName("DATEID", false);
  // The references keep raw pointers and are built before the moves below. Moving an owner does
  // not move the series, so the pointers still fit when the page is structured.
  std::vector<IdSeriesRef> refs{{ids.get(), "CROSSID"}, {dates.get(), "DATEID"}};
  page.AddObject(std::move(ids));
  page.AddObject(std::move(dates));
  FreqSpec annual;
  freq_spec_for_code(annual, 10, DatePair());
  page.StructureByIds(refs, true, &annual);
}

// Conditions by their text: a value per observation; kEvalError makes the evaluation fail there.
inline constexpr double kEvalError = -999.0;

class ScriptedCondition : public SampleCondition {
public:
  ScriptedCondition(std::vector<double> values, vstring text) : values_(std::move(values)), text_(std::move(text)) {}
  double ValueAt(int t) override {
    // A list shorter than the page counts as 1 for the rest, so those observations are included.
    const double v = t < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(t)] : 1.0;
    if (v == kEvalError) {
      // A failed evaluation shows in two ways, the error state and the NA result.
      SetErrorText(61, vstring("LOG"), vstring());
      return dNA;
    }
    return v;
  }
  vstring NormalizedText() const override { return text_; }

private:
  std::vector<double> values_;
  vstring text_;
};

class ScriptedCompiler : public SampleConditionCompiler {
public:
  // The setter returns the compiler it replaces, and the destructor puts that one back. Nested
  // compilers must therefore end in reverse order.
  ScriptedCompiler() : previous_(set_sample_condition_compiler(this)) {}
  ~ScriptedCompiler() override { set_sample_condition_compiler(previous_); }
  std::unique_ptr<SampleCondition> Compile(workfile&, const vstring& text, const vstring& rangeText,
                                           bool tolerant) override {
    // Noted before the lookup, so it is also current after a failed compile.
    lastRange = rangeText.str();
    auto it = conditions.find(text.str());
    if (it != conditions.end()) return std::make_unique<ScriptedCondition>(it->second, text);
    // Tolerant compiles read unknown conditions as all NA; syntax errors fail either way.
    if (tolerant && text.str().find('#') == std::string::npos)
      return std::make_unique<ScriptedCondition>(std::vector<double>(1000, dNA), text);
    // A failure is a null result together with an error. The caller needs both.
    SetErrorText(6, text, vstring());
    return nullptr;
  }
  std::map<std::string, std::vector<double>> conditions;
  std::string lastRange;

private:
  SampleConditionCompiler* previous_;
};

// Records the status line (the test runs as the interface thread).
class RecordingStatus {
public:
  // Marks the current thread as the interface thread and installs the host. The destructor removes
  // the host before it is destroyed and restores the old thread flag.
  RecordingStatus() {
    wasInterface_ = CurrentThreadContext().isInterfaceThread;
    CurrentThreadContext().isInterfaceThread = 1;
    SetUiHost(&host_);
  }
  ~RecordingStatus() {
    SetUiHost(nullptr);
    CurrentThreadContext().isInterfaceThread = wasInterface_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& [text, immediate] : host_.statusTexts) texts.push_back(text);
    return texts;
  }

private:
  RecordingUiHost host_;
  int32_t wasInterface_ = 0;
};

}  // namespace sample_test
