#pragma once
// New workfiles and new pages from the text of WFCREATE and PAGECREATE: an optional workfile
// name, a frequency word ("a", "q", "m", "d5", "u", ...), a start and an end (or "+n" periods
// after the start) and an optional number of cross sections; or "u" and a number of undated
// observations. The request is read first, then the page is built whole, then it goes into a
// new open workfile or into the current one: a failure at any step leaves nothing behind and
// the previous workfile current.
#include <memory>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

struct WorkfileCreateRequest {
  // 0 unstructured (undated), 1 regular frequency, 2 balanced panel.
  int structure = 1;
  int freqCode = 10;
  vstring start;
  vstring end;
  int sections = 1;
  vstring workfileName;  // upper case, quotes removed
  vstring pageName;
};

// Reads the command text (the part after the options) into a request. wfOption and pageOption
// are the values of the options "wf=" and "page="; current is the current page, whose range a
// PAGECREATE without dates takes. Error 80 when the text lacks what only a dialog could ask
// (no frequency, no end date); 2123 for a bare "D"; 1748, 159 and 867 for bad names.
bool parse_workfile_request(const vstring& text, bool forPage, const vstring& wfOption, const vstring& pageOption,
                            workfile* current, WorkfileCreateRequest& out);

// The page a request describes, fully set up: error 39 for a date that does not parse, 7 when
// the end is before the start, 412 past the largest page.
std::unique_ptr<workfile> build_request_page(const WorkfileCreateRequest& request);

// Builds the page and wraps it in a new open workfile, which becomes current (error 21 when the
// open list is full). The new workfile's path is its name with ".wf1", in the current folder.
workbook* create_workfile(const WorkfileCreateRequest& request);
// Builds the page and adds it to book, where it gets a unique name and becomes current.
workfile* create_page_in(workbook& book, const WorkfileCreateRequest& request);

// 0 when name is a legal page name (letters, digits, "$" and "_", at most 300 characters, no
// reserved word); else 1 and, with report, error 867 naming it.
int validate_page_name(const vstring& name, bool report);
