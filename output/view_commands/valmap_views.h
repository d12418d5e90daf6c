#pragma once
// The STATS and USAGE views of value maps: the summary as a text object and the table of series
// that use the map, built here for the data layer's value maps.
void register_valmap_views();
