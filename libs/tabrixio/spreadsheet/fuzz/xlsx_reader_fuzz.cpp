// Fuzz entry of the xlsx reader: any bytes opened as a package must give a workbook or an error,
// never a crash or a hang. Bytes that are no zip archive become the worksheet part of an
// otherwise valid package, so the XML reading is reached as well.
#include <cstdint>
#include <string>

#include "libs/tabrixio/excel/zip_archive.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/fuzz/spreadsheet_fuzz_common.h"
#include "libs/tabrixio/spreadsheet/xlsx_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"

using namespace tabrix::io;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzz::scratch_path(".xlsx");
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    fuzz::write_scratch(path, data, size);
  } else {
    try {
      zip_writer z(path);
      z.add("[Content_Types].xml", content_types_part(false));
      z.add("_rels/.rels", package_relationships_part());
      z.add("xl/workbook.xml", std::string("<workbook xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" +
                                   kRelationshipsNamespace + "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
      z.add("xl/_rels/workbook.xml.rels", workbook_relationships_part());
      z.add("xl/styles.xml", styles_part());
      z.add("xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMainNamespace + "\"><si><t>s</t></si></sst>");
      z.add("xl/worksheets/sheet1.xml", std::string(reinterpret_cast<const char*>(data), size));
      z.close();
    } catch (const db_exception&) {
      return 0;
    }
  }
  try {
    XLXMLFile file(path, 0, false, false);
    fuzz::walk_sheets(file);
  } catch (const db_exception&) {
    // Refused: what a damaged package must give.
  }
  return 0;
}
