#pragma once
// PAGESTRUCT (WFSTRUCTURE): the structure of the current page by frequency — undated, a regular
// frequency from a start date, a new range, or the identifier structure dropped.
void register_page_structure_commands();
