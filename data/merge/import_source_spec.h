#pragma once
// The import link text ("***IMPORT ...") an imported series keeps as its source specification:
// held in the series' source record, and with the import's LINK option the series becomes a
// dataset link that a refresh reads again from its source.
#include "platform/tabrixcommon/vstring.h"

class series;

// The stored specification; empty when the series has none.
vstring import_source_spec(const series& s);
// Stores the import text; with link a numeric series becomes a dataset link (alpha series keep
// the text only). A series whose values follow a formula or a page link is left alone.
void set_import_source_spec(series& s, const vstring& text, bool link);
// Whether the series is a dataset link.
bool is_import_linked(const series& s);
