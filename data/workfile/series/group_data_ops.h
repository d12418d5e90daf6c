#pragma once
// A group as a block of data: members are the columns, the page's observations the rows. Counts
// of usable observations, clearing and shifting rows of members, and the covariance of the
// members.
#include <memory>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class sample;
class series_list;
class var_list;
class TriangularMatrix;
class Vector;
class nobject;

// Observations of the current sample at which every member has a value (@COMOBS).
int group_common_obs(const var_list& list);
// The largest (@MAXOBS; -1 for no member) or smallest (@MINOBS; the sample's count for no
// member) number of observations of one member, at its lag, in the current sample.
int group_max_obs(const var_list& list);
int group_min_obs(const var_list& list);

// CLEAR (and CLEARCONTENTS): rows from the observation text over the columns of the column
// specification ("@ALL", a member name, or two member names joined by ":") become missing.
bool group_clear_cells(series_list& list, const vstring& obsText, const vstring& columns, const vstring& rows);
// INSERTOBS and DELETEOBS with the same arguments: rows shift within each member.
bool group_insert_delete_obs(series_list& list, const vstring& obsText, const vstring& columns, const vstring& rows,
                             bool remove);
// Rows o, o+1, ... (count > 0) or o, o-1, ... (count < 0) of members first..last become missing.
void group_fill_missing(series_list& list, int obs, int first, int last, int count);
void group_shift_rows(series_list& list, int obs, int first, int last, int count, bool remove);

// The members' covariance over the sample trimmed to rows where every member has a value
// (divisor N with divideByN, else N - 1); all NA when the divisor is not positive.
std::unique_ptr<TriangularMatrix> group_covariance(const var_list& list, const sample& smpl, bool divideByN);

// The columns of a group (members at their lags) or of a matrix, over the sample's observations,
// one block after the other in a new vector: with bySample each block has a row per observation
// (NA where a value is missing), else only the values present. counts and names (when given)
// receive each block's length and column name. Error 156 for another kind of object, 29 when
// nothing is stacked.
std::unique_ptr<Vector> stack_columns(nobject& source, const sample& smpl, bool bySample, std::vector<int>* counts,
                                      std::vector<std::string>* names);
// Whether the first values of members first..last rise strictly. With fix, a value that does
// not rise becomes the previous one plus step; offending receives the last value that failed.
bool elements_increasing(var_list& list, int first, int last, bool fix, double* offending, double step);
// The words w whose pair (pattern one and pattern two with w in place of "*") differs by at
// least threshold percent at some observation of the current sample (or, with missingCounts,
// where only one of the two has a value), blank-separated.
vstring compare_pairs(const vstring& words, const vstring& patternOne, const vstring& patternTwo, double threshold,
                      bool missingCounts);

// The median of the non-missing values (NA when there are none).
double median_of(const std::vector<double>& values);
