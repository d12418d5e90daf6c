#pragma once
// Companion image files of the LaTeX and Markdown writers: pictures written beside the document
// (in a sub-folder of its folder when a setting names one), named after the document or the
// object, and referred to by the document through a relative path.
#include <set>
#include <string>

class Graph;
class Spool;

struct CompanionImage {
  std::string fullPath;
  std::string relativePath;  // as the document refers to it, with "/" separators
};

// The file for an image of type (graph file type code): folder of a disk spool's document, else
// the temporary folder; the sub-folder setting (a relative path, never leaving the folder); base
// name, else the object's name, else "Untitled"; PDF images get "pdf" after the base. A name
// already used by this document (in used) gets "_1", "_2", ... so that no picture of the document
// replaces another; a file left by an earlier save is replaced. False with the error set when no
// name is free.
bool companion_image_path(const Spool& spool, int type, const std::string& folderSetting, const std::string& baseName,
                          const std::string& objectName, std::set<std::string>& used, CompanionImage* image);

// Writes the graph as a companion image of type (EPS, GIF, JPEG, PNG or PDF; bitmaps at 96 dots
// per inch) at the graph's own size times the graph size factor. Any other type writes nothing.
// Errors are reported at once; true when the file was written.
bool write_companion_graph(Graph& graph, const Spool& spool, int type, const std::string& folderSetting,
                           const std::string& baseName, double scale, std::set<std::string>& used,
                           CompanionImage* image);
