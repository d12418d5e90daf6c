#pragma once
// var_list, series_list, coef_list: ordered lists of objects, each taken with a lag or lead and a
// name text (X, X(-1), C(3)). To numeric code a list is a matrix whose columns are its members
// shifted by their lags: a column keeps its array and the lag and checks every access, so no
// pointer is ever formed outside an array.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/nobject.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;
class series;

inline constexpr int kErrBadIndex = 132;
inline constexpr int kErrNotASeries = 805;
inline constexpr int kErrDeletedSeries = 1036;
inline constexpr int kErrExpectingSeries = 601;
inline constexpr int kErrListTextTooLong = 4;
// The longest list text (the scratch text limit of list texts).
inline constexpr size_t kMaxListTextBytes = 64000000;
inline constexpr uint8_t kTransformDefault = 8;

struct ListMember {
  nobject* object = nullptr;
  int lag = 0;
  vstring name;
  vstring caption;
  uint16_t flags = 0;
  int8_t sortKey = 0;
  uint8_t memberType = 0;
  uint8_t transform = kTransformDefault;
  bool own = false;  // made by the list: destroyed with its last use
};

// One column of the matrix view: value t is the member's value at t + lag, NA outside its array.
struct LaggedColumn {
  const double* base = nullptr;
  int length = 0;
  int lag = 0;
  double At(int t) const {
    const long j = static_cast<long>(t) + lag;
    return (base && j >= 0 && j < length) ? base[j] : dNA;
  }
};

// Options of a list text parse (one set passed down to every element).
struct ListParseOptions {
  bool create = false;
  bool allowDuplicate = false;
  int position = -1;  // negative: append
  bool includeConstant = true;
  int linkMode = 0;
  bool lagRanges = true;
  bool own = false;
  bool wildcards = false;
  bool linkArgument = false;
  bool groups = true;
};

class var_list : public nobject {
public:
  // A list over page (the current page when null) whose members must have memberKind (0 any,
  // 43 coefficient vectors, 44 series).
  explicit var_list(workfile* page = nullptr, int memberKind = 0, int capacity = 30);
  var_list(const var_list& other);
  ~var_list() override;
  var_list& operator=(const var_list&) = delete;

  int TypeCode() const override { return 39; }
  workfile* Page() const { return page_; }
  int Count() const { return static_cast<int>(members_.size()); }
  int MemberKind() const { return memberKind_; }
  const ListMember& Entry(int i) const { return members_[static_cast<size_t>(i)]; }
  nobject* Member(int i) const { return members_[static_cast<size_t>(i)].object; }
  int Lag(int i) const { return members_[static_cast<size_t>(i)].lag; }
  const vstring& ItemName(int i) const { return members_[static_cast<size_t>(i)].name; }

  // Adds obj with a lag under a name (empty: its default name) at position (negative: append).
  // Without allowDuplicate an equal member (same object and lag) already present is returned.
  int Add(nobject* obj, int lag, const vstring& name, bool allowDuplicate, int position, bool own);
  void Remove(int i);
  void Clear();
  void Append(const var_list& other);
  int IndexOf(const vstring& name) const;
  // The member names, each followed by one blank (names with blanks in parentheses). With all
  // false unnamed expression members are left out; distinct writes a repeated name once. A text
  // above the list text limit is error 4 and gives the empty text; no member is ever left out.
  vstring GetText(bool all, bool distinct) const;
  vstring GetMemberCaption(int i) const;
  void SetMemberCaption(int i, const vstring& text);
  int GetTransform(int i) const;
  void SetTransform(int i, int code);

  int SmallestLag() const;
  int LargestLag() const;
  int LargestAbsLag() const;
  bool HasLags() const;
  bool HasLeads() const;
  // The matrix view: one column per member (non-numeric members read as all NA).
  std::vector<LaggedColumn> ColumnTable() const;
  double ValueAt(int member, int row) const;

  // ---- list texts ----
  // Adds the members of a whole specification ("Y C X(-1 TO -4) G(2) X* NOT Z").
  bool Parse(const vstring& text, const ListParseOptions& options);
  // One element; the index of the (last) member added or found, or -1 with an error.
  int AddSpec(const vstring& element, const ListParseOptions& options);
  // DROP and NOT: removes the named members (keepMatching: keeps only those).
  void Exclude(const vstring& text, bool keepMatching);
  bool SetFromText(const vstring& text, const ListParseOptions& options);
  // For each word w: pattern one with its "*" replaced by w, then pattern two the same way.
  bool AddPatternPairs(const vstring& words, const vstring& patternOne, const vstring& patternTwo);

protected:
  virtual vstring DefaultName(nobject* obj, int lag) const;
  void ReleaseMember(ListMember& m);
  std::vector<vstring> ExpandLagRange(const vstring& name, const vstring& argument, bool& ok) const;

  workfile* page_ = nullptr;
  int memberKind_ = 0;
  std::vector<ListMember> members_;
};

class series_list : public var_list {
public:
  explicit series_list(workfile* page = nullptr, int capacity = 30) : var_list(page, 44, capacity) {}
  int TypeCode() const override { return 38; }
  bool IsSeriesList() const override { return true; }
  // Member i as a series; error 132 out of range.
  series* GetMember(int i) const;
  // True when every member holds numeric data (error 1719 or 1720 with report).
  bool CheckNumeric(bool report, bool hint) const;
  // Adds the series (type 44) or alpha series (type 15, at least length wide) of that name, made
  // when create is set; a group adds its members. The index of the last member added, or -1.
  int AddByName(const vstring& name, int type, bool create, int length);
};

class coef_list : public var_list {
public:
  explicit coef_list(workfile* page = nullptr, int capacity = 30) : var_list(page, 43, capacity) {}
  int TypeCode() const override { return 37; }
};

// The lagged name of a member: "X(-1)", "X(2)"; for D(X) the lag goes inside: "D(X(-1))".
vstring lagged_name_text(const vstring& name, int lag);
