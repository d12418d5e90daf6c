#pragma once
// Values of the series "@" members that need the page's layout or the dependency records:
// @FIRST/@LAST/@FIRSTALL/@LASTALL and @DEPENDS.
#include "platform/tabrixcommon/vstring.h"

class series;

// The label of the first (last) observation with a value; "None" when there is none. On a panel
// page the periods are scanned: without all the first period at which some cross-section has a
// value, with all the first at which every cross-section has one; the label is that of the first
// observation (in page order) of that period that has a value.
vstring series_first_last(const series& s, bool last, bool all);
// The names at the ends of the series' dependency chains (a source that has sources of its own
// is replaced by its leaves), each followed by a blank, quoted when it holds a blank; empty for
// a series without a dependency record.
vstring series_depends_text(const series& s);
