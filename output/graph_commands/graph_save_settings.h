#pragma once
// The settings of one graph file save: file type, name, size in a chosen unit, colour,
// orientation, resolution and background, as the save procedure reads them from its options and
// as an interactive save prepares them from the program settings and the graph's own size. The
// same record gives back the option words that repeat the save as a command.
#include <string>

class Graph;
struct GraphExportOptions;

// Export type codes, as the "t=" words name them. SVG comes last so that the codes stored in
// workfiles before it keep their meaning.
enum GraphExportType : int {
  kExportWmf = 0, kExportEmf, kExportEps, kExportBmp, kExportGif, kExportJpg, kExportPng, kExportPdf,
  kExportTex, kExportMd, kExportMp4, kExportSvg
};
// Size units.
enum GraphSaveUnits : int { kUnitInches = 0, kUnitCm, kUnitPoints, kUnitPicas, kUnitPixels };

// ".wmf" ... ".svg" by export type; empty for any other code.
const char* export_type_extension(int type);
// Inches in one unit (pixels: 1 / dotsPerInch); 1 for an unknown unit.
double inches_per_unit(int units, int dotsPerInch);
// name with the type's extension in place of its own, unless the two agree ignoring case (".jpeg"
// agrees with JPEG).
std::string with_export_extension(const std::string& name, int type);

// The program settings a new save record starts from.
struct GraphSaveDefaults {
  int type = kExportPng;
  int units = kUnitInches;
  bool colour = true;
  bool boundingBox = true;
  bool texIncludeSpec = false;
  bool texInputToClipboard = false;
  int screenDotsPerInch = 96;
};
// The program installs where its settings come from; without it the defaults above serve.
using GraphSaveDefaultsSource = GraphSaveDefaults (*)();
void set_graph_save_defaults_source(GraphSaveDefaultsSource source);
GraphSaveDefaults graph_save_defaults();

// Bits of optionMask: which option words the command text carries.
inline constexpr unsigned kSaveWordColour = 0x01, kSaveWordBox = 0x02, kSaveWordOrientation = 0x04,
                          kSaveWordTransparent = 0x08, kSaveWordSize = 0x10, kSaveWordUnits = 0x20,
                          kSaveWordResolution = 0x40, kSaveWordsAll = 0xFFFFFFFFu;

struct GrFileSaveSpec {
  // From the program settings; optionMask as given.
  explicit GrFileSaveSpec(unsigned mask = kSaveWordsAll);

  int type = kExportPng;
  std::string fileName;
  bool colour = true;
  bool boundingBox = true;
  bool landscape = false;
  std::string widthText, heightText;                // in units
  std::string widthPercentText, heightPercentText;  // of the graph's own size
  int units = kUnitInches;
  int dotsPerInch = 96;
  bool transparent = false;
  bool includeSpec = false;
  bool inputToClipboard = false;
  unsigned optionMask = kSaveWordsAll;

  std::string TypeWord() const;
  std::string ColourWord() const { return colour ? "C" : "-C"; }
  std::string BoxWord() const { return boundingBox ? "BOX" : "-BOX"; }
  std::string OrientationWord() const { return landscape ? "LAND" : "PORT"; }
  std::string WidthWord() const { return "W=" + widthText; }
  std::string HeightWord() const { return "H = " + heightText; }
  std::string UnitsWord() const;
  std::string ResolutionWord() const { return "D=" + std::to_string(dotsPerInch); }
  std::string TransparentWord() const { return transparent ? "TRANS" : "-TRANS"; }
  std::string TexSpecWord() const { return includeSpec ? "TEXSPEC" : "-TEXSPEC"; }

  // The save procedure call that repeats this save: "save(t=PNG, C, ...) file".
  std::string CommandText() const;
  // Sets the size texts from a size in inches and the graph's unlimited size (percentages).
  void SetSizeTexts(double widthInches, double heightInches, double fullWidth, double fullHeight);
  // The size texts in inches (0 for an unreadable text).
  double WidthInches() const;
  double HeightInches() const;
};

// A record for saving this graph: the program settings, the graph's size limited to the page
// (7.5 by 9.5 inches) and its default file name with the type's extension, lower-cased.
GrFileSaveSpec prepare_graph_save(Graph& graph);

// LaTeX and Markdown documents that show a graph (kExportTex, kExportMd; includeSpec: a whole LaTeX
// document) are written by the output filters, which lie above the graph commands; they register
// the writer at start-up (register_filter_save_writers in output/filters/save_writers.h). Without
// it those types are not written.
using GraphDocumentWriter = bool (*)(Graph& graph, int type, const std::string& path, const GraphExportOptions& options,
                                     bool includeSpec);
void set_graph_document_writer(GraphDocumentWriter writer);

// Writes the graph as the record says, at widthInches by heightInches (either 0 or less: the
// other follows the graph's aspect ratio; both: the graph's own size). False with the thread's
// error set: 1580 for pixels with a vector type, the writers' errors otherwise.
bool save_graph_file(Graph& graph, const GrFileSaveSpec& spec, double widthInches, double heightInches);
// METAFILE(C, O) name and PS(C) name (type kExportEmf or kExportEps): the graph at its own size,
// in black and white unless C, as an enhanced metafile (O: an old-style one) or as EPS.
bool graph_file_procedure(Graph& graph, int type, const std::string& options, const std::string& text);
