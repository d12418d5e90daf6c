#pragma once
// Weighted means, sums and sums of squares per cell of a tabulation mesh: slot i belongs to cell
// mesh.cells[i] (a code of -1 leaves it out). Every result has mesh.cellCount entries, NA where a
// cell has no usable slot; a slot whose value or weight is NA is left out. A shift s, when not 0,
// is subtracted from every value first, and results stay in the shifted units.
#include "core/base/obs_index_list.h"

class DblVector;
class IntVector;

// W[c] = the weight total of cell c (1 per slot without weights); means[c] = the weighted mean,
// refined by the mean deviation from it unless noRefine. W is filled when given.
void CellWeightedMeans(DblVector& means, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                       DblVector* W, bool noRefine, double s);
// sums[c] = the weighted sum of cell c.
void CellWeightedSums(DblVector& sums, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                      DblVector* W, double s);
// ss[c] = the sum of squared deviations from the cell mean; without a W output it is divided by
// W[c] - 1 (the sample variance, NA for W[c] <= 1). The refined means are copied out when asked.
void CellSumsOfSquares(DblVector& ss, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                       DblVector* W, DblVector* means, double s);
// A vector as long as x: |x - s - centre| at the positions of the index (all when null), NA
// elsewhere.
void AbsDeviations(DblVector& out, const DblVector& x, double centre, const IntVector* index, double s);
