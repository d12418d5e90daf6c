#pragma once
// The link commands: the LINK declaration ("link name" and "link name.linkto spec"), UNLINK of
// named objects, PAGEREFRESH / WFREFRESH (refresh the links of the current page or of every
// page) and PAGEUNLINK / WFUNLINK (break them). Registers the link object kind and its record.
void register_link_commands();
