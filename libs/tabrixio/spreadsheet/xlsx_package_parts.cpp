/*
 * Builds the constant XML parts of a single-sheet workbook as strings, escapes text for XML, and
 * writes the finished package to disk. The parts depend on one another: the part names in the
 * content types must match the relationship targets, and the style indexes used by cells must
 * match the order in the styles part. Both write functions end in write_zip_replacing, which fills
 * a staged file and commits it over the target as the last step.
 */
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "libs/common/encodings/code_page_text.h"
#include "libs/common/files/staged_file.h"
#include "libs/tabrixio/excel/zip_archive.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"

using tabrix::common::append_utf8;

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;


// Length of a valid UTF-8 sequence at p (at most n bytes), 0 when there is none.
size_t utf8_sequence(const unsigned char* p, size_t n, uint32_t& cp) {
  // The lead byte gives the length and the first payload bits, then six bits come from each
  // continuation byte. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC and the result is 3. The
  // caller must pass n of at least 1, and cp has no meaning when the result is 0.
  const unsigned char c = p[0];
  size_t len;
  // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is rejected before its missing bytes are read.
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above the Unicode limit: E0 80 80 gives 0, ED A0
  // 80 gives 0xD800 and F4 90 80 80 gives 0x110000.
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return len;
}

}  // namespace

// Ends inside the open quote of the ref attribute, so the caller appends the range text, then
// kWorksheetHeadEnd, the rows and kWorksheetTail in that order.
std::string worksheet_head_start() {
  return std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
         kRelationshipsNamespace + "\"><dimension ref=\"";
}

const char* const kWorksheetHeadEnd = "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                                      "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
const char* const kWorksheetTail =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// The flag changes the workbook's content type and nothing else. The override names are absolute
// paths in the package and must agree with the entry names in the zip.
std::string content_types_part(bool macro_enabled) {
  return std::string(kXmlDeclaration) + "<Types xmlns=\"" + kContentTypesNamespace +
         "\"><Default Extension=\"rels\" ContentType=\"" + kRelationshipsContentType +
         "\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
         (macro_enabled ? kMacroWorkbookContentType : kWorkbookContentType) +
         "\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kWorksheetContentType +
         "\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + kSharedStringsContentType +
         "\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" + kStylesContentType + "\"/></Types>";
}

std::string package_relationships_part() {
  return std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
         "\"><Relationship Id=\"rId1\" Type=\"" + kOfficeDocumentType + "\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// The targets are relative to the folder of the workbook part, so worksheets/sheet1.xml means
// /xl/worksheets/sheet1.xml in the content types.
std::string workbook_relationships_part() {
  return std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
         "\"><Relationship Id=\"rId1\" Type=\"" + kWorksheetType +
         "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kSharedStringsType +
         "\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + kStylesType +
         "\" Target=\"styles.xml\"/></Relationships>";
}

// Cells refer to the cellXfs entries by position, so a new style has to go after the existing two,
// and the count attributes must follow any change.
std::string styles_part() {
  // Cell style 1 shows dates as yyyy-mm-dd (custom format 164).
  return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMainNamespace +
         "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
         "patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

// Bytes are handled one at a time until a multi-byte sequence starts; text is read by length, so
// an embedded zero byte is escaped rather than ending it.
void append_xml_escaped(std::string& out, const char* text, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    const unsigned char c = p[i];
    switch (c) {
      case '"': out += "&quot;"; ++i; continue;
      case '&': out += "&amp;"; ++i; continue;
      case '\'': out += "&apos;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      default: break;
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      // The escape has seven characters, such as _x0001_ for byte 1, and fills the buffer exactly
      // with its terminator.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "_x%04X_", c);
      out += buffer;
      ++i;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      uint32_t cp;
      const size_t n = utf8_sequence(p + i, length - i, cp);
      if (n == 0) {
        // Moves on by one byte, so a valid sequence right after a stray byte is still recognised.
        // A lone E9 before a space is taken as U+00E9.
        append_utf8(out, c);
        ++i;
      } else {
        out.append(text + i, n);
        i += n;
      }
    }
  }
}

void write_package_file(const std::string& path, std::vector<std::pair<std::string, std::string>>& parts,
                        bool replace_existing) {
  write_zip_replacing(path, replace_existing, [&](zip_writer& zip) {
    for (auto& [name, bytes] : parts) zip.add(name, bytes);
  });
}

// The existence test comes before staging, so a refused write creates no staged file. An error
// during that test counts as "does not exist" and surfaces later, if at all, as a failed write.
void write_zip_replacing(const std::string& path, bool replace_existing,
                         const std::function<void(zip_writer&)>& fill) {
  std::error_code ec;
  if (!replace_existing && fs::exists(path, ec)) raise(106, path);
  common::StagedFile staged;
  if (!staged.open(path, common::FileAccess::LikeTarget)) raise(103, path);
  {
    // The inner block closes and destroys the zip writer before commit, so the staged file is
    // complete when it takes the target's place.
    zip_writer zip(staged.path());
    fill(zip);
    zip.close();
  }
  if (!staged.commit()) raise(103, path);
}

}  // namespace tabrix::io
