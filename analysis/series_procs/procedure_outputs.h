#pragma once
// What the series filters share: the stretch of observations a procedure works on, the check
// and storing of output objects beside the source, and the line graph of their results.
#include <memory>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class Graph;
class Matrix;
class nobject;
class sample;
class series;
class workfile;

inline constexpr int kOutputTypeSeries = 44;
inline constexpr int kOutputTypeMatrix = 41;

// Observations first..last of the page. cut: the sample (or, with missing counted as a gap, a
// missing value) broke the range, and only its last unbroken stretch was kept.
struct ObsSpan {
  int first = 0, last = -1;
  bool cut = false;
  int Count() const { return last - first + 1; }
};

// The current sample trimmed to the first and last values of the series, cut to its last
// unbroken stretch; missingIsGap treats missing values inside like excluded observations.
ObsSpan series_obs_span(const series& s, const sample& smpl, bool missingIsGap);

// The page of the series when a procedure can run on it; null with the error set when another is
// pending, the page has no sample, or it is a panel (panelError with panelName).
workfile* procedure_page(const series& s, int panelError, const vstring& panelName);

// The whole text as a number (an option value); false when it is not one.
bool option_number(const std::string& text, double& value);

// Upper-cases the name; an empty name passes. Error 17 for an illegal name, 1166 for the source
// itself, 481 for an object that may not be modified, 72 for an object of another type.
bool check_output_name(workfile& page, vstring& name, int typeCode, const nobject* source);

// Stores the series under the name (nothing for an empty name): an existing series takes the
// values over the current sample; otherwise the series is named and added to the page. The echo
// text goes to the history when command logging is on.
bool save_output_series(workfile& page, const vstring& name, std::unique_ptr<series>& values, const vstring& echo);
bool save_output_matrix(workfile& page, const vstring& name, std::unique_ptr<Matrix>& values, const vstring& echo);

// A line graph over the current sample of the page, one line per column (page-long values); the
// first rightAxisLines lines take the right scale, so the rest (a cycle about 0) keep their own.
std::unique_ptr<Graph> procedure_line_graph(workfile& page, const std::vector<std::vector<double>>& columns,
                                            const std::vector<std::string>& names, const std::string& title,
                                            int rightAxisLines);

// An XY graph of pairs of columns (x, y, x, y, ...) over undated rows.
std::unique_ptr<Graph> procedure_pairs_graph(const std::vector<std::vector<double>>& columns,
                                             const std::vector<std::string>& names, const std::string& title);

// The graphs side by side in one multiple graph.
std::unique_ptr<Graph> procedure_graphs_side_by_side(const std::vector<const Graph*>& graphs);
