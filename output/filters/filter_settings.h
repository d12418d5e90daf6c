#pragma once
// The program settings that the output filters read: companion image types and folders of the
// LaTeX and Markdown writers, the print settings' graph size and colour flag, and the editor font
// that text objects are written in. The program installs where they come from; without it the
// defaults below serve.
#include <string>

// Graph file type codes of the companion images (the graph save's type codes).
inline constexpr int kGraphFileEps = 2, kGraphFileGif = 4, kGraphFileJpeg = 5, kGraphFilePng = 6, kGraphFilePdf = 7;

// Graph size of the print settings: 0 small, 1 medium, 2 large, 3 custom (the caller's scale).
inline constexpr int kGraphSizeSmall = 0, kGraphSizeMedium = 1, kGraphSizeLarge = 2, kGraphSizeCustom = 3;

struct OutputFilterSettings {
  int texGraphFileType = kGraphFilePng;
  std::string texGraphFilePath;  // a sub-folder of the document's folder; empty: the folder itself
  int mdGraphFileType = kGraphFilePng;
  std::string mdGraphFilePath;
  int graphSize = kGraphSizeMedium;
  bool printInColour = true;
  std::string editorFontFace = "Courier New";
  int editorFontPoints = 10;
  std::string tableFontFace = "Arial";
  std::string temporaryFolder;  // empty: the system's temporary folder
};

using OutputFilterSettingsSource = OutputFilterSettings (*)();
void set_output_filter_settings_source(OutputFilterSettingsSource source);  // null: the defaults
OutputFilterSettings output_filter_settings();

// The factor that a companion image's size takes from the graph size: 0.75, 1, 1.25, or the
// caller's scale for the custom size.
double graph_size_factor(int graphSize, double scale);
