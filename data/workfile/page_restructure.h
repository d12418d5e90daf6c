#pragma once
// Restructuring a page by frequency: making it undated, dropping its identifier structure, and
// giving it a regular frequency from a start date. Observations keep their values and order;
// only their dates change (and the range, when an end is given).
#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/vstring.h"

class workfile;

// Undated and unstructured, observations numbered from 1.
bool set_page_undated(workfile& page);
// Drops the identifier structure: the page becomes undated, numbered from 1. Nothing happens on
// a page without identifiers.
bool remove_page_ids(workfile& page);
// Re-dates the page under frequency code from start; end "@LAST" (or empty) keeps the count,
// another end makes the page end there. With redate off and the page's own frequency only the
// range changes (start and end as dates of the page).
bool set_page_regular_frequency(workfile& page, int code, const vstring& start, const vstring& end, bool redate);

// A restructure by identifier series: cross-section identifiers (outermost first) and a date
// identifier specification (one date series, a day and a time series, a year series with month
// and day series, an alpha series of date texts, or "@DATE" for the page's own dates). The page's
// observations are put in identifier order and fitted to start and end ("@FIRST", "@LAST",
// "@FIRSTALL", "@LASTALL" with "+k" or "-k", or a date).
struct IdRestructureRequest {
  vstring crossIds;
  vstring dateIds;
  vstring start;  // empty: "@FIRST"
  vstring end;    // empty: "@LAST"
  const FreqSpec* freq = nullptr;  // frequency of the date identifier; null or empty: detected
  bool fillMiddle = false;         // balance letter M, or REG: every period inside gets an observation
  bool balanceStart = false;       // balance letter S
  bool balanceEnd = false;         // balance letter E
  bool notRegular = true;          // cleared by REG: periods of a dated panel are the frequency's
  bool dropNA = false;             // program answers to the questions
  bool dropBad = false;
  bool createId = false;
  bool ask = true;  // the page's question switch (the cross-section NA questions are asked anyway)
};

// Structures the page by the request's identifiers (the checks, the range fit, the structure; a
// dated page without duplicates or gaps becomes regular). On failure after the structure was
// built the identifiers are removed again; a date series made here is deleted on failure and when
// the page becomes regular.
bool restructure_page_by_ids(workfile& page, const IdRestructureRequest& request);
// The same without questions, default range and no balancing: the entry that page creation,
// stacking, copying and contraction use.
bool restructure_page_by_ids(workfile& page, const vstring& crossIds, const vstring& dateIds, const FreqSpec* freq);
