#pragma once
// The match-merge of one source series into one destination series: picks the kernel by the two
// series' types (numeric or alpha), translating texts and numbers between them, and widens an
// alpha destination to the source's texts for the length of the merge.
#include "data/workfile/match_merge/match_merge.h"

class series;

// Writes source into destination along plan; failures go to the thread error state.
void MergeSeriesByPlan(series& destination, const MergePlan& plan, int expansion, const series& source,
                       const ContractSpec& spec);
