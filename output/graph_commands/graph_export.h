#pragma once
// Writing one graph into a file: PNG, BMP, GIF and JPEG bitmaps, SVG, EMF and WMF metafiles, PDF and
// EPS. Each export draws the graph on a device of the matching kind and size
// and leaves the graph as it was. A file that replaces an existing one is written beside it and
// renamed over it only once complete, so a failed export never destroys the old file.
#include <cstdint>
#include <string>
#include <vector>

class Graph;

enum class GraphFileType { Png, Bmp, Svg, Pdf, Eps, Jpeg, Gif, Emf, Wmf };

// The file type of an extension or type word ("png", ".PNG", "eps", "ps", "svg", "emf", ...);
// false when there is none.
bool graph_file_type_from_name(const std::string& word, GraphFileType* type);
const char* graph_file_extension(GraphFileType type);

// The graph's own size in inches; with limit, a width above 7.5 scales both to 7.5 and then a
// height above 9.5 scales both to 9.5.
void graph_export_size(Graph& graph, double* width, double* height, bool limit);

struct GraphExportOptions {
  double width = 0;   // inches; 0 or less: the graph's own size (limited)
  double height = 0;
  int dpi = 300;      // bitmaps
  bool colour = true;
  bool transparent = false;
  bool landscape = false;      // EPS
  bool boundingBox = true;     // EPS
};

// Writes the graph; false with the thread's error set (1717 when the file cannot be created,
// 1536 for a bitmap too large to hold).
bool export_graph(Graph& graph, const std::string& path, GraphFileType type, const GraphExportOptions& options);

// The graph drawn into an RGBA image of the given pixel size (for embedding and previews).
bool render_graph_image(Graph& graph, int width, int height, double dpi, bool colour, std::vector<std::uint8_t>* rgba);
