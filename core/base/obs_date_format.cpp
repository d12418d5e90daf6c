/*
 * Builds a date label by running date_format on the default pattern of the frequency. The short
 * overload supplies style 0 and the current settings. A missing date and a failed conversion both
 * give a default vstring, and the caller's error state is restored either way.
 */
#include "core/base/obs_date_format.h"

#include "core/base/date_format.h"
#include "core/base/date_settings.h"
#include "core/errors/error_state.h"

vstring FormatObsDate(const FreqSpec& spec, DatePair date, int style, int date_order, bool letter) {
  if (date.IsMissing()) return vstring();
  const char* pattern = freq_default_format(spec, style, date_order);
  char buffer[64];
  int used = 0;
  // A pattern error must not leave the caller with an error it did not cause.
  ErrorState saved;
  SaveError(saved);
  const bool ok = date_format(date.day, date.ms, pattern, buffer, sizeof buffer, &used, &spec, letter);
  RestoreError(saved);
  if (!ok) return vstring();
  return vstring(buffer, used);
}

vstring FormatObsDate(const FreqSpec& spec, DatePair date) {
  const DateSettings& settings = CurrentDateSettings();
  return FormatObsDate(spec, date, 0, settings.dateOrder, settings.frequencyDelimiter != 0);
}
