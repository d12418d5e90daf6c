/*
 * Turns the file kind in the options into the matching reader or writer, handing each the same
 * options and target by reference, so both must outlive the object returned.
 */
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/readwrite/ascii_file.h"
#include "data/readwrite/excel_file.h"
#include "data/readwrite/excel_workbook.h"
#include "data/readwrite/foreign_file.h"
#include "data/readwrite/lotus_file.h"

std::unique_ptr<ForeignFile> create_foreign_file(ForeignTarget& target, ForeignFileOptions& options) {
  if (ErrorCode()) return nullptr;
  std::unique_ptr<ForeignFile> file;
  switch (options.kind) {
    case kForeignText: file = std::make_unique<AsciiFile>(options, target); break;
    case kForeignLotus: file = std::make_unique<LotusFile>(options, target); break;
    case kForeignLotus3: file = std::make_unique<Lotus3File>(options, target); break;
    case kForeignExcel: file = std::make_unique<ExcelFile>(options, target); break;
    case kForeignWorkbook: file = std::make_unique<Excel5File>(options, target); break;
    default:
      SetError(kErrFileKindUnknown);
      return nullptr;
  }
  // An error raised while the object was being built destroys it here, so a caller gets either a
  // usable file or null with the error set.
  if (ErrorCode()) return nullptr;
  return file;
}
