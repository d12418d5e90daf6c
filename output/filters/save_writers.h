#pragma once
// The SAVE writers that the output filters give the objects below them: a table in every filter
// format, and a graph as a LaTeX or Markdown document. The program registers them at start-up.
void register_filter_save_writers();
