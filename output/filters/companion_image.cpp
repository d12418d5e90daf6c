/*
 * Finds a file for a picture that belongs to a document and exports a graph into it. The folder
 * follows from the spool, the sub-folder from a setting and the name from the document or the
 * object. The caller's used set carries the taken names from one call to the next, so it has to
 * live as long as the document. The size factor and the colour flag come from the program
 * settings.
 */
#include "output/filters/companion_image.h"

#include <filesystem>
#include <system_error>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/filter_settings.h"
#include "output/filters/spool_buffer.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_save_settings.h"

namespace fs = std::filesystem;

namespace {

// Needs a disk spool with a path; a bare "report.tex" has an empty parent path and gives ".".
// Otherwise the picture goes to the temporary folder.
fs::path document_folder(const Spool& spool) {
  if (const auto* disk = dynamic_cast<const DiskSpool*>(&spool)) {
    const fs::path folder = fs::path(disk->Path()).parent_path();
    if (!disk->Path().empty()) return folder.empty() ? fs::path(".") : folder;
  }
  const std::string temporary = output_filter_settings().temporaryFolder;
  return temporary.empty() ? fs::temp_directory_path() : fs::path(temporary);
}

// The sub-folder setting as a relative path inside the document's folder; a setting that is
// absolute or climbs out of the folder is not followed.
fs::path relative_sub_folder(std::string setting) {
  for (char& c : setting)
    if (c == '\\') c = '/';
  // Normalising first folds inner steps: "a/../img" becomes "img" and is accepted, while
  // "a/../../img" becomes "../img" and is refused below. An empty result stands for the document's
  // own folder.
  const fs::path p = fs::path(setting).lexically_normal();
  if (setting.empty() || p.is_absolute() || p.has_root_name()) return {};
  for (const fs::path& part : p)
    if (part == "..") return {};
  return p == "." ? fs::path() : p;
}

// A base name usable as a file name.
std::string file_base(const std::string& baseName, const std::string& objectName) {
  std::string base = !baseName.empty() ? baseName : !objectName.empty() ? objectName : "Untitled";
  // Separators become underscores, so "a/b" stays one file name, "a_b", and does not name a
  // folder.
  for (char& c : base)
    if (c == '/' || c == '\\') c = '_';
  return base;
}

}  // namespace

bool companion_image_path(const Spool& spool, int type, const std::string& folderSetting, const std::string& baseName,
                          const std::string& objectName, std::set<std::string>& used, CompanionImage* image) {
  const fs::path sub = relative_sub_folder(folderSetting);
  const fs::path folder = document_folder(spool) / sub;
  std::error_code ec;
  if (!sub.empty() && !fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    SetErrorText(kErrCreateDirectory, vstring(""), vstring(folder.string()));
    ReportError();
  }
  const std::string extension = export_type_extension(type);
  std::string base = file_base(baseName, objectName);
  if (type == kGraphFilePdf) base += "pdf";
  // The first try has no number: "plot.png", then "plot_1.png", up to "plot_9998.png".
  for (int i = 0; i < 9999; ++i) {
    const std::string name = i == 0 ? base + extension : base + "_" + std::to_string(i) + extension;
    const fs::path full = folder / name;
    // The normalised full path is the key, so two spellings of the same folder still collide. The
    // disk is not consulted.
    if (used.count(full.lexically_normal().string())) continue;
    used.insert(full.lexically_normal().string());
    image->fullPath = full.string();
    image->relativePath = (sub / name).generic_string();
    return true;
  }
  SetErrorText(kErrGraphicsFile, vstring(""), vstring("\"" + base + "\"exceeded. Please delete extraneous files."));
  return false;
}

bool write_companion_graph(Graph& graph, const Spool& spool, int type, const std::string& folderSetting,
                           const std::string& baseName, double scale, std::set<std::string>& used,
                           CompanionImage* image) {
  GraphFileType fileType;
  if (!graph_file_type_from_name(export_type_extension(type), &fileType)) return false;
  const OutputFilterSettings settings = output_filter_settings();
  bool written = false;
  if (companion_image_path(spool, type, folderSetting, baseName, graph.GetName().str(), used, image)) {
    double w = 0, h = 0;
    graph_export_size(graph, &w, &h, false);
    // With the large setting the factor is 1.25, so a 4 by 3 graph is exported as 5 by 3.75.
    const double factor = graph_size_factor(settings.graphSize, scale);
    GraphExportOptions options;
    options.width = w * factor;
    options.height = h * factor;
    options.dpi = 96;
    options.colour = settings.printInColour;
    written = export_graph(graph, image->fullPath, fileType, options);
  }
  if (ErrorCode()) ReportError();
  return written;
}
