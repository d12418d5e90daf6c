#pragma once
// Matrix-library views over workfile data: a series as a vector, a series list as a group matrix
// (with or without its lags), and the row lists that a list's lags and a sample leave usable.
// They live on the data side so the matrix library never sees workfile types.
#include "core/matrix/group_matrix.h"
#include "core/matrix/group_matrix_l.h"
#include "core/matrix/vectors.h"

class series;
class series_list;
class sample;
class workfile;

// A view of the series' values (stride 1, count = page length); no copy.
DblVector series_dbl_vector(const series& s);

// Columns = the list's members, read in place at lag 0; rows = the page's observation count.
// The pointer table is always owned (the list keeps no array of its own to borrow).
GroupMatrix group_matrix_from_list(const series_list& list, IAllocator* allocator = DefaultAllocator());

// As above with column j moved by member j's lag, and the page as the lag test.
GroupMatrixL group_matrix_l_from_list(const series_list& list, IAllocator* allocator = DefaultAllocator());

// The rows of `in` that every lag of the list, widened by extra {hi, lo}, can read: the page's
// shift test when the list has a page (0 and out untouched without one), else the row bounds.
// A list without members counts as one without lags. out may be in itself or any vector (sized
// here). Returns the number dropped (or marked).
int restrict_to_list_lags(IntVector& out, const IntVector& in, bool invert, const series_list& list,
                          const int extra[2], const workfile* page, bool mask);

// restrict_to_list_lags, then the rows whose lag window over the list holds an NA are dropped.
// Returns the sum of both counts.
int filter_list_lags(IntVector& out, const IntVector& in, const series_list& list, const int window[2],
                     const workfile* page);

// Observations t in [max(range[0], first), min(range[1], last)] included in the sample, ascending;
// out is sized to fit. Returns the count (0 when the range misses the sample).
int int_vector_from_sample(IntVector& out, const sample& smpl, const int range[2]);

// The observation numbers an object of `rows` rows is read at. Without a sample: the current
// workfile's sample when the object holds page data and a page is active, else 0..rows-1. With
// unit >= 0 only that cross-section's observations. The storage shrinks to the count when that is
// below two thirds of the sample's first..last range. Returns the count.
int obs_of_object(IntVector& out, int rows, bool pageData, const sample* smpl, int unit);
