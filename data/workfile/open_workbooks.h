#pragma once
// The workfiles open in this process and which one is current. The current workfile is the open
// workbook that holds the current page (current_workfile()): the two can never disagree, since
// the workbook is found from the page. Closing a workfile deletes it and its pages; the most
// recently opened of the others becomes current.
#include <memory>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

inline constexpr int kMaxOpenWorkfiles = 31;

struct OpenWFEntry {
  std::unique_ptr<workbook> book;
  vstring name;  // upper case, without folder or extension
};

// The open workbook that holds the current page; none when no workfile is open or the current
// page belongs to none of them.
workbook* current_workbook();
// Makes the book's current page the current page; null leaves no page current.
void set_current_workbook(workbook* book);

// Takes an open workfile under its name (upper-cased; "UNTITLED" when empty) and makes it
// current. Error 21, and nothing taken, when kMaxOpenWorkfiles are open already.
workbook* add_open_workbook(std::unique_ptr<workbook> book, const vstring& name);
// Whether another workfile may be opened; error 21 when not.
bool open_workbook_room();
// An open workfile by name (case and quotes ignored, the most recently opened first), then by
// its full path (".wf1" added when the text has no extension); an empty text is the current one.
workbook* find_open_workbook(const vstring& text);
// Selects an open workfile, "name" or "name\page": error 182 "Workfile name" (with the hint to
// use NEW or OPEN) when no workfile has the name, 866 when it has no such page.
bool select_open_workfile(const vstring& text);
// Deletes an open workfile; false when the book is not open.
bool close_open_workbook(workbook* book);
void close_all_workbooks();

int open_workbook_count();
// The open workbooks, the most recently opened last.
std::vector<workbook*> open_workbook_list();
// The name of an open workfile (empty when the book is not open); renaming follows a save.
vstring open_workbook_name(const workbook* book);
void set_open_workbook_name(const workbook* book, const vstring& name);
// The workfile name of a path: its file name without extension, upper-cased.
vstring workfile_name_of_path(const vstring& path);

// The open workbook that holds a page; none when the page belongs to no open workfile.
workbook* open_workbook_of_page(const workfile* page);
