#pragma once
// Panel graphs that summarise each series across its cross-sections: for every period the mean
// (or median) over the cross-sections observed, drawn as one line, optionally inside bands of
// standard deviations, quantiles or the range. Bands are drawn only on line graphs.
#include <cstdint>
#include <memory>
#include <vector>

#include "output/graph_commands/panel_graphs.h"

// Fan fill colours, widest band first.
inline constexpr std::uint32_t kPanelFanColours[3] = {172u * 65536 + 191 * 256 + 248, 112u * 65536 + 134 * 256 + 240,
                                                       73u * 65536 + 76 * 256 + 234};

// The number of bands a mode and band kind draw: 3 for the fans, 1 for another known kind, else 0.
int panel_band_count(int mode, int bandKind);

// The statistic of one series over the cross-sections, period by period (NA where no
// cross-section holds a value). method is a contraction method code; probability is for quantiles.
std::vector<double> panel_period_statistic(const PanelGraphSource& source, int series, int method,
                                           double probability);

// The MEAN or MEDIAN graph of method.mode; null with the thread's error set.
std::unique_ptr<Graph> build_panel_summary_graph(std::uint64_t typeWord, PanelMethod method,
                                                 const PanelGraphSource& source);
