#pragma once
// What the SPSS system and portable files share: numbers counted in seconds from 1582-10-14
// moved into and out of date cells, and the description of the label tables.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/value_cell.h"
#include "libs/tabrixio/stats/stat_text.h"

namespace tabrix::io {

inline constexpr double kSecondsTo1582 = 49916217600.0;  // kDay1582 days

// Puts a present SPSS number into a cell of the given date kind (0 number, 1 date, 2 time,
// 3 date and time); a day or time the cell cannot hold marks the cell missing.
void store_spss_number(ds_cell& c, int32_t date_kind, double x);
// The SPSS number of a present cell of the given date kind.
double spss_number_of_cell(const ds_cell& c, int32_t date_kind);

// Table 0 is the data table; table n the labels of the variables whose label_set is n - 1.
template <class Var>
bool describe_spss_table(const std::vector<Var>& vars, int32_t label_tables, int32_t index, std::string& name,
                         std::string& description, int32_t* kind) {
  if (index < 0 || index > label_tables) return false;
  if (index == 0) {
    name = kDataTableName;
    description = kDataTableDescription;
    *kind = 0;
    return true;
  }
  std::vector<std::string> names;
  for (const auto& v : vars)
    if (v.label_set == index - 1) names.push_back(v.name);
  name = label_table_name(index - 1);
  description = "Labels for " + join_names(names);
  *kind = 1;
  return true;
}

}  // namespace tabrix::io
