#pragma once
// Saving a spool to a file: the SAVE option words, and the member writers that walk the spool
// in order (titles, optional names and comments, each member through the chosen filter, child
// spools recursively).
#include <string>
#include <vector>

#include "output/filters/pdf_filter.h"

class OutputFilter;
class Spool;
class SpoolViewObject;

struct SpoolSaveOptions {
  std::string path;
  int type = 1;  // output format code: 1 text, 2 RTF, 3 HTML, 4 CSV, 6 PDF, 8 LaTeX, 13 Markdown
  bool typeGiven = false;  // T= was given; otherwise the file name's extension may choose
  bool names = false;
  bool comments = false;
  int pageMode = 0;  // 0 continuous, 1 fit, 2 individual
  bool landscape = false;
  int graphSizing = 0;
  bool texSpec = false;
  bool applyChild = false;
  bool prompt = false;
  // PDF page setup in inches: SIZE= letter, legal, A4 or custom (WIDTH=, HEIGHT=), and margins;
  // its landscape flag follows the landscape option.
  PdfPageSetup page;
};

// Page modes of PDF output.
inline constexpr int kSpoolPageContinuous = 0, kSpoolPageFit = 1, kSpoolPageIndividual = 2;

// Reads the option words; false with the error pending for an unknown word or value.
bool ParseSpoolSaveOptions(const std::vector<std::string>& words, SpoolSaveOptions& options);
// The type a file name chooses when T= was not given (".rtf" an RTF file); false with the error
// pending when the name's extension names a type that spools are not saved as, or another type
// than the T= given.
bool ChooseSpoolSaveType(const std::string& path, SpoolSaveOptions& options);
// The default extension of a type, with its dot.
const char* SpoolSaveExtension(int type);
// SAVE run from a command: the file is written (replacing an older one atomically); false with
// the error pending on failure.
bool SpoolSaveAs(SpoolViewObject& spool, const std::vector<std::string>& optionWords, const std::string& argument);

// The member writers.
void SpoolWriteText(SpoolViewObject& spool, Spool& out, bool names, bool comments);
void SpoolWriteCsv(SpoolViewObject& spool, OutputFilter& csv, Spool& out, bool names, bool comments);
void SpoolWriteThroughFilter(SpoolViewObject& spool, OutputFilter& filter, Spool& out, bool names, bool comments);
// Members down the pages of a PDF filter that has its page setup: INDIVIDUAL puts every member
// after the first on a new page, FIT moves a member that does not fit below the cursor to the
// next page, CONTINUOUS does so for graphs only (tables and texts continue across pages).
void SpoolWritePdf(SpoolViewObject& spool, PDFFilter& pdf, Spool& out, int pageMode, bool names, bool comments);
// The member's label: the display name when the spool shows display names and there is one,
// else the name (lower case when lower is set).
std::string SpoolMemberLabel(SpoolViewObject& spool, int index, bool lower);
