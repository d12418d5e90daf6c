/*
 * Turns row heights and column widths, stored in tenths of a font line and character, into whole
 * device units. Sizes start from the table font's face and point size, which a TextMeasurer turns
 * into a line height and a character width; RowsHeight and ColumnsWidth then add up the stored
 * tenths at such a unit. The screen's measurer and the current output device sit in process-wide
 * slots that callers set beforehand. The fit functions and ScreenHeight go through fit_size, which
 * looks for a font size whose line height realises the zoom.
 */
#include "output/tables/table_measure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "output/tables/table.h"

namespace {

std::shared_ptr<TextMeasurer>& screen_slot() {
  static std::shared_ptr<TextMeasurer> m = std::make_shared<FixedTextMeasurer>();
  return m;
}

// Not owned: the device must stay alive until another pointer, or null, is set.
const OutputDevice*& device_slot() {
  static const OutputDevice* device = nullptr;
  return device;
}

std::string table_face(Table& t) { return t.TableFont() ? t.TableFont()->Face() : default_table_font().Face(); }
// A positive height is taken as points, a negative one as pixels at 96 per inch, so -16 gives 12
// points. Zero gives 1, which keeps later sizes above zero.
int table_points(Table& t) {
  const int h = t.TableFont() ? t.TableFont()->height : default_table_font().height;
  return h > 0 ? h : std::max(1, -h * 72 / 96);
}

int grid_allowance(Table& t) { return t.HasGrid() || t.FixedRows() || t.FixedCols() ? 1 : 0; }

int shown_rows(Table& t) {
  int n = 0;
  for (int r = 0; r < t.Rows(); ++r)
    if (!(t.RowFlags(r) & rowflag::kHidden)) ++n;
  return n;
}

// The search shared by both fits: the size in tenths whose line height ratio does not exceed
// the scale, then the smallest size with the same line height.
int fit_size(Table& t, double scale, FontMetrics& base, FontMetrics& found) {
  const TextMeasurer& m = screen_measurer();
  const std::string face = table_face(t);
  const int p = table_points(t);
  base = measure_table_font(m, face, 10 * p);
  int n = std::max(11, static_cast<int>(p * scale * 10));
  const auto ratio = [&](int tenths) { return static_cast<double>(m.LineHeight(face, tenths)) / base.lineHeight; };
  // Growth stops at 100 times the base size, so a measurer whose line height stops growing cannot
  // keep the loop running.
  if (ratio(n) > scale) {
    while (n > 11 && ratio(n) > scale) --n;
  } else {
    while (ratio(n + 1) <= scale && n < 10 * p * 100) ++n;
  }
  const int line = m.LineHeight(face, n);
  while (n > 10 && m.LineHeight(face, n - 1) == line) --n;
  found = measure_table_font(m, face, n);
  return n;
}

}  // namespace

int FixedTextMeasurer::TextWidth(const std::string& text, const std::string&, int tenths) const {
  const double em = tenths / 720.0 * ppi_;
  double w = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    w += std::isdigit(u) ? 0.55 : std::isupper(u) ? 0.65 : 0.5;
  }
  return static_cast<int>(std::lround(w * em));
}

int FixedTextMeasurer::LineHeight(const std::string&, int tenths) const {
  // At least 1, because fit_size divides by the base line height.
  return std::max(1, static_cast<int>(std::lround(tenths / 720.0 * ppi_ * 1.2)));
}

FontMetrics measure_table_font(const TextMeasurer& m, const std::string& face, int tenths) {
  FontMetrics f;
  f.lineHeight = m.LineHeight(face, tenths);
  const double a = m.TextWidth("Coefficien", face, tenths) / 8.5;
  const double b = m.TextWidth("0123456789", face, tenths) / 10.0;
  // With the fixed measurer at 100 tenths, 69 / 8.5 is 8.1 and 73 / 10 is 7.3, so the width is 9.
  f.charWidth = static_cast<int>(std::ceil(std::max(a, b)));
  return f;
}

const TextMeasurer& screen_measurer() { return *screen_slot(); }
void set_screen_measurer(std::shared_ptr<TextMeasurer> m) {
  // Null brings the fixed measurer back, so screen_measurer can dereference the slot without a
  // check.
  screen_slot() = m ? std::move(m) : std::make_shared<FixedTextMeasurer>();
}
void set_current_output_device(const OutputDevice* device) { device_slot() = device; }
const OutputDevice* current_output_device() { return device_slot(); }

