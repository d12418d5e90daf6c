#pragma once
// Split index specifications: which sub-periods of a destination period get their own series when
// data move from a higher to a lower frequency with the split methods. A comma-separated list of
// 1-based indices and ranges ("2, 1-3"), kept in the order given and without repeats.
#include <vector>

#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;

// Split indices stop here: beyond it a range or a frequency ratio is refused, not listed.
inline constexpr int kMaxSplitIndex = 10000;

// The indices of text for data of frequency source split into periods of destination; the single
// index 1 when the source is not the higher frequency. False with the thread error set; indices
// then keep what was added so far.
bool split_index_spec(const FreqSpec& source, const FreqSpec& destination, const vstring& text,
                      std::vector<int>& indices);

// The same for two pages; pages structured by identifiers cannot be split.
bool check_split_pages(workfile* source, workfile* destination, const vstring& text, std::vector<int>& indices);
