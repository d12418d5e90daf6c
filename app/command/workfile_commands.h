#pragma once
// The top-level commands that create, open, save, close and select workfiles (WFCREATE, WFOPEN,
// WFSAVE, WFCLOSE, WFSELECT, WORKFILE, WFSTATS) and the commands on their pages (PAGECREATE,
// PAGESELECT, PAGESELECTID, PAGEDELETE, PAGERENAME, RANGE, EXPAND).
void register_workfile_commands();
void register_page_commands();
