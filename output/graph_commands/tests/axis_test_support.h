#pragma once
// Shared by the axis and text tests: the graph device with fixed text metrics, dated samples, and
// readers of the text and line calls of a recorded drawing.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/freq_spec.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/render/tests/text_device.h"

// A sample of a frequency ("A", "Q", …) from the first day of one month to that of another.
inline std::unique_ptr<vsample> dated_sample(const char* frequency, int firstYear, int firstMonth, int lastYear,
                                             int lastMonth) {
  FreqSpec spec;
  int end = 0;
  spec.Parse(frequency, 1, &end, nullptr, 0, true, 0);
  DatePair first(0, 0), last(0, 0);
  date_from_ymd(first, firstYear, firstMonth, 1, false);
  date_from_ymd(last, lastYear, lastMonth, 1, false);
  return std::make_unique<vsample>(spec, first, last);
}

// A recorded "text x y [angle a] "…"" call, with the size of the font in force (characters
// 0.6 size wide, lines size high).
struct TextCall {
  int x = 0, y = 0, angle = 0;
  double size = 0;
  std::string text;
};

struct LineCall {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline std::vector<TextCall> recorded_texts(const std::string& drawn) {
  std::vector<TextCall> out;
  std::istringstream in(drawn);
  double size = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("font ", 0) == 0) size = std::stod(line.substr(line.rfind(' ') + 1));
    if (line.rfind("text ", 0) != 0) continue;
    TextCall t;
    t.size = size;
    std::istringstream f(line.substr(5));
    f >> t.x >> t.y;
    std::string word;
    if (line.find(" angle ") != std::string::npos) f >> word >> t.angle;
    const size_t q = line.find('"');
    t.text = line.substr(q + 1, line.size() - q - 2);
    out.push_back(t);
  }
  return out;
}

inline std::vector<LineCall> recorded_lines(const std::string& drawn) {
  std::vector<LineCall> out;
  std::istringstream in(drawn);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("line ", 0) != 0) continue;
    LineCall l;
    std::istringstream(line.substr(5)) >> l.x1 >> l.y1 >> l.x2 >> l.y2;
    out.push_back(l);
  }
  return out;
}
