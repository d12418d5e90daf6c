#include "output/filters/table_file_save.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/output_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/filters/text_filter.h"
#include "output/filters/xlsx_filter.h"
#include "output/tables/table.h"
#include "output/tables/table_save_options.h"

namespace {

constexpr int kSpaceDelimited = 15;

std::unique_ptr<OutputFilter> FilterFor(int type) {
  if (type == kSpaceDelimited) return std::make_unique<SpaceTextFilter>();
  // The fast-table format is the clipboard's, no file a spreadsheet program opens as .xls.
  if (type == kFormatXlTable) return nullptr;
  return OutputFilter::Create(type);
}

}  // namespace

bool write_table_file(Table& table, const std::vector<std::string>& optionWords, const std::string& text) {
  if (ErrorCode()) return false;
  TableSaveOptions options;
  if (!options.Parse(&table, optionWords, text, false, true)) return false;
  options.NormaliseFileName();
  std::unique_ptr<OutputFilter> filter = FilterFor(options.type);
  if (!filter) {
    // Pictures, metafiles and Excel 97-2003 files of tables are not written by this build.
    if (options.type == kFormatXlTable)
      SetErrorText(kErrNamedMessage, vstring("Tables are not saved as xls files: save them as xlsx"), vstring());
    else
      SetErrorText(kErrInvalidFileType, vstring(FileTypeExtension(options.type)), vstring());
    return false;
  }
  TableRange range;
  if (options.useRange) {
    range.firstRow = options.firstRow;
    range.firstCol = options.firstCol;
    range.rowCount = options.lastRow - options.firstRow + 1;
    range.colCount = options.lastCol - options.firstCol + 1;
  } else {
    range.rowCount = table.Rows();
    range.colCount = table.Columns();
  }
  range.rawNumbers = options.fullPrecision;
  range.naText = &options.naText;
  range.withHeaders = options.headers;
  // A workbook filter writes its file itself (its spool holds no bytes that could replace it) and
  // takes the Excel options: mode, cell formats, string length, the upper-left cell.
  auto* workbook = dynamic_cast<XLSXTableWriteFilter*>(filter.get());
  DiskSpool out(options.file, workbook ? "skip" : "wb+");
  if (!workbook && !out.IsOpen()) {
    SetErrorText(kErrUnableToOpen, vstring(""), vstring(options.file));
    return false;
  }
  if (workbook)
    workbook->SetDatasetOptions({options.modeWord, options.cellfmtWord, options.strlenWord}, options.rangeWord);
  filter->BeginDocument(out);
  filter->WriteTable(out, table, range);
  filter->EndDocument(out);
  if (ErrorCode()) {
    out.Discard();
    return false;
  }
  return out.Close();
}
