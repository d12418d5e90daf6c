#pragma once
// Fetching objects from workfiles into a page: from an open workfile (taken from memory) or from
// a workfile file, and one-series ".DB" text files. Series are stored by their dates: where the
// frequencies differ, a higher-frequency source is contracted over each period of the page and a
// lower-frequency one expanded by its low-to-high method (constant, quadratic, linear, cubic or
// point), each by the given conversion code or else the series' own (average and constant by
// default); other objects are copied whole. A fetched object replaces an object of the same name
// and kind.
#include <vector>

#include "core/objects/io_specification.h"  // kErrReadingFile
#include "platform/tabrixcommon/vstring.h"

class series;
class workfile;

inline constexpr int kErrWrongFrequencyInFile = 43;  // "Wrong frequency in file"


// Copies the named objects (names or patterns) of the source page into the target. conversion:
// a frequency-conversion code (high-to-low in the low bits, low-to-high in bits 8 to 12); a part
// left 0 takes the series' own method.
bool fetch_from_page(workfile& target, workfile& source, const std::vector<vstring>& names, int conversion = 0);

// The series of source as a series of target named name, matched by dates.
bool store_series_by_dates(workfile& target, const series& source, const vstring& name, int conversion = 0);

// Reads a ".DB" file: comment lines ("c ..."), an optional "NAME:" line, the frequency number
// (-1 annual, -4 quarterly, -12 monthly, -52 weekly, -5 and -7 daily; a positive number is the
// first observation of an undated series), the start (and for dated files the end), then one
// value per line (a number or NA). The series is stored into target.
bool fetch_db_file(workfile& target, const vstring& path);
