#pragma once
// Row functions of expressions: a statistic across the members of a group at one observation
// (@ROBS, @RSUM, @RMEAN, @RSTDEV, @RMEDIAN ...). Each member is read at the group's lag plus its
// own; a member is missing when that row fails the observation test or its value is NA (for
// texts: empty). A group whose members are all alpha series has text forms of its own.
#include <cstdint>
#include <string>
#include <vector>

class ExprPage;
struct ExprGroupMember;

bool rpn_is_row_opcode(int32_t op);
// The value of row opcode op at page row obs; extra is the second argument of @RVALCOUNT (the
// value counted) and @RQUANTILE (the quantile).
double rpn_row_value(int32_t op, const ExprPage& page, const std::vector<ExprGroupMember>& members, int groupLag,
                     int obs, double extra);

// Whether every member of the group is an alpha series.
bool rpn_row_group_is_alpha(const std::vector<ExprGroupMember>& members);
// Whether op gives a text for an alpha group (@RFIRST, @RLAST, @RMIN, @RMAX).
bool rpn_row_gives_text(int32_t op);
// The alpha forms: the text result through text (returning true), or a number through number
// (returning false). counted is the text @RVALCOUNT counts, ignoring case.
bool rpn_row_alpha(int32_t op, const ExprPage& page, const std::vector<ExprGroupMember>& members, int groupLag, int obs,
                   const std::string& counted, std::string& text, double& number);
