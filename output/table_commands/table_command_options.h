#pragma once
// The options of the workfile listing and statistics commands. CTHEME takes none (kNoOptions).
#include "core/options/option_table.h"

// WFDIR and WFDETAILS: out=name keeps the listing as a table object; nohead leaves out the
// header row.
inline constexpr OptionSpec kWorkfileListingOptionSpecs[] = {
    {.name = "out", .form = OptionForm::Value},
    {.name = "nohead"},
};
inline constexpr OptionTable kWorkfileListingOptions{kWorkfileListingOptionSpecs};

// WFSTATS(out=name): keeps the statistics table as a table object.
inline constexpr OptionSpec kWorkfileStatisticsOptionSpecs[] = {{.name = "out", .form = OptionForm::Value}};
inline constexpr OptionTable kWorkfileStatisticsOptions{kWorkfileStatisticsOptionSpecs};
