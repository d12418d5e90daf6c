#pragma once
// Rearranging a spool's members from commands: flattening child spools into their holder and
// extracting a copy of a member into the workfile.
#include <string>
#include <vector>

class SpoolViewObject;

// Unless a program runs, the user confirms first (any answer but Yes changes nothing).
// Replaces the child spool at index (every child spool for -1), at any depth, by its non-spool
// members in their order; names that clash get a numeric suffix and the emptied spools are
// deleted. An index outside the list does nothing.
bool FlattenSpoolAt(SpoolViewObject& spool, int index);
// FLATTEN: without paths the whole spool; else each path must name a child spool (error 1591).
bool ProcFlatten(SpoolViewObject& spool, const std::vector<std::string>& paths);
// EXTRACT: options "SHOW", "HIDE" and a name; the first path's member is copied into the
// spool's workfile page under the name. An unnamed copy is discarded: it would only live in the
// window that SHOW opens (showRequested tells the caller to open one for the named copy).
bool ProcExtract(SpoolViewObject& spool, const std::vector<std::string>& optionWords,
                 const std::vector<std::string>& paths, bool& showRequested);
