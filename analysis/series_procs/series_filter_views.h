#pragma once
// Hooks the filter and smoothing procedures of numeric series (HPF, BPF, SMOOTH) into the
// object procedure dispatch.
void register_series_filter_views();
