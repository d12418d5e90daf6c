#pragma once
// seriesLink: a series of a page whose values are drawn from a series of another page of the
// same workbook, by date with frequency conversion or by a matched merge on identifier series.
// Nothing is stored but the link's definition; the values are computed into a cached series (numeric
// or alpha, as the source turns out to be) while the link is in use, and computed again when a
// source, an identifier series or a page structure changed since.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/workfile/series/link_spec.h"
#include "data/workfile/series/series.h"

class workIOFile;
struct ObjEntry;

inline constexpr int kTypeLinkObject = 45;
inline constexpr int kRecLink = 67;
inline constexpr int kLinkDisplayNumeric = 45;
inline constexpr int kLinkDisplayAlpha = 208;
inline constexpr int kLinkDisplayUnresolved = 209;
inline constexpr int kLinkProcLinkTo = 300;
inline constexpr int kLinkViewUnlink = 34;
inline constexpr int kMaxLinkIdPairs = 8;

class seriesLink : public series {
public:
  explicit seriesLink(workfile& page);
  ~seriesLink() override;

  int TypeCode() const override { return kTypeLinkObject; }
  // The data kind follows the values (or, without them, the last successful binding).
  bool IsAlpha() const override { return DataKind() == kTypeAlphaObject; }
  bool IsNumeric() const override { return !IsAlpha(); }
  int DataKind() const override;
  bool CanModify() const override { return false; }
  bool CanReplace() const override { return false; }
  int ViewCodeByName(const vstring& word) override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  void Write(workIOFile& file, ObjEntry& entry) override;
  void Rebase(int observations) override;
  nobject* Copy() override;
  vstring DisplayText(int i) const override;

  // ---- specification ----
  const LinkSpecFields& Spec() const { return spec_; }
  // LINKTO: reads a specification and its options (filled against a table that includes
  // kLinkSpecOptions; the link is unchanged on failure), then computes the link.
  bool ParseSpec(const vstring& text, const CommandOptions& options = {});
  // Takes the fields as they are (records, copies); the values are dropped.
  void SetSpec(const LinkSpecFields& spec);
  int DisplayType() const { return displayType_; }
  void SetDisplayType(int type) { displayType_ = type; }
  bool NeverBound() const { return neverBound_; }
  void SetNeverBound(bool on) { neverBound_ = on; }
  // A link used once to bring values over from a page of another workfile (a copy between
  // workfiles): the source page is that page instead of the page of the name in the same
  // workbook. Not kept in files; a link that stays a link never has it.
  void SetForeignSourcePage(workfile* page) { foreignSource_ = page; }

  // ---- evaluation ----
  // Resolves the source page, the source series and the identifier series; sets the display
  // type. False when something is missing (not an error: the link simply has no values).
  bool Bind();
  // Binds and, while the link is in use, computes the values when they are stale. True when the
  // values changed.
  bool Refresh();
  // Holds the link in use (computing it when needed) and gives the use back.
  int Acquire();
  void ReleaseLink();
  // The computed values (numeric series or alpha series), null without values.
  const series* CachedValues() const { return values_.get(); }
  // Whether the cached values still match their sources.
  bool IsCurrent() const;
  // The message of the last failed computation.
  const vstring& LastErrorText() const { return lastError_; }
  // Whether the link depends on target through its sources (on itself when target is null).
  bool DependsOnObject(const nobject* target) const;
  // The report shown in place of the views while the link has no values, line by line.
  std::vector<vstring> Report();

private:
  struct Binding;
  struct SourceMark {
    const void* object = nullptr;
    UpdateStamp stamp;
    uint64_t checksum = 0;
  };
  bool BindInto(Binding& b, std::vector<vstring>* diagnosis);
  std::unique_ptr<series> Compute(const Binding& b);
  std::unique_ptr<series> ComputeByDate(const Binding& b);
  std::unique_ptr<series> ComputeByMatch(const Binding& b);
  std::vector<SourceMark> MarkSources(const Binding& b) const;
  void DropValues();

  LinkSpecFields spec_;
  int displayType_ = kLinkDisplayUnresolved;
  bool neverBound_ = true;
  bool bindGuard_ = false;
  bool refreshGuard_ = false;
  int inUse_ = 0;
  workfile* foreignSource_ = nullptr;
  vstring lastError_;
  std::unique_ptr<series> values_;
  std::vector<SourceMark> marks_;
};

// The series of that name in a page (numeric, alpha or link), else null.
series* link_find_series(workfile& page, const vstring& name);

// A link of page to the series model of the page sourcePage, matched one to one on the identifier
// series named ids (the same names in both pages, or "@DATE"); named and labelled as model.
std::unique_ptr<seriesLink> make_match_link(workfile& page, const vstring& sourcePage, const series& model,
                                            const vstring& ids);

// A free-standing series (numeric or alpha, as the link turns out) holding what the link
// computes now, all NA while it cannot compute: for readers that take a series' own values.
std::unique_ptr<series> link_values_copy(seriesLink& link);

// Unlinking: the link is replaced in its page by an ordinary series (alpha series for an alpha
// link) of the same name holding its current values, with a history line naming the source.
// Returns the new series, or null with the error set. The link is destroyed.
series* unlink_link_series(seriesLink& link);

// The link record reader (record type 67), for both workfile forms; idempotent.
void register_link_record_reader();
// The object creator of links (type 45) for declarations; idempotent.
void register_link_object_kind();
