#pragma once
// Moving-window functions over an alpha series: the largest or smallest text of the window, and
// the counts of texts present, missing (an empty text is missing) and equal to a text ignoring
// case. The other statistics have no text form and give NA.
#include <cstdint>
#include <string>

class ExprPage;

// The result at page row obs of window opcode op over the alpha series handle read at lag, for a
// window of n rows: a text (returning true) or a number (returning false). counted is the text
// that @MOVVALCOUNT and @MVALCOUNT count.
bool rpn_window_alpha(int32_t op, const ExprPage& page, void* handle, int lag, int obs, double n,
                      const std::string& counted, std::string& text, double& number);
// Whether window opcode op gives a text for an alpha series.
bool rpn_window_alpha_gives_text(int32_t op);
