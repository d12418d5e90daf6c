#pragma once
// The size of a table for output and zoom: heights and widths in device units from the stored
// row heights and column widths (tenths of the font's line height and character width), the
// font metrics of the screen or of the current output device, and the font size that realises
// a requested zoom.
#include <functional>
#include <memory>
#include <string>

class Table;

inline constexpr int kMaxDeviceWidth = 32767;

struct FontMetrics {
  int lineHeight = 0;  // height plus external leading
  int charWidth = 0;
};

// Measures text of a face at a size in tenths of a point.
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  virtual int TextWidth(const std::string& text, const std::string& face, int tenths) const = 0;
  virtual int LineHeight(const std::string& face, int tenths) const = 0;
};

// A measurer with fixed proportions at 96 pixels per inch (digits 0.55 em, capitals 0.65 em,
// other characters 0.5 em, lines 1.2 em): the same numbers on every machine, for tests and for
// output made without a display.
class FixedTextMeasurer final : public TextMeasurer {
public:
  explicit FixedTextMeasurer(double pixelsPerInch = 96.0) : ppi_(pixelsPerInch) {}
  int TextWidth(const std::string& text, const std::string& face, int tenths) const override;
  int LineHeight(const std::string& face, int tenths) const override;

private:
  double ppi_;
};

// The table font's metrics: the character width is the larger of the width of "Coefficie"
// plus "n" over 8.5 and of "0123456789" over 10, rounded up.
FontMetrics measure_table_font(const TextMeasurer& measurer, const std::string& face, int tenths);

// The screen's measurer (the interface layer installs the real one; the fixed one otherwise).
const TextMeasurer& screen_measurer();
void set_screen_measurer(std::shared_ptr<TextMeasurer> measurer);

// The device being printed or exported to; its metrics include the device's scale.
struct OutputDevice {
  std::shared_ptr<TextMeasurer> measurer;
  double scale = 1.0;
};
void set_current_output_device(const OutputDevice* device);
const OutputDevice* current_output_device();

// Height of count shown rows from first (-1: all shown rows from row 0) at the unit; starts at
// 2, or at 2.5 device line heights with margin.
int RowsHeight(Table& table, int first, int count, int unit, bool margin);
// 2 units plus the columns' widths at the unit, at most 32767.
int ColumnsWidth(Table& table, int first, int count, int unit);
int ScreenWidth(Table& table, double scale);
// flags: 0x400 leaves out the leading character width, 0x10 adds the title's height.
int ScreenHeight(Table& table, int flags, double scale);
int DeviceWidth(Table& table);
int DeviceHeight(Table& table);
int HeightOnDevice(Table& table, const OutputDevice* device);
// The font scale nearest to scale whose line height does not exceed it; ratios of the widths
// and line heights achieved.
double FitFontScale(Table& table, double scale, double& widthRatio, double& lineRatio);
double FitFontScaleRows(Table& table, double scale, double& widthRatio, double& heightRatio);
