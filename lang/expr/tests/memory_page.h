#pragma once
// An in-memory page for the engine's tests: numeric and alpha series, scalars, coefficient
// vectors and string objects by name, optionally split into equal cross-sections.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lang/expr/expr_page.h"

class MemoryPage : public ExprPage {
public:
  explicit MemoryPage(int observations, int sections = 1, int periodsPerYear = 1);

  int ObsCount() const override { return n_; }
  int CrossSections() const override { return sections_; }
  bool HasObs(int i, int k) const override;
  int PeriodPosition(int row) const override { return row % (n_ / sections_); }
  int PositionInSection(int row) const override { return row % (n_ / sections_); }
  int SectionOf(int row) const override { return row / (n_ / sections_); }
  int FrequencyCode() const override { return periods_ > 1 ? 1 : 0; }
  int PeriodsPerYear() const override { return periods_; }
  int SeasonOf(int row) const override { return PeriodPosition(row) % periods_ + 1; }

  DatePair ObsDate(int row, bool end) const override;
  std::string CurrentSampleSpec() const override { return currentSample; }
  bool CurrentSampleBeingSet() const override { return sampleBeingSet; }
  std::string SampleObjectSpec(void* handle) const override;
  std::string FormulaOf(void* handle) const override;
  int MemberToken(const std::string& object, const std::string& member) override;
  bool MemberValue(const std::string& object, const std::string& member, const std::string& argument,
                   ExprMemberValue& out, const std::string& element) override;
  // Data members by "OBJECT.@MEMBER"; a member named with "(*)" takes an argument, which is
  // appended to its text value.
  std::map<std::string, ExprMemberValue> members;
  std::shared_ptr<const ExprValueMap> FindValueMap(const std::string& name) override;
  std::shared_ptr<const ExprValueMap> AttachedValueMap(void* series) override;
  // Value maps by name, and the map attached to a series (series name -> map name).
  std::map<std::string, std::shared_ptr<const ExprValueMap>> valueMaps;
  std::map<std::string, std::string> attachedValueMaps;
  // Makes an existing series a formula series with that defining expression.
  void SetFormula(const std::string& name, const std::string& formula) { objects_.at(name)->text = formula; }

  ExprObjectRef Find(const std::string& name) override;
  ExprObjectRef CreateSeries(const std::string& name, bool alpha) override;
  bool Delete(void* handle) override;
  std::string AlphaAt(void* handle, int row) const override;
  void SetAlphaAt(void* handle, int row, const std::string& text) override;

  std::vector<double>& AddSeries(const std::string& name, std::vector<double> values);
  std::vector<std::string>& AddAlpha(const std::string& name, std::vector<std::string> values);
  void AddScalar(const std::string& name, double v);
  std::vector<double>& AddCoefs(const std::string& name, int length);
  void AddString(const std::string& name, const std::string& text);
  void AddSample(const std::string& name, const std::string& spec);
  // A group of existing series: (name, lag) per member.
  void AddGroup(const std::string& name, std::vector<std::pair<std::string, int>> members);
  void SetReadOnly(const std::string& name) { readOnly_[name] = true; }
  std::vector<double>& Series(const std::string& name) { return objects_.at(name)->values; }
  std::vector<std::string>& Alpha(const std::string& name) { return objects_.at(name)->texts; }
  bool Has(const std::string& name) const { return objects_.count(name) != 0; }
  int Deletions() const { return deletions_; }

  // Called by Find for a name: lets a test resolve names through a compiler (formula series).
  std::map<std::string, std::function<void()>> onFind;
  // The current sample's specification (observation numbers) and whether it is being set.
  std::string currentSample = "@ALL";
  bool sampleBeingSet = false;
  // When positive, each cross-section's rows are the periods from January of this year on
  // (annual pages: one a year; monthly pages: one a month).
  int startYear = 0;

private:
  struct Object {
    ExprObjectKind kind;
    std::vector<double> values;
    std::vector<std::string> texts;
    double scalar = 0;
    std::string text;
    std::vector<std::pair<std::string, int>> group;
  };
  int n_;
  int sections_;
  int periods_;
  std::map<std::string, std::unique_ptr<Object>> objects_;
  std::map<std::string, bool> readOnly_;
  int deletions_ = 0;
};
