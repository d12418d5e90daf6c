#pragma once
// SMPL (the current sample of the current page) and SORT/PAGESORT (reorders the page's
// observations by key series).
void register_sample_commands();
