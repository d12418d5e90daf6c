#pragma once
// The object filter of a page (and of database windows): which objects are listed, by object
// type, by name patterns ("*" any run of characters, "?" one character, case ignored) and by
// attribute conditions. Commands that take name patterns (DELETE X*, COPY A* B*) select their
// objects through the same name test. FilterEditState is the working copy that the "wffilter"
// command and the filter dialogs edit.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class workfile;

inline constexpr int kFilterTypeCount = 53;
inline constexpr int kFilterFirstPatternChars = 300;
inline constexpr int kFilterEditFlagCount = 24;

class ObjectFilter {
public:
  ObjectFilter();

  bool Accepts(const nobject& obj) const;
  // The name test alone: the first blank-delimited token of the name against every pattern.
  bool NameMatches(const vstring& name) const;
  // Clears the all-types flag and type flags 0 to 47.
  void ClearTypes();
  // The database library's query text of the filter; empty when it lets everything through.
  vstring DatabaseQuery(bool withTypes) const;
  // The short text of the workfile window's header.
  vstring HeaderText() const;

  // Sets the name patterns (blank-separated, upper-cased; empty means "*") and derives the first
  // pattern, the further-pattern count and the matches-all flag.
  void SetNamePatterns(const std::string& patterns);
  void SetAllTypes(bool on);
  // A filter that tests names only: every object type passes.
  static ObjectFilter ForNames(const std::string& patterns);

  std::array<int32_t, kFilterTypeCount> typeFlags{};
  std::array<int32_t, 6> extraOptions{{1, 0, 0, 0, 1, 0}};
  std::string firstPattern = "*";
  int32_t matchesAll = 1;
  int32_t patternCount = 0;
  std::string namePatterns = "*";
  std::string descriptionPattern = "*";
  std::vector<std::string> attributeNames;
  std::vector<std::string> attributeValues;

private:
  void DeriveMatchesAll();
};

// The object is listed (user-visible) and, with a filter, the filter accepts it.
bool object_passes_filter(const nobject& obj, const ObjectFilter* filter);

// The working copy of a filter that the filter command and the dialogs edit.
struct FilterEditState {
  std::string nameText;
  // SERIES, GROUP, ALPHA, LINK, SAMPLE, VALMAP, TABLE, GRAPH, TEXT, SPOOL, EQUATION, VAR, SYSTEM,
  // LOGL, POOL, FACTOR, SSPACE, VECTOR, SYM, MATRIX, COEF, SCALAR, MODEL, USER.
  std::array<int32_t, kFilterEditFlagCount> flags{};
  std::array<int, 4> groupCounts{};  // data, view, estimation and matrix objects
  std::array<int, kFilterEditFlagCount> typeCounts{};
  std::vector<std::string> attributeNames;
  std::vector<std::string> attributeValues;
  workfile* page = nullptr;

  void FromFilter(const ObjectFilter& filter, workfile* of);
  void Defaults(workfile* current);
  void ApplyTo(ObjectFilter& filter) const;
  // The argument of the "wffilter" command: name patterns, "@ type words", "@attr(name, value)".
  void ParseCommand(const std::string& text);
  vstring CommandText() const;
  bool AnyType() const;
  // Per type, the page's objects of that type that pass filter; group totals over checked types.
  void CountObjects(const workfile& of, const ObjectFilter* filter);
};

// The page's objects that pass the filter (none: all listed objects), in page order.
std::vector<nobject*> filtered_objects(const workfile& page, const ObjectFilter* filter);
