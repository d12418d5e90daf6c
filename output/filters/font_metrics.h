#pragma once
// Character metrics of table fonts for the writers that size columns and rows. There is no
// screen device here, so sizes follow from the point size at 96 pixels per inch: an average
// character is 0.5 em wide and a line 1.25 em high. Deterministic, so output is reproducible.
struct CharMetrics {
  int width = 0;
  int height = 0;
};

inline CharMetrics char_metrics(double points, double scale) {
  const double em = points * scale * 96.0 / 72.0;
  CharMetrics m;
  m.width = static_cast<int>(em * 0.5 + 0.5);
  m.height = static_cast<int>(em * 1.25 + 0.5);
  if (m.width < 1) m.width = 1;
  if (m.height < 1) m.height = 1;
  return m;
}
