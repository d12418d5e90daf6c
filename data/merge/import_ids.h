#pragma once
// Identifiers of a workfile import: the @id and @destid texts (series names and at most one
// "@date" term, optionally "@date(a, b)" naming the series that make up the date), the frequency
// record of @freq, the date classes of a series' values and the search for a date identifier
// among candidate series.
#include <vector>

#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

class series;
class workfile;

// The frequency record of an import: a grid whose period 0 is the start date when one was given.
struct ImportFrequency {
  FreqSpec spec;
  bool hasStart = false;
  bool IsEmpty() const { return spec.unit == FreqNone; }
  void Clear() { *this = ImportFrequency{}; }
};

// Reads an @freq text: a frequency ("Q", "M", "2A", "D5" ...) and an optional start date. False
// for an invalid text (the record is then cleared).
bool parse_import_frequency(const vstring& text, ImportFrequency& out);
// The text form of a record ("Q 1990Q1"); empty for an empty record.
vstring import_frequency_text(const ImportFrequency& freq);

struct ParsedImportIds {
  vstring names;               // the plain names, joined by one blank
  int datePosition = -1;       // position of the @date word among all words, -1 when absent
  vstring dateArguments;       // the @date arguments, joined by one blank
  int nameCount = 0;
  std::vector<vstring> nameList;
  std::vector<vstring> argumentList;
};

// Splits an id text. False when a second @date word occurs or an "@date" word longer than five
// characters is not a parenthesised list.
bool parse_import_ids(const vstring& text, ParsedImportIds& out);
// The inverse: names, then " @date" with "(args joined by ",")" when there are arguments.
vstring join_import_ids(const vstring& names, int datePosition, const vstring& dateArguments);
// Whether an id text is empty or the bare "@date" term.
bool is_date_only_ids(const vstring& text);

// Date classes of values, OR-ed over a series.
inline constexpr int kDateClassDate = 1;      // a day in 1800-01-01 .. 2099-12-31
inline constexpr int kDateClassUndated = 2;   // a day in -49 .. -1 with valid milliseconds
inline constexpr int kDateClassOther = 4;
inline constexpr int kDateClassNA = 8;
inline constexpr int kFirstDay1800 = 657071;
inline constexpr int kLastDay2099 = 766643;

int classify_date_value(double v);
// The OR of the classes of the series' values; stops early at a class in stopMask.
int classify_date_values(const series& s, int stopMask);
// True when no value falls in a class that the frequency rejects.
bool series_fits_frequency(const series& s, const FreqSpec& freq);

// The date values of a series: numbers as they are, texts read as dates (NA when unreadable);
// readShare receives the share of non-empty texts read.
std::vector<double> series_date_values(const series& s, double* readShare);

// The dates that several series make up, one per observation: whole numbers read as year, month
// and day (1800..2099, 1..12, 1..31; missing parts the first), otherwise the texts joined by
// blanks and read as dates. share receives the part of the observations read (NA elsewhere).
std::vector<double> dates_from_parts(const std::vector<const series*>& parts, int rows, double* share);

// The dates that the arguments of an @date term make up, one per observation.
struct DateArgumentValues {
  std::vector<double> values;
  double share = 0;  // the part of the values read as dates (of the non-empty texts for one text)
  bool own = false;  // the single argument's own values are the dates
};
// One date-formatted series, or one holding only day numbers of 1800..2099 (at least two, and
// in more than 0.9 of its rows; fewer leave the values with share 0), is its own date;
// two date-formatted series of day numbers and of times of day add up; year numbers and other
// sets of numeric parts are read as year, month and day; texts are read as dates.
DateArgumentValues date_argument_values(const std::vector<const series*>& args, int rows);

// The regular frequency of a set of dates (repeats allowed), anchored at the first; false when a
// date is missing, the ends are of different date classes or no frequency fits.
bool detect_date_frequency(const std::vector<double>& dates, ImportFrequency& freq);

// Tests one series as a date identifier: every value a date, no date repeated within a group of
// equal groupBy values (the whole series without it), both ends dates of one class and a regular
// frequency detectable from them. On success freq holds that frequency.
bool date_id_series(ImportFrequency& freq, const series& s, const series* groupBy, double* first, double* last);

// The date identifier of a page among candidates. Structured pages answer from their own
// identifiers. The answer is "@date(names)" (or, with argumentsForm, the names alone); a panel
// answer names the cross-section id before its date term. False with answer and freq cleared.
bool detect_date_ids(vstring& answer, ImportFrequency& freq, workfile& page, const std::vector<series*>& candidates,
                     bool argumentsForm);

// The blank-separated names of a page's identifier series: date ids and the others.
void page_id_names(workfile& page, vstring& dateIds, vstring& otherIds);
