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

namespace {

namespace fs = std::filesystem;

constexpr int kOpenOrCreate = 2;
constexpr int kCreateOrTruncate = 3;

bool has_option_key(const std::vector<std::string>& words, const char* key) {
  const size_t n = std::strlen(key);
  for (const std::string& w : words) {
    if (w.size() < n + 1 || w[n] != '=') continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = std::toupper(static_cast<unsigned char>(w[i])) == key[i];
    if (same) return true;
  }
  return false;
}

// "csv" is the word users give for comma-separated text; the format table knows it as text.
vstring type_word(const vstring& keyword) {
  return keyword.caselessEqual("csv") ? vstring("text") : keyword;
}

void translate_csv_type(std::vector<std::string>& words) {
  for (std::string& w : words) {
    const size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    std::string key = w.substr(0, eq), value = w.substr(eq + 1);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((key == "TYPE" || key == "T") && vstring(value).caselessEqual("csv")) w = key + "=text";
  }
}

}  // namespace

bool names_foreign_dataset(const vstring& target, const vstring& typeKeyword) {
  if (!typeKeyword.isNull()) {
    const int type = file_type_from_keyword(type_word(typeKeyword));
    return type >= kDsFormatFirst && type < kDsFormatLast;
  }
  if (fs::path(target.str()).extension().empty()) return false;
  bool recognised = false;
  const int type = file_type_from_name(target, vstring(), &recognised);
  return recognised && type >= kDsFormatFirst && type < kDsFormatLast;
}

void export_foreign_dataset(const vstring& datasetText, const std::vector<std::string>& givenWords, bool* flag20,
                            vstring* resultText) {
  if (flag20) *flag20 = false;
  if (ErrorCode()) return;
  std::vector<std::string> words = givenWords;
  translate_csv_type(words);
  vstring text(datasetText);
  text.trim();
  if (text.isNull() && !has_option_key(words, "TYPE") && !has_option_key(words, "T")) words.push_back("TYPE=ODBC");
  if (require_workfile(true, true)) return;
  workfile& page = *current_workfile();
  DsetEntryLock lock(0);
  DatasetSpec spec;
  if (!spec.Parse(text, words, false, DatasetUse::kWrite)) return;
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
  ForeignFileTarget file;
  if (!file.Begin(spec)) return;
  vstring written;
  {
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
