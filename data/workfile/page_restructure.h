#pragma once
// Restructuring a page by frequency: making it undated, dropping its identifier structure, and
// giving it a regular frequency from a start date. Observations keep their values and order;
// only their dates change (and the range, when an end is given).
#include "platform/tabrixcommon/vstring.h"

class workfile;

inline constexpr int kErrInvalidRestructureFreq = 1091;  // "Invalid frequency for restructuring workfile"
inline constexpr int kErrAbsoluteStartRequired = 1052;
inline constexpr int kErrNamedMessage = 998;

// Undated and unstructured, observations numbered from 1.
bool set_page_undated(workfile& page);
// Drops the identifier structure: the page becomes undated, numbered from 1. Nothing happens on
// a page without identifiers.
bool remove_page_ids(workfile& page);
// Re-dates the page under frequency code from start; end "@LAST" (or empty) keeps the count,
// another end makes the page end there. With redate off and the page's own frequency only the
// range changes (start and end as dates of the page).
bool set_page_regular_frequency(workfile& page, int code, const vstring& start, const vstring& end, bool redate);
