#include "data/datasets/table_export.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_writing.h"
#include "data/datasets/foreign_file_target.h"

namespace {

constexpr int kOpenOrCreate = 2;
constexpr int kCreateOrTruncate = 3;

}  // namespace

bool export_table_range(ForeignTableSource& table, const vstring& datasetText, const std::vector<std::string>& optionWords,
                        int firstCol, int firstRow, int columns, int rows) {
  if (ErrorCode()) return false;
  DsetEntryLock lock(0);
  // The words come from the table save, which knows them; they fill as a save's would.
  CommandOptions options;
  DatasetSpec spec;
  if (!options.Fill(optionWords, kDatasetOptions, "SAVE") ||
      !spec.Parse(datasetText, options, false, DatasetUse::kWrite))
    return false;
  spec.CheckName();
  if (ErrorCode()) return false;
  if (spec.type < kDsFormatFirst || spec.type >= kDsFormatLast) {
    SetErrorText(kErrUnableToOpen, spec.source, vstring("- not a format the dataset library writes"));
    return false;
  }
  // An empty range would leave no file (or an untouched one) behind a write reported done.
  if (firstCol < 0 || firstRow < 0 || columns <= 0 || rows <= 0) {
    SetErrorText(kErrWriting, spec.source, vstring("- the table range holds no cell"));
    return false;
  }
  ForeignFileTarget file;
  if (!file.Begin(spec)) return false;
  {
    DsHandle handle = nullptr;
    Dataset_w dataset(&handle, spec, false);
    vstring written;
    dataset.Open(spec.update ? kOpenOrCreate : kCreateOrTruncate, spec.update);
    dataset.PrepareTableName(vstring(table.Name()));
    dataset.WriteTable(table, firstCol, firstRow, columns, rows, written);
    dataset.Finish();
  }
  return file.Finish(spec);
}
