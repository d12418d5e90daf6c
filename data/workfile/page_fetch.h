#pragma once
// Fetching objects from workfiles into a page: from an open workfile (taken from memory) or from
// a workfile file, and one-series ".DB" text files. Series are stored by their dates: where the
// frequencies differ, a higher-frequency source is contracted over each period of the page and a
// lower-frequency one expanded by its low-to-high method (constant, quadratic, linear, cubic or
// point) or distributed by an indicator method (Denton, Chow-Lin, Litterman), each by the given
// conversion code or else the series' own (average and constant by default); other objects are
// copied whole. A panel page is filled one cross-section at a time, each over its own dates. A
// fetched object replaces an object of the same name and kind.
#include <vector>

#include "core/errors/error_codes.h"
#include "core/objects/io_specification.h"  // kErrInputRead
#include "core/options/command_options.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

class series;
class workfile;

// The options of FETCH: D= the workfile (or ".db" file) that names without "source::" come from,
// C= the frequency conversion of the fetched series (method words as SETCONVERT reads them).
// The database road and its words are not part of this build.
inline constexpr OptionSpec kFetchOptionSpecs[] = {
    {.name = "d", .form = OptionForm::Value},
    {.name = "c", .form = OptionForm::Value},
};
inline constexpr OptionTable kFetchOptions{kFetchOptionSpecs};

// The conversion code of FETCH's C= (0 without one); false with error 806 for words that name
// no method.
bool fetch_conversion_of(const CommandOptions& options, int& code);

// What the indicator methods take beyond the conversion code: indicator series of the target
// page (none: a constant stands in), the marker written in front of them ('+' makes Denton
// additive; '*' or none keeps the indicator's proportions) and rho (NA: estimated by maximum
// likelihood).
struct IndicatorSpec {
  std::vector<const series*> indicators;
  char marker = 0;
  double rho = dNA;
};

// Reads an indicator text "[+|*]name [name ...]" in target; error 2701 when a name is not a
// numeric series of target.
bool resolve_indicator_series(workfile& target, const vstring& text, IndicatorSpec& out);

// out, a new series of target of the source's kind (numeric or alpha), receives the source's
// values matched by dates and converted by the conversion code (the series' own method where a
// part is 0). Errors: 1632 for a rho outside [0, 1], 2615 for Denton with several indicators.
bool convert_series_by_dates(const workfile& target, const series& source, int conversion,
                             const IndicatorSpec& indicator, series& out);

// Copies the named objects (names or patterns) of the source page into the target; a group
// brings its member series along, and an object whose name the target cannot take arrives under
// a valid one made from it ("Original name: " in its history). conversion:
// a frequency-conversion code (high-to-low in the low bits, low-to-high in bits 8 to 12); a part
// left 0 takes the series' own method.
bool fetch_from_page(workfile& target, workfile& source, const std::vector<vstring>& names, int conversion = 0);

// A name the target can take: a usable one stays; an illegal or reserved one (also "C" and
// "RESID") becomes a valid name made from it. A program is not asked; the question with a
// proposal belongs to the interface.
void ask_legal_name(workfile& target, vstring& name);

// The series of source as a series of target named name, matched by dates.
bool store_series_by_dates(workfile& target, const series& source, const vstring& name, int conversion = 0);

// Reads a ".DB" file: comment lines ("c ..."), an optional "NAME:" line, the frequency number
// (-1 annual, -4 quarterly, -12 monthly, -52 weekly, -5 and -7 daily; a positive number is the
// first observation of an undated series), the start (and for dated files the end), then one
// value per line (a number or NA). The series is stored into target.
bool fetch_db_file(workfile& target, const vstring& path);
