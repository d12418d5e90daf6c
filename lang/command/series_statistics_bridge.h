#pragma once
// Whole-sample statistics of series inside matrix-language expressions ("scalar s =
// @mean(y)", "= @elem(y, "2000q1")"): the call is written back as an expression text and
// computed by the series expression engine over the current page's sample. Only the functions
// that yield one number for the sample are bridged, and only those no matrix function serves.
void register_series_statistics_bridge();
