#pragma once
// Registers the Stata, SPSS and SAS dataset classes with the dataset factory.

namespace tabrix::io {

void register_statistics_formats();

}  // namespace tabrix::io
