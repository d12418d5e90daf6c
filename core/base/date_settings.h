#pragma once
// The date settings of the program: read by the date routines, set by the application from the
// settings file at start-up (and by the dates page of the options dialog).

struct DateSettings {
  int dateOrder = 0;              // 0 month/day/year, 1 day/month/year, 2 year/month/day
  int frequencyDelimiter = 0;     // nonzero: "2024Q1" rather than "2024:1"
  int twoDigitYearPivot = 30;     // years below 100: 2000 + y below it, 1900 + y from it
};

// The process-wide settings; written only at start-up or from the options dialog.
DateSettings& CurrentDateSettings();

// The free-form date hint for a date order: 0x4000012, 0x4000024 or 0x4000018.
int DateHintFromOrder(int dateOrder);
