#pragma once
// The fixed parts of a written xlsx package (content types, relationships, styles with a date
// format at cell style 1), XML text escaping, and writing a package over its target through a
// temporary file in the same folder.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "libs/tabrixio/excel/zip_archive.h"

namespace tabrix::io {

inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The worksheet up to just inside <dimension ref=", then from its closing quote through
// <sheetData>, and from </sheetData> to the end.
std::string worksheet_head_start();
extern const char* const kWorksheetHeadEnd;
extern const char* const kWorksheetTail;

std::string content_types_part(bool macro_enabled);
std::string package_relationships_part();
std::string workbook_relationships_part();
std::string styles_part();

// Appends the UTF-8 text with & < > " ' as entities, control characters XML cannot hold as
// _xHHHH_ and bytes that are no UTF-8 taken as Latin-1.
void append_xml_escaped(std::string& out, const char* text, size_t length);

// Zips the parts in order into a temporary sibling of `path`, syncs it and renames it over the
// target; the target is untouched when anything fails. `replace_existing` false raises 106 when
// the target exists. Raises 103 with the path on write failures.
void write_package_file(const std::string& path, std::vector<std::pair<std::string, std::string>>& parts,
                        bool replace_existing);
// The same with the entries added by `fill`.
void write_zip_replacing(const std::string& path, bool replace_existing,
                         const std::function<void(zip_writer&)>& fill);

}  // namespace tabrix::io
