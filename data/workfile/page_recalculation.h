#pragma once
// Recalculation of a page after its observations changed: linked objects are refreshed through
// the deferred refresh batch, samples re-evaluated, and the page's formula series recomputed.
// Formula evaluation lives in the command layer, which registers it at start-up.
class workfile;

using PageRecalculator = void (*)(workfile& page);
void set_page_recalculator(PageRecalculator recalculator);

// Every sample object of the page re-applies its specification to the current observations.
void reapply_page_samples(workfile& page);
// Recalculates every object of the page (nothing while an error is pending).
void update_all_page(workfile& page);
// How many recalculations are running (nested calls from inside a recalculation count too).
int page_recalculation_depth();
