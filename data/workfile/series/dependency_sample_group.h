#pragma once
// The dependency records of samples and groups. A sample whose specification ends in an IF
// condition and that follows it (a stored sample) re-evaluates its mask when the condition's
// series change; a group follows the objects behind its members, recomputing its expression
// members (LOG(X)) when their operands change, and passes changes on to what reads the group.
#include <string>
#include <vector>

#include "data/workfile/series/dependency_spec.h"

class sample;
class var_list;

class sampleDepSpec final : public RpnDepSpec {
public:
  sampleDepSpec(sample& owner, workfile* page, std::string condition);
  // Whether obs lies in the ranges of the sample's specification (the part before IF).
  bool InSampleRanges(int obs);
  bool UpdateObservation(nobject& source, int obs) override;

protected:
  bool IsFormula() const override { return false; }
  void Recompute() override;

private:
  sample& Sample() const;
  std::vector<uint8_t> ranges_;  // the mask of the range part, made on first need
};

class groupDependencySpec final : public dependencySpec {
public:
  groupDependencySpec(var_list& group, workfile* page);
  // Sources from the members: objects, placeholders of missing names and the operands of
  // expression members. Error 1796 when the group would read itself; registration stops there.
  bool RebuildSources() override;
  // The sources behind an expression member's text join the group's (error 1796 as above).
  bool DefineMembers(const std::string& text);
  bool SourceDeleted(nobject& source, bool clear) override;
  bool SourceReplaced(phantomDep& placeholder, nobject& object) override;
  bool UpdateObservation(nobject& source, int obs) override;
  // Whether the members changed since the sources were gathered.
  bool MembersChanged() const;
  bool IsEmpty() const override { return false; }  // a group keeps its record while it lives

protected:
  void Recompute() override;

private:
  var_list& Group() const;
  std::vector<const nobject*> MemberObjects() const;
  void RefreshExpressionMembers();
  bool AddChecked(nobject& source);
  std::vector<const nobject*> members_;
};

// The condition of a sample that follows it (the text after IF), empty for other samples.
std::string tracked_sample_condition(const sample& smpl);
