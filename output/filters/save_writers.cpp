/*
 * Registers the table and graph-document writers with the lower layers through two setter calls,
 * so those layers call back into the filters.
 */
#include "output/filters/save_writers.h"

#include "output/filters/graph_document_export.h"
#include "output/filters/table_file_save.h"
#include "output/graph_commands/graph_save_settings.h"
#include "output/tables/table_save.h"

void register_filter_save_writers() {
  set_table_save_writer(&write_table_file);
  set_graph_document_writer([](Graph& graph, int type, const std::string& path, const GraphExportOptions& options,
                               bool includeSpec) {
    // Types other than kExportTex go to Markdown, whose writer takes no includeSpec.
    return type == kExportTex ? export_graph_tex(graph, path, options, includeSpec)
                              : export_graph_md(graph, path, options);
  });
}
