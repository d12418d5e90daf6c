#pragma once
// GENR, SERIES, ALPHA, FRML (FORMULA) and DATA: series made and computed on the current page.
void register_series_commands();
