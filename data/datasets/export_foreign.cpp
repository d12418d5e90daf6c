#include "data/datasets/export_foreign.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/base/error_state.h"
#include "core/base/status_line.h"
#include "data/datasets/dataset_writing.h"
#include "data/readwrite/ff_sample.h"
#include "data/workfile/file_types.h"
#include "data/workfile/page.h"
#include "libs/common/files/atomic_replace.h"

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

// The temporary sibling a file is written under: hidden, with the target's extension.
std::string temporary_sibling(const std::string& target) {
  const fs::path p(target);
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = p.parent_path() / ("." + p.stem().string() + ".tabrix-" +
                                                  std::to_string(gen() % 1000000000ULL) + p.extension().string());
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
  return std::string();
}

bool flush_to_disk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Replaces target by the finished temporary file, keeping the permissions of the file replaced.
bool commit_temporary(const std::string& temp, const std::string& target) {
  std::error_code ec;
  if (!fs::exists(temp, ec)) return false;  // a write that left no file has failed
  if (fs::exists(target, ec)) fs::permissions(temp, fs::status(target, ec).permissions(), ec);
  if (!flush_to_disk(temp)) return false;
  fs::rename(temp, target, ec);
  if (ec) return false;
  tabrix::common::sync_folder_of(target);
  return true;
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
    SetErrorText(kErrDatasetOpenFile, spec.source, vstring("- not a format the dataset library writes"));
    return;
  }
  if (flag20) *flag20 = spec.FormatFlag20();
  // The sample goes first: an empty one writes nothing and so creates nothing.
  const FFsample sample(page, spec.sample.isNull() ? std::string("@all") : spec.sample.str());
  if (ErrorCode()) return;
  if (sample.Count() == 0) {
    SetErrorText(kErrExportWrite, vstring(), vstring("No observations in write sample."));
    return;
  }
  const bool isFile = spec.IsFile();
  const std::string target = spec.source.str();
  std::string temp;
  std::error_code ec;
  if (isFile) {
    const bool exists = fs::exists(target, ec);
    if (exists && !spec.overwrite && !spec.update) {
      // Create mode: a program is refused, a typed command asks first.
      if (InProgram() || !confirm_overwrite(vstring(target))) {
        if (InProgram()) SetErrorText(kErrDatasetLibrary, vstring("File '" + target + "' already exists"), vstring());
        else SetError(kErrSilent);
        return;
      }
    }
    temp = temporary_sibling(target);
    if (temp.empty()) {
      SetErrorText(kErrExportWrite, vstring(target), vstring());
      return;
    }
    // An update starts from the file as it is; the copy takes the changes.
    if (spec.update && exists) {
      fs::copy_file(target, temp, ec);
      if (ec) {
        SetErrorText(kErrExportWrite, vstring(target), vstring("- " + ec.message()));
        return;
      }
    }
    spec.source = vstring(temp);
  }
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
  if (!isFile) {
    if (!ErrorCode() && resultText) *resultText = written;
    if (!ErrorCode()) show_status_message(written);
    return;
  }
  spec.source = vstring(target);
  if (ErrorCode()) {
    fs::remove(temp, ec);  // only what this write made
    // The library's messages name the file as the user gave it.
    ErrorState& state = CurrentErrorState();
    state.name.replace(temp.c_str(), target.c_str());
    state.detail.replace(temp.c_str(), target.c_str());
    return;
  }
  if (!commit_temporary(temp, target)) {
    fs::remove(temp, ec);
    SetErrorText(kErrExportWrite, vstring(target), vstring());
    return;
  }
  if (resultText) *resultText = written;
  show_status_message(written);
}
