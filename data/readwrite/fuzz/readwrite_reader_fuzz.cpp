// Fuzz entry of the READ readers: the first byte picks the reader (0 text, 1 WKS/WK1, 2 WK3,
// 3 plain BIFF, 4 a BIFF5/BIFF8 workbook stream), the rest is the file. Any bytes must end in
// values or an error, never a crash, a hang or a read outside a record. Built as a libFuzzer
// program with clang, and as a replay program over the seeds.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/readwrite/ascii_file.h"
#include "data/readwrite/excel_file.h"
#include "data/readwrite/excel_workbook.h"
#include "data/readwrite/foreign_file.h"
#include "data/readwrite/lotus_file.h"
#include "data/readwrite/series_list_target.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 5;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ClearError();
  workfile page;
  page.InitializeUndated(20);
  CurrentWorkfileScope scope(&page);
  SeriesListTarget target(page);
  ForeignFileOptions options;
  options.kind = kind;
  options.spreadsheet = kind != kForeignText;
  options.upperLeft = "B2";
  options.nameLines = 1;
  options.seriesList = "3";
  options.byObs = (data[0] & 0x80) == 0;
  options.text.comma = options.text.space = true;
  options.text.rectangular = (data[0] & 0x40) == 0;
  target.Prepare(options);
  std::unique_ptr<ForeignFile> file = create_foreign_file(target, options);
  if (!file) std::abort();
  MemoryByteSource source(bytes);
  if (kind == kForeignWorkbook) {
    auto* book = static_cast<Excel5File*>(file.get());
    book->BeginReadStream(bytes);
    target.Fill(0);
    for (int guard = 0; !ErrorCode() && guard < 10000000; ++guard)
      if (book->ReadNext()) break;
  } else {
    file->AttachInput(&source);
    file->ReadAll();
  }
  ClearError();
  target.NameNew();
  ClearError();
  return 0;
}
