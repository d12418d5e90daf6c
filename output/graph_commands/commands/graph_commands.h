#pragma once
// The graph commands: graph views of series and groups ("y.line",
// "g.scat(m)"), the GRAPH command that makes a named graph ("graph gr.line y x"), the stand-alone
// graph commands ("line y x", "scat x y"), graph procedures on graph objects ("gr.axis log"),
// and FREEZE of a graph view into a graph object. Shown graphs go to the session host; the graphs
// of a page WFOPEN has read follow their sources again.
void register_graph_commands();
