#pragma once
// Registers the commands of the data layer's subjects other than its objects: workfiles and their
// pages, samples, links, imports, READ and WRITE, WFFILTER and WINCLOSE. Start-up calls it after
// the object commands (LINK here replaces the declaration of a link).
void register_workfile_commands();
