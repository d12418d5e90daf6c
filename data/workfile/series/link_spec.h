#pragma once
// The definition of a link series: where its values come from (a series of another page of the
// same workbook) and how they are brought to the link's page — by date with a frequency
// conversion, or by a matched merge on identifier series with a contraction. The text form is the
// one of the LINKTO procedure: "page::series [ids...]" with option words such as "c=sum".
#include <string>

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

inline constexpr int kLinkByDate = 1;
inline constexpr int kLinkByMatch = 2;

// Contraction codes of matched merges (the numbering of the merge kernels).
inline constexpr int kLinkContractMean = 0;
inline constexpr int kLinkContractQuantile = 10;
inline constexpr int kLinkContractObs = 11;
inline constexpr int kLinkContractNas = 12;
inline constexpr int kLinkContractNone = 16;
inline constexpr int kLinkContractDefault = 17;

struct LinkSpecFields {
  int linkType = kLinkByDate;
  vstring sourcePage;
  vstring sourceSeries;
  vstring sourceIds;       // names joined by single blanks, or "@DATE"
  vstring destinationIds;  // the same count and order as sourceIds
  vstring sampleText = vstring("@ALL");
  vstring indicator;       // date links: series of the destination page for indicator methods
  int conversion = 0;      // low 4 bits high-to-low, 0x80 NA propagation, bits 8-12 low-to-high
  int splitIndex = 0;
  int contraction = kLinkContractMean;
  bool naCategory = false;
  double quantile = 0.25;
  double conversionArgument = 0;  // rho of the indicator methods; NA when not given
  // The automatic case (SMPL without a method): the contraction follows the source's conversion
  // method when the link binds.
  bool contractionFromSource = false;
};

// The contraction code of a keyword ("MEAN", "MED", "SUMSQ", "QUANTILE", ...); -1 when none.
int link_contraction_code(const std::string& upperWord);
// The first keyword of a contraction code ("MEAN" for 0); empty for codes without one.
const char* link_contraction_keyword(int code);
// The long name the link listings show ("Mean", "Sum of Squares", ...); empty outside 0 to 16.
const char* link_contraction_name(int code);
// The contraction a frequency-conversion code stands for (by its low 4 bits): 0 gives 17, average
// 0, sum 4, first 13, last 14, max 2, min 3, none 16, split 19, split last 20; any other value is
// error 1765 and gives 17.
int link_contraction_of_conversion(int code);

// The options of a link specification (LINKTO, and COPY between pages): the method (the value
// of CONTRACT, else CONVERT, else C; a contraction keyword or frequency-conversion method words,
// checked by the reader), the sample, NA as a category, the index value of a split, the quantile,
// rho and NA propagation. A link keeps its fields, never these words: a workfile stores no
// option text of a link.
inline constexpr OptionSpec kLinkSpecOptionSpecs[] = {
    {.name = "contract", .form = OptionForm::Value},
    {.name = "convert", .form = OptionForm::Value},
    {.name = "c", .form = OptionForm::Value},
    {.name = "smpl", .form = OptionForm::Value},
    {.name = "nacat"},
    {.name = "indexes", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "quant", .spellings = "quantile", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "rho", .form = OptionForm::Value, .value = OptionValueKind::Number},
    {.name = "propnas"},
};
inline constexpr OptionTable kLinkSpecOptions{kLinkSpecOptionSpecs};

// Reads a specification with its options (filled against a table that includes
// kLinkSpecOptions; none: a link by date without a method); out receives every field on
// success. On failure the error is set (1084 to 1087, 806, 1765) and out is left as it was.
bool parse_link_spec(const vstring& text, const CommandOptions& options, LinkSpecFields& out);
