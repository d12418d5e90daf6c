/*
 * Decides where a save goes and carries out the saves that go through the dataset library.
 * save_target_of goes by the type option and, without one, by the extension of the name.
 * export_foreign_dataset parses the target into a DatasetSpec and evaluates the sample, then lets
 * ForeignFileTarget point the specification at a staged file. Dataset_w writes that file, and
 * ForeignFileTarget either renames it over the target or drops it. Failures travel as the pending
 * error, so the order of the checks matters.
 */
#include "data/datasets/export_foreign.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "data/datasets/dataset_writing.h"
#include "data/readwrite/ff_sample.h"
#include "data/workfile/file_types.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {

namespace fs = std::filesystem;

constexpr int kOpenOrCreate = 2;
constexpr int kCreateOrTruncate = 3;

// A dataset-library format: the keyword names one, or without one the name's extension does.
bool names_foreign_dataset(const vstring& target, const std::string& keyword) {
  if (!keyword.empty()) {
    // "csv" is the word users give for comma-separated text; the format table knows it as text.
    const int type = equal_ignoring_case(keyword, "csv") ? kDsFormatText : file_type_from_keyword(vstring(keyword));
    // The range is half open: kDsFormatLast itself does not count as a dataset to write.
    return type >= kDsFormatFirst && type < kDsFormatLast;
  }
  if (fs::path(target.str()).extension().empty()) return false;
  bool recognised = false;
  const int type = file_type_from_name(target, vstring(), &recognised);
  return recognised && type >= kDsFormatFirst && type < kDsFormatLast;
}

}  // namespace

bool save_target_of(const vstring& target, const CommandOptions& options, SaveTarget& out) {
  if (ErrorCode()) return false;
  const std::string keyword = options.Value("type");
  // The dataset test comes first, which settles "csv" before the keyword lookup further down could
  // refuse it.
  if (names_foreign_dataset(target, keyword)) {
    out = SaveTarget::kForeignDataset;
    return true;
  }
  // Without a type any other name falls to the plain workfile: "a.json" gives the keyed form,
  // while "a" and an unrecognised extension give kWorkfile.
  if (keyword.empty()) {
    const std::string ext = fs::path(target.str()).extension().string();
    out = equal_ignoring_case(ext, ".wf2") || equal_ignoring_case(ext, ".json") ? SaveTarget::kKeyedWorkfile
                                                                                : SaveTarget::kWorkfile;
    return true;
  }
  const int type = file_type_from_keyword(vstring(keyword));
  if (type == kDsTypeWorkfile) out = SaveTarget::kWorkfile;
  else if (type == kDsTypeKeyedWorkfile || type == kDsTypeJson) out = SaveTarget::kKeyedWorkfile;
  else return options.RefuseValue("type");
  return true;
}

void export_foreign_dataset(const vstring& datasetText, const CommandOptions& options, bool* flag20,
                            vstring* resultText) {
  // Cleared ahead of the early returns, so a caller never reads a stale value after a failure.
  if (flag20) *flag20 = false;
  if (ErrorCode()) return;
  vstring text(datasetText);
  text.trim();
  // A target without a name is an ODBC data source unless a type says otherwise.
  const int sourceless = text.isNull() && options.Value("type").empty() ? kDsFormatOdbc : kDsTypeUnknown;
  if (require_workfile(true, true)) return;
  workfile& page = *current_workfile();
  DsetEntryLock lock(0);
  DatasetSpec spec;
  if (!spec.Parse(text, options, false, DatasetUse::kWrite, sourceless)) return;
  spec.CheckName();
  if (ErrorCode()) return;
  if (spec.type < kDsFormatFirst || spec.type >= kDsFormatLast) {
    SetErrorText(kErrUnableToOpen, spec.source, vstring("- not a format the dataset library writes"));
    return;
  }
  if (flag20) *flag20 = spec.FormatFlag20();
  // The sample goes first: an empty one writes nothing and so creates nothing.
  const FFsample sample(page, spec.sample.isNull() ? std::string("@all") : spec.sample.str());
  if (ErrorCode()) return;
  if (sample.Count() == 0) {
    SetErrorText(kErrWriting, vstring(), vstring("No observations in write sample."));
    return;
  }
  // Begin changes spec.source to the staged path, so it has to run before Dataset_w opens the
  // dataset.
  ForeignFileTarget file;
  if (!file.Begin(spec)) return;
  vstring written;
  {
    // The results of these calls are not tested here; file.Finish reads the pending error instead.
    // The inner block destroys the dataset before file.Finish renames the file.
    DsHandle handle = nullptr;
    Dataset_w dataset(&handle, spec, false);
    dataset.Open(spec.update ? kOpenOrCreate : kCreateOrTruncate, spec.update);
    dataset.PrepareTableName(page);
    dataset.Select(page);
    dataset.Write(page, sample, written);
    dataset.Finish();
  }
  if (!file.Finish(spec)) return;
  if (resultText) *resultText = written;
  show_status_message(written);
}
