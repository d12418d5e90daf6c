#pragma once
// Row functions of expressions: a statistic across the members of a group at one observation
// (@ROBS, @RSUM, @RMEAN, @RSTDEV, @RMEDIAN ...). Each member is read at the group's lag plus its
// own; a member is missing when that row fails the observation test or its value is NA. Alpha
// members count as missing.
#include <cstdint>
#include <vector>

class ExprPage;
struct ExprGroupMember;

bool rpn_is_row_opcode(int32_t op);
// The value of row opcode op at page row obs; extra is the second argument of @RVALCOUNT (the
// value counted) and @RQUANTILE (the quantile).
double rpn_row_value(int32_t op, const ExprPage& page, const std::vector<ExprGroupMember>& members, int groupLag,
                     int obs, double extra);
