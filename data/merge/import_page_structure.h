#pragma once
// Structuring the page of a new-page or new-workfile import from its own series: by a date
// identifier (a regular dated page when the dates run through consecutive periods, else a dated
// irregular page), or by identifier series with an optional date identifier (an indexed page or a
// panel). Observations are put in identifier order first.
#include <vector>

#include "data/merge/import_ids.h"

class workfile;

// ids: plain identifier names (outermost first); dateArguments: the series that make up the date
// (empty: no date identifier). An empty freq is detected from the dates. False with the error set.
bool restructure_import_page(workfile& page, const std::vector<vstring>& ids,
                             const std::vector<vstring>& dateArguments, const ImportFrequency& freq);

// Gives the page a regular frequency instead of its own (the observations keep their order).
bool redate_import_page(workfile& page, const ImportFrequency& freq);
