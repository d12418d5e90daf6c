#pragma once
// The procedures of graph objects ("gr.axis(l) log", "gr.options -background", "gr.legend
// position(botleft)", "gr.save(t=png, w=5) file"): the dispatch by procedure code and the
// procedures that set axes, whole-graph options, the legend, the graph type, element styles,
// legend names, date labels, texts and fonts, and that save the graph to a file. A procedure on
// a multiple graph applies itself to every sub-graph.
#include <string>
#include <vector>

#include "core/options/option_table.h"

class Graph;

// Procedure codes of the graph keyword table.
enum GraphProcedureCode {
  kProcTemplate = 201,
  kProcMetafile = 202,
  kProcOptions = 203,
  kProcAxis = 204,
  kProcAddText = 205,
  kProcName = 206,
  kProcLegend = 207,
  kProcDraw = 208,
  kProcSetElem = 209,
  kProcAlign = 210,
  kProcType = 211,
  kProcDateLabel = 213,
  kProcPostScript = 214,
  kProcSave = 216,
  kProcDataLabel = 217,
  kProcSetObsLabel = 222,
  kProcSetUpdate = 223,
  kProcUpdate = 224,
  kProcDrawDefault = 219,
  kProcTextDefault = 220,
  kProcSetFont = 225,
  kProcMakeGroup = 226,  // run by the program: it makes a group of the graph's data
  kProcChangeTypeFirst = 230,
  kProcChangeTypeLast = 250,
  kProcTypeNotLinked = 255,
  kProcZoom = 259,
  kProcAnimate = 260,
  kProcSetElemMap = 264,
};

// The options the procedure of the code takes; null for a code that is no graph procedure here.
// SAVE's keys (type, size, units, switches and the animation's) stay with its reader, which
// passes over a key it does not know.
const OptionTable* graph_procedure_options(int code);

// Runs the procedure; false with the thread's error set when it fails. Options are the
// comma-separated texts in parentheses after the procedure word; text is the rest of the line.
bool run_graph_procedure(Graph& graph, int code, const std::string& options, const std::string& text);

// The single procedures, each on one graph (sub-graphs of a multiple graph included).
void graph_axis_procedure(Graph& graph, const std::string& axisLetter, const std::string& words);
void graph_options_procedure(Graph& graph, const std::string& options, const std::string& words);
void graph_legend_procedure(Graph& graph, const std::string& options, const std::string& words);
void graph_type_procedure(Graph& graph, const std::string& options, const std::string& words);
void graph_setelem_procedure(Graph& graph, const std::string& options, const std::string& words);
void graph_name_procedure(Graph& graph, const std::string& options, const std::string& text);
void graph_datelabel_procedure(Graph& graph, const std::string& words);
void graph_setfont_procedure(Graph& graph, const std::string& words);
// DATALABEL POS(L|R|A|B|C|AUTO) POINT(ALL|FIRST|LAST) LABEL(text) COLOR(NONE|...): how point
// labels of the graph are placed, which points get one, their text and colour.
void graph_datalabel_procedure(Graph& graph, const std::string& words);
void graph_addtext_procedure(Graph& graph, const std::string& options, const std::string& text);
// TEXTDEFAULT FILLCOLOR(c) FRAMECOLOR(c) TEXTCOLOR(c) FONT(spec) [EXISTING]: what new texts take.
void graph_textdefault_procedure(Graph& graph, const std::string& words);
bool graph_save_procedure(Graph& graph, const std::string& options, const std::string& text);
// ALIGN(columns, horizontal space, vertical space): arranges the sub-graphs of a multiple graph.
void graph_align_procedure(Graph& graph, const std::string& options);

// The scale letters of graph commands: D dual scales, X dual scales crossing, N one normalised
// scale, A one common scale (the first present decides).
void apply_scale_letters(Graph& graph, const std::vector<std::string>& options);