// Hidden rows are skipped without using up count. Each row is cut to a whole unit by itself: rows
// of 10 and 15 tenths at unit 16 give 2 + 16 + 24 = 42.
int RowsHeight(Table& t, int first, int count, int unit, bool margin) {
  double total = 2;
  if (margin) {
    const OutputDevice* d = current_output_device();
    if (d && d->measurer)
      total = 2.5 * measure_table_font(*d->measurer, table_face(t), 10 * table_points(t)).lineHeight * d->scale;
  }
  if (first < 0) {
    first = 0;
    count = shown_rows(t);
  }
  int sum = static_cast<int>(total);
  for (int r = first, n = 0; r < t.Rows() && n < count; ++r) {
    if (t.RowFlags(r) & rowflag::kHidden) continue;
    sum += t.GetRowHeight(r) * unit / 10;
    ++n;
  }
  return sum;
}

int ColumnsWidth(Table& t, int first, int count, int unit) {
  const int columns = t.Columns();
  const int display = std::max(columns, t.ExtendedColumns());
  if (first < 0) {
    first = 0;
    count = display;
  }
  long long widths = 0;
  // Columns past the last real one take its width. Two widths of 100 at unit 9 give 18 + 180 =
  // 198.
  for (int c = first; c < first + count && c < display; ++c) widths += t.GetColWidth(std::min(c, columns - 1));
  const long long w = 2LL * unit + widths * unit / 10;
  return static_cast<int>(std::min<long long>(w, kMaxDeviceWidth));
}

int ScreenWidth(Table& t, double scale) {
  const FontMetrics f = measure_table_font(screen_measurer(), table_face(t), 10 * table_points(t));
  return ColumnsWidth(t, -1, 0, static_cast<int>(f.charWidth * scale));
}

int ScreenHeight(Table& t, int flags, double scale) {
  double wr, lr;
  const double s = FitFontScale(t, scale, wr, lr);
  const FontMetrics f = measure_table_font(screen_measurer(), table_face(t), static_cast<int>(10 * table_points(t) * s));
  int h = 0;
  if (!(flags & 0x400)) h += f.charWidth;
  if ((flags & 0x10) && !t.Title().empty()) h += f.lineHeight;
  return h + RowsHeight(t, -1, 0, f.lineHeight + grid_allowance(t), false);
}

int DeviceWidth(Table& t) {
  const OutputDevice* d = current_output_device();
  if (!d || !d->measurer) return -1;
  const FontMetrics f = measure_table_font(*d->measurer, table_face(t), 10 * table_points(t));
  long long widths = 0;
  for (int c = 0; c < t.Columns(); ++c) widths += t.GetColWidth(c);
  return static_cast<int>(f.charWidth * d->scale * widths / 10);
}

// Adds up fractions and cuts once at the end, where RowsHeight cuts each row.
int DeviceHeight(Table& t) {
  const OutputDevice* d = current_output_device();
  if (!d || !d->measurer) return -1;
  const FontMetrics f = measure_table_font(*d->measurer, table_face(t), 10 * table_points(t));
  const double line = f.lineHeight * d->scale;
  double h = 2.5 * line;
  for (int r = 0; r < t.Rows(); ++r)
    if (!(t.RowFlags(r) & rowflag::kHidden)) h += t.GetRowHeight(r) * line / 10;
  return static_cast<int>(h);
}

int HeightOnDevice(Table& t, const OutputDevice* d) {
  if (!d || !d->measurer) return -1;
  const FontMetrics f = measure_table_font(*d->measurer, table_face(t), 10 * table_points(t));
  return RowsHeight(t, 0, shown_rows(t), static_cast<int>(f.lineHeight * d->scale), false);
}

double FitFontScale(Table& t, double scale, double& widthRatio, double& lineRatio) {
  // The fit would pick the smallest size with the same line height, so a 10 point font could come
  // back as 9.7; scale 1 must leave it alone.
  if (scale == 1.0) {
    widthRatio = lineRatio = 1.0;
    return 1.0;
  }
  FontMetrics base, found;
  const int n = fit_size(t, scale, base, found);
  lineRatio = static_cast<double>(found.lineHeight) / base.lineHeight;
  widthRatio = static_cast<double>(ColumnsWidth(t, -1, 0, found.charWidth)) / ColumnsWidth(t, -1, 0, base.charWidth);
  return n / (10.0 * table_points(t));
}

double FitFontScaleRows(Table& t, double scale, double& widthRatio, double& heightRatio) {
  if (scale == 1.0) {
    widthRatio = heightRatio = 1.0;
    return 1.0;
  }
  FontMetrics base, found;
  const int n = fit_size(t, scale, base, found);
  const int rows = shown_rows(t);
  widthRatio = static_cast<double>(ColumnsWidth(t, -1, 0, found.charWidth)) / ColumnsWidth(t, -1, 0, base.charWidth);
  // Takes each shown row as one line high, plus one character width as in ScreenHeight.
  heightRatio = static_cast<double>(rows * found.lineHeight + found.charWidth) / (rows * base.lineHeight + base.charWidth);
  return n / (10.0 * table_points(t));
}
