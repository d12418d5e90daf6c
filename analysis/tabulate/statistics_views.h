#pragma once
// The statistics views of data objects, reached through the object view dispatch: the histogram
// and statistics graph (HIST) and the statistics table (STATS) of series, the statistics table
// (STATS, common or individual samples) and the cross correlogram (CROSS) of groups, and the
// histogram of vectors.

// Registers the views with the object view dispatch (once, at start-up).
void register_statistics_views();
