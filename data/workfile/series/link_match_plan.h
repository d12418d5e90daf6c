#pragma once
// The match plan of a link: which source observations fall on which destination observations,
// in the form the match-merge kernels take. Both kinds of links reduce to integer keys per row
// (by date: the destination observation a source observation lies in, or the source observation
// a destination observation lies in; by identifiers: the rank of the row's identifier values);
// rows with equal keys on both sides are matched, a source group contracted to one value.
#include <string>
#include <vector>

#include "data/workfile/match_merge/match_merge.h"

class series;
class workfile;

class LinkMatchPlan {
public:
  // Keys per row, -1 for a row that takes no part (excluded source rows; destination rows that
  // nothing can match). Rows of equal keys form a group; the plan walks the keys in order.
  LinkMatchPlan(const std::vector<int>& sourceKeys, const std::vector<int>& destinationKeys);
  LinkMatchPlan(const LinkMatchPlan&) = delete;
  LinkMatchPlan& operator=(const LinkMatchPlan&) = delete;

  const MergePlan& Plan() const { return plan_; }
  // Destination rows whose key matched a source group.
  const std::vector<bool>& Matched() const { return matched_; }

private:
  std::vector<int> srcRows_, dstRows_;
  std::vector<uint8_t> srcFlags_, dstFlags_, table_;
  std::vector<bool> matched_;
  MergePlan plan_;
};

// Whether a link by date between two dated pages contracts (source periods no longer than the
// destination's) rather than expands.
bool link_is_high_to_low(const workfile& sourcePage, const workfile& destinationPage);

// Date keys between two dated pages. Source observations of a higher frequency (shorter periods)
// than the destination's are keyed by the destination observation their period starts in (a
// high-to-low conversion); otherwise destination observations are keyed by the source
// observation their period starts in, and sourceKeys are the source rows (low-to-high).
// Returns whether the conversion is high-to-low (periods of equal length count as such).
// Only destination rows destinationFirst..destinationLast (-1: the last row) take part, the
// others keyed -1: one cross-section of a panel page at a time, whose dates repeat per section.
bool link_date_keys(const workfile& sourcePage, const workfile& destinationPage, std::vector<int>& sourceKeys,
                    std::vector<int>& destinationKeys, int destinationFirst = 0, int destinationLast = -1);

// One key column of an identifier match: numbers (a numeric series or dates) or texts.
struct LinkKeyColumn {
  std::vector<double> numbers;
  std::vector<std::string> texts;
  bool alpha = false;
};

// Identifier keys: each row's values over the columns (the source columns and the destination
// columns pair by pair) ranked over both sides together. Rows with a missing value (NA, empty
// text) get -1 unless naCategory; source rows outside includeSource (when not empty) get -1.
// sourceOrder and destinationOrder, when given, are the rows of each side already ordered by
// their columns (link_key_order, or the match index cache).
void link_identifier_keys(const std::vector<LinkKeyColumn>& sourceColumns,
                          const std::vector<LinkKeyColumn>& destinationColumns, bool naCategory,
                          const std::vector<bool>& includeSource, std::vector<int>& sourceKeys,
                          std::vector<int>& destinationKeys, const std::vector<int>* sourceOrder = nullptr,
                          const std::vector<int>* destinationOrder = nullptr);
