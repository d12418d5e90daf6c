#pragma once
// ValMap: labels for the values of series — single numbers, intervals ("[1,5)") and texts.
// Entry 0 is the blank text, entry 1 the NA number; user entries follow. The numeric index keeps
// the numeric entries in value order for lookups, the text index the entries by value text.
#include <cstdint>
#include <vector>

#include "core/objects/nobject.h"
#include "platform/tabrixcommon/vstring.h"

class seriesAlpha;

inline constexpr int kValClosed = 1;
inline constexpr int kValLowerClosedUpperOpen = 2;
inline constexpr int kValLowerOpenUpperClosed = 4;
inline constexpr int kValOpen = 6;
inline constexpr int kValNumber = 8;
inline constexpr int kValText = 128;
inline constexpr double kValNoNumber = 1.31313131e-99;
inline constexpr double kValInfinity = 1.3131313e250;
inline constexpr const char* kValNaText = "XXXXXXXX";
inline constexpr int kRecValMap = 58;

struct ValLabel {
  vstring label;
  vstring valueText;
  double lower = kValNoNumber;
  double upper = kValNoNumber;
  int type = kValText;
  bool IsNumeric() const { return (type & 0x80) == 0; }
};

class ValMap : public nobject {
public:
  ValMap();
  int TypeCode() const override { return 16; }
  // Record 58 (value_map_record.cpp).
  int RecordType() const override { return kRecValMap; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  // The entries as read from a record: the first two stand for the blank text and NA.
  void SetEntriesAsRead(std::vector<ValLabel> entries);
  // APPEND/ADD (option "R" replaces labels), SETMISSING (option "STRING": the blank text's
  // label, else the NA label) and SORT ("TEXT", "LABEL"/"LABELS", else by value).
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;

  int Count() const { return static_cast<int>(entries_.size()); }
  const ValLabel& Entry(int i) const { return entries_[static_cast<size_t>(i)]; }

  // "INF", "+INF", "-INF" or a number (not "NA").
  static bool ParseBound(const vstring& text, double& number);
  static void ParseValue(const vstring& text, double& lower, double& upper, int& type);
  static bool Overlaps(const ValLabel& cur, const ValLabel& other);

  int LookupNumber(double x) const;
  int LookupText(const vstring& text) const;
  int FindByValueText(const vstring& text) const;
  int FindByLabel(const vstring& text, bool numericOnly) const;
  bool NumberForLabel(const vstring& label, double& number) const;
  // The label of a numeric value (false when the map has none for it).
  bool LabelOf(double x, vstring& label) const;
  bool LabelOfText(const vstring& text, vstring& label) const;

  bool AddEntry(const vstring& valueText, const vstring& label, bool replace, bool allowEmptyLabel);
  // Pairs of value and label words; pairs before a failure stay.
  bool DefineLabels(const vstring& text, bool replace);
  void SetNaLabel(const vstring& label);
  void SetBlankLabel(const vstring& label);
  // 0 numeric value, 1 value text, 2 label.
  void Sort(int kind);
  // One entry per distinct non-empty text of the series (numbered from 1 when there are more than
  // two, else from 0); sort orders the texts, else they keep their first appearance.
  bool FromAlpha(const seriesAlpha& alpha, bool sort);
  void RebuildIndex();
  // The series of the map's page that name this map point to it and read it as a source; those
  // that point to it under another map name let it go (value_map_attach.cpp).
  void Reattach();

private:
  int NumericOrder(int p, int q) const;

  std::vector<ValLabel> entries_;
  std::vector<int> numericIndex_;
  std::vector<int> textIndex_;
};

// The map leaves its page (deleted or renamed away): no series of the page points to it any more.
void forget_value_map(ValMap& map);
