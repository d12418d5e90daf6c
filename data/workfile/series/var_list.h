#pragma once
// var_list, series_list, coef_list: ordered lists of objects, each taken with a lag or lead and a
// name text (X, X(-1), C(3)). To numeric code a list is a matrix whose columns are its members
// shifted by their lags: a column keeps its array and the lag and checks every access, so no
// pointer is ever formed outside an array.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "core/base/display_format_record.h"
#include "core/objects/nobject.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;
class series;
class sample;
class ColorMapMgr;

// The longest list text (the scratch text limit of list texts).
inline constexpr size_t kMaxListTextBytes = 64000000;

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
  DisplayFormat format;  // the member's column in the group's spreadsheet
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
  // Lists whose members are not series: NAME, NAME(i) or NAME(i,j) (an element of a matrix-like
  // object, stored as its linear index). The index of the member added or found, or -1.
  int AddNamed(const vstring& element, bool create, bool allowDuplicate, int position);
  // One word: AddNamed for lists of other kinds, AddSpec for series lists.
  int AddFromText(const vstring& element, bool create, bool allowDuplicate, int position, bool includeConstant,
                  int linkMode);
  // Every word through AddFromText, appended.
  bool ParseNames(const vstring& text, bool create, bool allowDuplicate, int linkMode);

  // ---- coefficient and output lists (var_list_coefs.cpp) ----
  // C(first) .. C(first + n - 1) of the page's coefficient vector.
  bool AddCoefs(int n, int first);
  // NAME(first) .. NAME(first + n - 1) of a coefficient vector, made or enlarged to
  // first + n - 1 + extra rows.
  bool BindCoefVector(const vstring& name, int n, int first, int extra);
  // n output series named by the words of names (prefixes with namePrefixes, made unnamed with
  // newSeries); lags and leads are refused unless allowLagged.
  bool MakeOutputSeries(int n, bool newSeries, bool namePrefixes, const vstring& names, bool allowLagged,
                        bool keepCase);

  // ---- ordering (group_ordering.cpp) ----
  // The REORDER procedure: a permutation vector, a quoted list of names, "@rand", "@reverse" or
  // a ranking key ("@mean", "@max", ...); descending reverses all forms but the names.
  bool Reorder(const vstring& text, bool descending);
  // The members that the 0-based index vector names, in its order, as plain objects.
  bool Reselect(const std::vector<int>& index);
  void SetSortKeys(int first, int second, int third, bool descendingObs);
  // first, second, third (1-based, signed) and the descending-observations flag.
  std::vector<int> GetSortKeys() const;
  bool DescendingObs() const { return descending_ != 0; }
  void SetDescendingObs(bool on) { descending_ = on ? 1 : 0; }
  void SetMemberSortKey(int i, int key);
  void SetMemberFormat(int i, const DisplayFormat& format);
  const DisplayFormat& ListFormat() const { return format_; }
  void SetListFormat(const DisplayFormat& format) { format_ = format; }
  // Members standing on old (with lagZeroOnly only those without a lag; with firstOnly only the
  // first entry of a list of several) stand on fresh instead, without a sort key.
  void ReplaceMember(nobject* old, nobject* fresh, bool lagZeroOnly, bool firstOnly);
  // The values of every member at one row (at their lags); NA for a member without numbers.
  std::vector<double> GetRowValues(int row) const;
  // Writes one value per member at the row (numeric members that own their values); the values
  // they had go to saved when given.
  void SetRowValues(int row, const std::vector<double>& values, bool markModified, std::vector<double>* saved);
  // Names of the objects the members stand on, each once, blank-separated.
  vstring DependencyNames() const;
  // For each member of other, the index here of the member of the same name text, or -1.
  std::vector<int> MapNames(const var_list& other) const;

  // ---- categorical expansion (categorical_expansion.cpp) ----
  // Adds one 0/1 dummy member (or the product with the term's prefix and suffix) per category
  // combination of an @EXPAND term over the sample (null: the whole page, restricted by the
  // term's quoted sample and trimmed to observations where every category has a value).
  bool ExpandCategories(const vstring& term, const sample* smpl);
  // Adds the series an estimation specification needs: the category series of @EXPAND terms
  // (and the expression around them with 1 in place of the term), the first argument of @LEV,
  // every other word but ARMA and PDL terms.
  bool ParseRegressors(const vstring& text);
  // Expands every @EXPAND term of spec over the page's observations (restricted by the sample
  // text) at which the series of spec and extra all have values; a word without @EXPAND is error
  // 1063.
  bool ExpandFromList(const vstring& spec, const vstring& extra, int sampleOption, const vstring& sampleText);

protected:
  virtual vstring DefaultName(nobject* obj, int lag) const;
  void ReleaseMember(ListMember& m);
  std::vector<vstring> ExpandLagRange(const vstring& name, const vstring& argument, bool& ok) const;

  workfile* page_ = nullptr;
  int memberKind_ = 0;
  std::vector<ListMember> members_;
  uint8_t descending_ = 0;
  DisplayFormat format_;
};

class series_list : public var_list {
public:
  explicit series_list(workfile* page = nullptr, int capacity = 30);
  // A copy of the members and of the colour maps.
  series_list(const series_list& other);
  ~series_list() override;
  int TypeCode() const override { return 38; }
  bool IsSeriesList() const override { return true; }
  // Member i as a series; error 132 out of range.
  series* GetMember(int i) const;
  // Writes values[i] into member i at observation t plus the member's lag, for i < count; false
  // (error 132, nothing written) when a member is missing or not a numeric series.
  bool SetObservation(const double* values, int count, int t);
  // True when every member holds numeric data (error 1719 or 1720 with report).
  bool CheckNumeric(bool report, bool hint) const;
  // Adds the series (type 44) or alpha series (type 15, at least length wide) of that name, made
  // when create is set; a group adds its members. The index of the last member added, or -1.
  int AddByName(const vstring& name, int type, bool create, int length);
  // The member order by a column text of each member's object (0 name, 1 type, 2 description,
  // ...), compared over at most width bytes lower-cased (negative: the longest text plus one);
  // empty texts first (last when descending). Equal texts keep their order (tieMode 1) or are
  // shuffled (2). False when every text is empty or a break ends it.
  bool SortMembers(std::vector<int>& permutation, int column, bool descending, int tieMode, int width) const;
  // Appends n new unnamed series owned by the list.
  void AddNewSeries(int n);
  // Record type 30, or 161 for 32767 members or more (group_record.cpp).
  void Write(workIOFile& file, ObjEntry& entry) override;
  // The group procedures (group_procedures.cpp).
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  // The colour maps of the group's spreadsheet; null when none was set.
  ColorMapMgr* ColorMaps() const { return colorMaps_.get(); }
  void SetColorMaps(std::unique_ptr<ColorMapMgr> manager);
  // Passes changed object names on to the colour maps: the number of maps that read them.
  int ColorMapCall(const vstring& names) const;

private:
  std::unique_ptr<ColorMapMgr> colorMaps_;
};

class coef_list : public var_list {
public:
  explicit coef_list(workfile* page = nullptr, int capacity = 30) : var_list(page, 43, capacity) {}
  // The coefficient references of a text of words (C(1) C(2) B(3) ...).
  coef_list(workfile* page, const vstring& words);
  int TypeCode() const override { return 37; }
};

// The lagged name of a member: "X(-1)", "X(2)"; for D(X) the lag goes inside: "D(X(-1))".
vstring lagged_name_text(const vstring& name, int lag);
