#pragma once
// The commands on whole workfiles: WFCREATE (CREATE), WORKFILE (WF), WFOPEN (WFLOAD, LOAD, OPEN),
// WFSAVE (SAVE), WFCLOSE (CLOSE), WFSELECT, WFUSE, WFORDER, PAGELOAD and PAGESAVE; with them RANGE
// and EXPAND, PAGESTRUCT and the dependency updating of formula series that page changes need.
class workfile;

void register_workfile_file_commands();

// What follows each page of a workfile WFOPEN has just read, once every page is there: the graphs
// of the page follow their sources again. Graphs are the output layer's, which installs it at
// start-up; none by default.
using OpenedPageFollower = void (*)(workfile& page);
void set_opened_page_follower(OpenedPageFollower follower);
