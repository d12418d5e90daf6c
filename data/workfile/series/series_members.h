#pragma once
// Values of the series "@" members that need the page's layout or the dependency records:
// @FIRST/@LAST/@FIRSTALL/@LASTALL and @DEPENDS (of series and of groups).
#include "platform/tabrixcommon/vstring.h"

class series;
class var_list;

// The label of the first (last) observation with a value; "None" when there is none. On a panel
// page the periods are scanned: without all the first period at which some cross-section has a
// value, with all the first at which every cross-section has one; the label is that of the first
// observation (in page order) of that period that has a value.
vstring series_first_last(const series& s, bool last, bool all);
// The names at the ends of the series' dependency chains (a source that has sources of its own
// is replaced by its leaves), each followed by a blank, quoted when it holds a blank; empty for
// a series without a dependency record.
vstring series_depends_text(const series& s);
// The objects a group's members stand on, each once in member order: a member that is an object
// of the page names itself, an expression member the objects its expression reads.
vstring group_depends_text(const var_list& list);
