/*
 * Declares the adapter through which the expression engine reaches a workfile. The engine sees
 * only the ExprPage interface; calls are passed on to the page when they are made, so the adapter
 * holds no copy of the data. Object handles obtained from the lookups are what the later calls on
 * single rows, samples and deletion expect.
 */
#pragma once
// The engine's view of a workfile page of the data layer: observations, the page's lag test and
// its series, alpha series and samples by name.
#include "lang/expr/expr_page.h"

class workfile;

class WorkfileExprPage : public ExprPage {
public:
  // The page is kept by reference and not owned, so it must outlive the adapter.
  explicit WorkfileExprPage(workfile& page) : page_(page) {}

  int ObsCount() const override;
  int CrossSections() const override;
  bool HasObs(int i, int k) const override;
  int PeriodPosition(int row) const override;
  int PositionInSection(int row) const override;
  int SectionOf(int row) const override;
  int FrequencyCode() const override;
  int PeriodsPerYear() const override;
  int SeasonOf(int row) const override;
  DatePair ObsDate(int row, bool end) const override;
  const tabrix::cal::FreqGrid* DateGrid() const override;
  DatePair DateOfText(const std::string& text, bool end) const override;

  ExprObjectRef Find(const std::string& name) override;
  ExprObjectRef CreateSeries(const std::string& name, bool alpha) override;
  ExprObjectRef MissingSeries() override;
  ExprObjectRef ExpressionSeries(const std::string& text) override;
  ExprObjectRef ZeroSeries() override;
  // Takes a handle from an earlier lookup; once this succeeds, that handle and any value pointers
  // from the same reference must not be used again.
  bool Delete(void* handle) override;
  std::string AlphaAt(void* handle, int row) const override;
  // The handle must belong to an alpha series, as the type is not checked.
  void SetAlphaAt(void* handle, int row, const std::string& text) override;
  bool SampleIncludes(void* handle, int row) const override;
  int CurrentSampleCount() const override;
  void Touched(void* handle) override;
  std::string CurrentSampleSpec() const override;
  bool CurrentSampleBeingSet() const override { return settingSample_; }
  bool SampleRows(const std::string& spec, std::vector<uint8_t>& rows, std::string& normalised) override;
  std::string SampleObjectSpec(void* handle) const override;
  // Gives a row counted from 0, or -1 when the text matches no observation of the page.
  int ObsOfText(const std::string& text) const override;
  std::string ObsLabel(int row) const override;
  int MemberToken(const std::string& object, const std::string& member) override;
  std::shared_ptr<const ExprValueMap> FindValueMap(const std::string& name) override;
  std::shared_ptr<const ExprValueMap> AttachedValueMap(void* series) override;
  bool MemberValue(const std::string& object, const std::string& member, const std::string& argument,
                   ExprMemberValue& out, const std::string& element) override;
  // Marks the adapter as the one through which a sample condition is being compiled.
  void SetSampleBeingSet(bool on) { settingSample_ = on; }

private:
  workfile& page_;
  // The only state of the adapter itself, changed through SetSampleBeingSet alone. It is not reset
  // automatically, so whoever turns it on must also turn it off.
  bool settingSample_ = false;
};
