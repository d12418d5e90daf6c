#pragma once
// Resizing a regular page: a new range given by two dates (the start may move either way), or a
// growth that covers a sample range. Objects follow the new observations and the page is
// recalculated.
#include "platform/tabrixcommon/vstring.h"

class workfile;

// The page's new range runs from observation first (of the current range; negative before it)
// for count observations. Error 34 for a count outside 1 .. the page limit, 1049 for a page
// structured by identifiers. 1 when the page was resized.
int resize_page(workfile& page, int first, int count);

// New range between two dates of the page's frequency (quotes stripped); error 39 for a text
// that is not a date. With ask, outside programs, the user confirms the observations inserted
// and removed (No: nothing happens). 1 when the page was resized, 0 when nothing changed.
int resize_page_by_dates(workfile& page, const vstring& startText, const vstring& endText, bool ask);

// Grows the page so that it covers start .. end; never shrinks it.
int resize_page_by_sample(workfile& page, const vstring& startText, const vstring& endText);

// The question asked before a resize that inserts ins and removes rem observations.
vstring resize_question(int ins, int rem);
