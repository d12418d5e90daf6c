#pragma once
// The commands on the pages of the current workfile: PAGECREATE, PAGESELECT, PAGESELECTID,
// PAGEDELETE and PAGERENAME.
void register_page_commands();
