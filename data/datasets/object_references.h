#pragma once
// References to a workfile, a page and an object in one text: «workfile::page\object», each
// part optional; an empty part means the current workfile or page.
#include "platform/tabrixcommon/vstring.h"

class nobject;
class workbook;
class workfile;

// The page a reference names, or none. With objectName, the part after the last "\" or "::"
// is the object name (upper case) and reference keeps the workfile and page part; split lets a
// reference without "::" name a page of the current workfile ("page\object") or an object
// alone. A page name with "*" or "?" gives the first matching page when pageName is asked for.
workfile* resolve_page_ref(vstring& reference, vstring* objectName, vstring* pageName, bool split);
// The object a reference names, and its page.
nobject* find_object_ref(const vstring& reference, workfile** page);
// An open workfile by name (trimmed, unquoted, case ignored; the last opened first when asked),
// else by its path with the default folder and ".wf1"; an empty name is the current one.
workbook* find_open_workfile(const vstring& name, bool fromLast);
