#pragma once
// RANGE and EXPAND: the new range of the current regular page; and the recalculation of pages
// after such changes, which recomputes formula series through the series generation.
void register_range_commands();
