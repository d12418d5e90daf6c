#pragma once
// DRAW and DRAWDEFAULT: reference lines and shaded bands tied to a value axis or to dates of the
// observation axis ("gr.draw(shade, bottom) 1990q1 1992q4", "gr.draw(line, left, color(red)) 2"),
// and the defaults that new lines and shades take.
#include <string>
#include <utility>
#include <vector>

class Graph;

// The periods (first and last date texts of each run) of a sample named by text or described by
// it ("1990q1 1992q4 if x>0"); false with the thread's error set when it names none, false without
// an error where samples give no periods (panel pages: the dates are then read in pairs). The
// program installs it, since samples live in the data layer.
using GraphSamplePeriods = bool (*)(const std::string& text, std::vector<std::pair<std::string, std::string>>* periods);
void set_graph_sample_periods(GraphSamplePeriods resolver);

// Options: kind (line, dashline, shade), axis (left, right, bottom), then style words color(..),
// rgb(r,g,b), width(..)/linewidth(..), pattern(..), top. Text: the positions; a line takes the
// first, a shade on the value axes every pair. A shade on the date axis shades the periods of the
// sample the text names or describes; when it names none, nothing is drawn (without a resolver,
// or where samples give no periods, the dates are taken in pairs). Does nothing for an unknown kind or axis.
void graph_draw_procedure(Graph& graph, const std::string& options, const std::string& text);

// Words linecolor(..), shadecolor(..), width(..)/linewidth(..), pattern(..) and existing/ex.
void graph_drawdefault_procedure(Graph& graph, const std::string& text);
