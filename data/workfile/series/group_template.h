#pragma once
// Dated-data-table templates: a group saved as a one-page workfile file "<name>.ddt" in the
// settings folder, holding one group specification with its member objects (record 31).
#include "platform/tabrixcommon/vstring.h"

class series_list;

// The file of a template name: the settings folder, the name in lower case and ".ddt".
vstring ddt_template_path(const vstring& name);
// Writes the template; an existing file is error 8 ("Template <name> already exists") unless
// overwrite is set, when it is replaced (error 2011 when it cannot be deleted). A name holding a
// path separator is error 1695.
bool save_ddt_template(const series_list& group, const vstring& name, bool overwrite);
