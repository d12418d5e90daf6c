/*
 * Holds the fixed URIs and media types that name the pieces of an xlsx package, plus two helpers
 * for reading spreadsheet XML. The package writer pastes the texts into the parts it builds, and
 * the worksheet reader compares a root namespace with them. Both uses need exact spelling, because
 * the strings are identifiers and are matched character for character.
 */
#pragma once
// The namespace, relationship-type and content-type texts of Office Open XML packages.
#include <string>

namespace tabrix::io {

inline constexpr const char* kContentTypesNamespace = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Accepted beside kMainNamespace when a worksheet is read; the worksheet and styles parts written
// by this library declare kMainNamespace.
inline constexpr const char* kEarlyMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/5/main";
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kChartsheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
inline constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kCalcChainType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";

inline constexpr const char* kRelationshipsContentType = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char* kWorkbookContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// Takes the place of kWorkbookContentType in content_types_part when the package is written as
// macro-enabled.
inline constexpr const char* kMacroWorkbookContentType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr const char* kWorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kSharedStringsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kStylesContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// The comparison is exact, so a different case or a trailing slash makes the answer false.
bool is_spreadsheet_namespace(const std::string& uri);

// A forward declaration is enough for the reference parameter below and keeps the XML reader
// header out of this one.
class xml_part;
// Every <t> of a rich text (<is> or <si>), phonetic runs left out.
std::string read_rich_text(xml_part& part, const char* element);

}  // namespace tabrix::io
