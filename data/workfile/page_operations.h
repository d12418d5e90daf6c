#pragma once
// Operations on a page as a whole: renaming one of its objects and reordering its observations.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workfile;

// Renames an object of the page. Equal names do nothing; a missing object is error 6 with report.
bool rename_page_object(workfile& page, const vstring& oldName, const vstring& newName, bool report);

// Reorders every series and alpha series of the page: new observation i takes old observation
// perm[i]. perm must be a permutation of the page's observations (error 19 otherwise). A page
// with a structure becomes undated and unstructured first; with ask, the user agrees to that
// (outside programs; No: silent error 999).
bool sort_page(workfile& page, const std::vector<int>& perm, bool ask);
