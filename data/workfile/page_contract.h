#pragma once
// Contraction of a page to the observations of a sample: the data of every series and alpha
// series move up, the count is cut, and the page is structured again by the identifier series
// that still vary (a regular dated page by its dates, kept in a date series).
#include "platform/tabrixcommon/vstring.h"

class workfile;

// True when observations were dropped; false when the sample keeps them all, when the user
// declines (no error), or on error (1095 for a sample without observations). An empty text
// takes the page's current sample.
bool contract_page(workfile& page, const vstring& sampleText);
