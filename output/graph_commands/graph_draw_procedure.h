#pragma once
// DRAW and DRAWDEFAULT: reference lines and shaded bands tied to a value axis or to dates of the
// observation axis ("gr.draw(shade, bottom) 1990q1 1992q4", "gr.draw(line, left, color(red)) 2"),
// and the defaults that new lines and shades take.
#include <string>

class Graph;

// Options: kind (line, dashline, shade), axis (left, right, bottom), then style words color(..),
// rgb(r,g,b), width(..)/linewidth(..), pattern(..), top. Text: the positions; a line takes the
// first, a shade every pair. Does nothing for an unknown kind or axis.
void graph_draw_procedure(Graph& graph, const std::string& options, const std::string& text);

// Words linecolor(..), shadecolor(..), width(..)/linewidth(..), pattern(..) and existing/ex.
void graph_drawdefault_procedure(Graph& graph, const std::string& text);
