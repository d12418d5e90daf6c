#pragma once
// fstringArray: equally wide byte strings (a value shorter than the width ends with a zero byte;
// the empty text is the missing value), and seriesAlpha: one text per page observation. An alpha
// series has no numeric values of its own; its numeric view is the page's read-only NA values.
#include <cstdint>
#include <vector>

#include "data/workfile/series/series.h"
#include "platform/tabrixcommon/vstring.h"

inline constexpr int kMaxAlphaWidth = 8000;

// The maximum alpha length setting: how far text assignments widen an alpha series (80 by
// default, at most 8000).
int max_alpha_length();
void set_max_alpha_length(int n);

class fstringArray {
public:
  fstringArray() = default;
  fstringArray(int count, int width) { SetSize(count, width); }
  virtual ~fstringArray() = default;

  int Width() const { return width_; }
  int Count() const { return count_; }
  // Replaces the contents by count empty elements of width bytes.
  void SetSize(int count, int width);
  vstring Get(int i) const;
  // 1 when the array was widened first; longer text is cut at the width.
  int Set(int i, const vstring& text, bool widen);
  // Widens to min(n, 8000); above 8000 with report: error 1092.
  virtual int Widen(int n, bool report);
  bool SetWidth(int n);
  int LongestLength() const;
  int ShrinkToFit(int n);
  bool IsEmptyAt(int i) const;
  int Find(const vstring& text) const;
  void CopyFrom(const fstringArray& other);
  // Changes the element count, keeping the common elements.
  void Resize(int count);

private:
  int width_ = 0;
  int count_ = 0;
  std::vector<char> bytes_;
};

class seriesAlpha : public series, public fstringArray {
public:
  seriesAlpha(workfile& page, int width);
  // A copy shifted by k observations (element i takes the source's i + k where the page
  // accepts that step).
  seriesAlpha(const seriesAlpha& source, int k);

  int TypeCode() const override { return kTypeAlphaObject; }
  bool IsAlpha() const override { return true; }
  bool IsNumeric() const override { return false; }
  int DataKind() const override { return kTypeAlphaObject; }
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  void Rebase(int observations) override;
  vstring DisplayText(int i) const override { return Get(i); }

  vstring GetText(int obs) const { return Get(obs); }
  // Widens up to the maximum alpha length; marks the series modified.
  int SetText(int obs, const vstring& text);
  // Widening of an alpha series stops at the maximum alpha length setting.
  int Widen(int n, bool report) override;
  // Count of non-empty observations.
  int NonEmptyCount() const;
  // Whether the texts strictly increase along the page (by the locale's collation; an empty text
  // fails).
  bool Monotonic() const;
};
