/*
 * Writes a workbook page by page into a binary file and reads it back, handing the keyed
 * extensions to the JSON code. For each page the objects are written first, then a page record
 * listing their indices, then the table; read_page starts from the header's page record index and
 * follows those links back. The field order in write_page and read_page must therefore match.
 * Series storage and JSON settings are shared state, swapped for the length of one save and
 * restored afterwards. Objects that fail to load are skipped and marked as a partial load, while
 * other errors discard the whole workbook.
 */
#include "data/workfile/workfile_io.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/object_hooks.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/data_records.h"
#include "data/workfile/file_types.h"
#include "data/workfile/json_records.h"
#include "data/workfile/json_spec.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {

// Each page record ends with this column list and a zero; read_page stops at the structure entry
// before them.
constexpr const char* kDefaultViewColumns = "name type last_update description";

// While this is empty, now_seconds uses the system clock.
std::function<int64_t()> g_clock;
bool g_backups = false;

int64_t now_seconds() {
  if (g_clock) return g_clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The owner the file layer stamps the header with: a workfile.
class WorkbookOwner final : public object {
public:
  int TypeCode() const override { return kTypeWorkfile; }
};

// Whatever std::filesystem sees as an extension is kept: "data" becomes "data.wf1", but
// "sales.2024" stays as it is and save_workbook refuses it.
vstring with_default_extension(const vstring& path) {
  std::filesystem::path p(path.str());
  if (p.has_extension()) return path;
  return vstring(path.str() + ".wf1");
}

// equivalent recognises one file under two spellings or links, but only for files that exist. The
// comparison of normalised paths covers the rest, and the error_code forms keep a bad path from
// throwing.
bool same_file(const vstring& a, const vstring& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a.str(), b.str(), ec)) return true;
  return std::filesystem::weakly_canonical(a.str(), ec) == std::filesystem::weakly_canonical(b.str(), ec);
}

// The ".wf1" words: a precision (which turns compression off), then compression.
SeriesStorage storage_from_options(const CommandOptions& options) {
  // The order of the tests sets the precedence. "1" and "2" replace the whole setting, so "c" must
  // come last: "1" with "c" gives compressed single precision, and "1" with "2" gives double.
  SeriesStorage s;
  if (options.Has("1")) s = SeriesStorage{10, false};
  if (options.Has("2")) s = SeriesStorage{11, false};
  if (options.Has("c")) s.compact = true;
  return s;
}

// The keyed form's words over the saved settings: compact or indented text, gzip or plain.
JsonSaveSettings json_settings_from_options(const CommandOptions& options, JsonSaveSettings s) {
  // Within each pair the later test wins, and a word that is absent leaves the saved setting
  // alone.
  if (options.Has("nojf")) s.compact = true;
  if (options.Has("jf")) s.compact = false;
  if (options.Has("gzip")) s.gzip = true;
  if (options.Has("nogzip")) s.gzip = false;
  return s;
}

// Objects of this name stay out of the file, so a page can have more objects than its record has
// indices.
bool savable(const nobject& obj) { return obj.GetName() != kConstSeriesName; }

// Alpha series, value maps, scalars and the vector-like and series kinds first: the objects of
// the second pass (samples, groups, equations) refer to them.
bool first_pass(int type) { return type == 15 || type == 16 || type == 35 || type > 41; }

// Expects the file's header to be set up for this page already. The caller must write the table
// afterwards, because the page record's own entry is added to it here. On false the error is
// pending and the caller drops the file.
bool write_page(workfile& page, workIOFile& file, const vstring& fileName) {
  WorkfileHeader& h = file.Header();
  h.freqV4 = freqv4_from_grid(page.Frequency());
  h.freqSpec = freqspec_from_grid(page.Frequency());
  h.range = page.ObsCount();
  std::vector<nobject*> objects;
  for (const auto& o : page.Objects())
    if (o && savable(*o)) objects.push_back(o.get());
  std::vector<int32_t> indices;
  for (int pass = 0; pass < 2; ++pass)
    for (nobject* o : objects) {
      // Pass 0 takes the first_pass kinds and pass 1 the rest, so each object is written once.
      // read_page loads in index order, so a sample finds the series it names already there.
      if (first_pass(o->TypeCode()) != (pass == 0)) continue;
      const int32_t index = write_page_object(*o, file);
      if ((ErrorCode() != 0)) return false;
      // Index 0 without an error means that the object has no table entry to list.
      if (index) indices.push_back(index);
      // A break is honoured between objects. It sets its own error only if none is pending, so the
      // first cause is kept.
      if (CheckBreak() || (ErrorCode() != 0)) {
        if (!(ErrorCode() != 0)) SetError(kErrUserBreak);
        return false;
      }
    }
  // Four bytes for each index plus 190 for the rest of the record: three objects ask for 202.
  diskBuffer record(file, kRecPage, 4 * static_cast<int64_t>(indices.size()) + 190);
  record.PutInt(static_cast<int32_t>(indices.size()), "object count");
  for (int32_t i : indices) record.PutInt(i);
  ObjEntry sampleEntry;
  write_sample_record(*page.CurrentSample(), file, sampleEntry);
  record.PutEntry(sampleEntry, false);
  ObjEntry h2;
  record.PutString(h2, &fileName, false, "file name");
  record.PutString(h2, nullptr, false, nullptr);
  const vstring pageName = page.Name();
  record.PutString(h2, &pageName, false, "page name");
  // PutObject takes an object, so the sample and the structure are wrapped in writers that call
  // the matching record functions. The writers hold page by reference and must not outlive this
  // call.
  std::unique_ptr<object> smpl(make_record_writer(
      [&page](workIOFile& f, ObjEntry& e) { write_sample_record(*page.CurrentSample(), f, e); }));
  record.PutObject(h2, smpl.get(), false, "smpl");
  std::unique_ptr<object> structure(
      make_record_writer([&page](workIOFile& f, ObjEntry& e) { write_structure_record(page, f, e); }));
  record.PutObject(h2, structure.get(), false, "structure");
  const vstring columns = kDefaultViewColumns;
  record.PutString(h2, &columns, false, nullptr);
  record.PutInt(0);
  if ((ErrorCode() != 0)) return false;
  NobEntry pageEntry;
  file.WriteEntry(&pageEntry, kRecPage, &record, record.RecordSize(), nullptr, 0, 0, false);
  // The time has to be set before AddTableEntry, which is handed the finished entry.
  pageEntry.updateTime = static_cast<uint32_t>(now_seconds());
  const int32_t index = (ErrorCode() != 0) ? 0 : file.AddTableEntry(pageEntry);
  if ((ErrorCode() != 0)) return false;
  // This index is how read_page finds the page again; it treats 0 as a damaged file.
  h.pageRecordIndex = index;
  h.lastUpdate = static_cast<uint32_t>(now_seconds());
  return true;
}

// A question arises only when the book lost objects on loading and is about to replace the file
// that still holds them. Saving it elsewhere leaves that file intact, so it passes.
bool confirm_partial_overwrite(workbook& book, const vstring& path) {
  if (!book.IsPartialLoad() || book.Path().isNull() || !same_file(book.Path(), path)) return true;
  ObjectEnvironment& env = object_environment();
  if (!env.MayAsk()) {
    SetErrorText(kErrPartialLoad, "", path);
    return false;
  }
  const vstring question(
      "This workfile was only partly loaded: saving it over " + path.str() +
      " removes the objects that could not be loaded from that file.\n\nSave anyway?");
  if (env.AskYesNo(question) != 6) {
    SetError(kErrSilent);
    return false;
  }
  return true;
}

// ---- reading ----

void bad_file(workIOFile& file) { SetErrorText(kErrBadWorkfile, "", file.Spec().Path()); }

// Reads the page that the file's current header describes; false with the error set (456 is
// cleared and reported through partial).
std::unique_ptr<workfile> read_page(workIOFile& file, workbook& book, bool& partial) {
  const WorkfileHeader& h = file.Header();
  // The row count comes from the file, so it is bounded before a page is built on it.
  if (h.range < 0 || h.range > kMaxPageObservations) {
    SetError(kErrWorkfileTooLarge);
    return nullptr;
  }
  if (h.pageRecordIndex == 0) {
    bad_file(file);
    return nullptr;
  }
  const NobEntry pageEntry = file.GetEntry(h.pageRecordIndex);
  if ((ErrorCode() != 0)) return nullptr;
  // The index could point at some other kind of record; decoding that as a page record would yield
  // nonsense.
  if (pageEntry.type != kRecPage) {
    bad_file(file);
    return nullptr;
  }
  diskBuffer record;
  if (!record.Attach(pageEntry, file)) return nullptr;
  const int32_t count = record.GetInt("object count");
  if ((ErrorCode() != 0)) return nullptr;
  // The count is checked before memory is reserved for it. A record of 202 bytes has 198 after the
  // count, room for 49 indices; 50 would need 200 and is refused. The 64-bit product keeps a huge
  // count from wrapping past the test.
  if (count < 0 || int64_t{count} * 4 > record.RecordSize() - 4) {
    bad_file(file);
    return nullptr;
  }
  std::vector<int32_t> indices(static_cast<size_t>(count));
  for (int32_t& i : indices) i = record.GetInt();
  record.NextEntry();  // the page sample's own record; the "smpl" field below holds the same
  const vstring fileName = record.GetText("file name");
  record.NextEntry();  // the workbook's label text
  const vstring pageName = record.GetText("page name");
  const ObjEntry smplHeader = record.NextEntry();
  const ObjEntry structureHeader = record.NextEntry();
  // Errors stay pending, so this one test covers all the reads since the count was checked.
  if ((ErrorCode() != 0)) return nullptr;
  if (structureHeader.type != kRecPageStructure || smplHeader.type != kRecSample) {
    bad_file(file);
    return nullptr;
  }
  auto page = std::make_unique<workfile>(&book);
  diskBuffer structure;
  std::vector<vstring> idNames;
  bool dated = false;
  if (!structure.Attach(structureHeader, file) || !read_structure_record(structure, *page, idNames, dated))
    return nullptr;
  // The header and the structure record both carry the row count; if they disagree, the file is
  // damaged.
  if (page->ObsCount() != h.range) {
    bad_file(file);
    return nullptr;
  }
  page->SetName(pageName.isNull() || pageName.str().empty() ? vstring("Untitled") : pageName);
  CurrentWorkfileScope scope(page.get());
  file.SetLoadTarget(page.get());
  // What the page does with an object after reading it (naming, series attributes, a built-in
  // taking the stored values, samples re-bound to the identifier structure) is no change of the
  // object: each keeps the update time it was read with.
  std::vector<std::pair<nobject*, UpdateStamp>> storedTimes;
  for (int32_t index : indices) {
    const NobEntry entry = file.GetEntry(index);
    if ((ErrorCode() != 0)) return nullptr;
    std::unique_ptr<object> obj(file.ReadObject(index, false));
    auto* nob = dynamic_cast<nobject*>(obj.get());
    // The stamp is copied before naming and attributes are applied, since those steps may change
    // it.
    const UpdateStamp stored = nob ? nob->Stamp() : UpdateStamp{};
    if (nob && !(ErrorCode() != 0)) {
      // An object that carries no name of its own takes the one in its table entry.
      if (nob->GetName().isNull() || nob->GetName().str().empty()) nob->SetName(vstring(entry.LongName()), false);
      if (auto* s = dynamic_cast<series*>(nob)) read_series_attributes(*s, file, index);
    }
    // This error concerns one object, so it is skipped and the page goes on. It must be cleared,
    // or the test after the next GetEntry would end the load.
    if (ErrorCode() == kErrPartialLoad) {
      ClearError();
      partial = true;
      continue;
    }
    if ((ErrorCode() != 0)) return nullptr;
    if (!nob) continue;
    // Ownership passes to a pointer of the derived type. From here on, leaving the iteration
    // without AddObject frees the loaded object.
    obj.release();
    std::unique_ptr<nobject> owned(nob);
    page->RemoveFromList(*nob, ObjectHolder::List::Main);  // naming may have listed it already
    // Has to follow the removal above: otherwise the lookup could return nob itself, which would
    // then be merged with itself or taken for a duplicate.
    nobject* existing = page->FindObject(nob->GetName(), 0, false);
    auto* existingSeries = dynamic_cast<series*>(existing);
    auto* loadedSeries = dynamic_cast<series*>(nob);
    // A numeric series already on the page stays in place and takes over the values, format and
    // file time, so pointers to it remain valid. The loaded copy is freed on continue. Alpha
    // series are not merged and end in the duplicate error below.
    if (existingSeries && loadedSeries && !loadedSeries->IsAlpha() && !existingSeries->IsAlpha()) {
      existingSeries->CopyValuesFrom(*loadedSeries);
      existingSeries->SetFormatCode(loadedSeries->FormatCode());
      existingSeries->SetFileTime(nob->FileTime());
      storedTimes.emplace_back(existingSeries, stored);
      continue;
    }
    // A built-in matrix of the page (the coefficient vector) takes the stored values.
    auto* existingMatrix = dynamic_cast<BaseMatrix*>(existing);
    auto* loadedMatrix = dynamic_cast<BaseMatrix*>(nob);
    // Resize stands last so that it runs only once the object is known to be a built-in of the
    // same type. If it fails, the object falls through to the duplicate error.
    if (existingMatrix && loadedMatrix && page->BuiltinIndex(*existing) >= 0 &&
        existing->TypeCode() == nob->TypeCode() &&
        existingMatrix->Resize(loadedMatrix->Cols(), loadedMatrix->Rows(), 0, false)) {
      std::copy(loadedMatrix->begin(), loadedMatrix->end(), existingMatrix->begin());
      existing->SetFileTime(nob->FileTime());
      storedTimes.emplace_back(existing, stored);
      continue;
    }
    if (existing) {
      bad_file(file);  // two objects of one name
      return nullptr;
    }
    page->AddObject(std::move(owned));
    storedTimes.emplace_back(nob, stored);
  }
  // Identifier series are ordinary objects of the page, so the structure can be rebuilt only after
  // the loop has loaded them. A name that is not a series on the page means a damaged file.
  if (!idNames.empty()) {
    std::vector<IdSeriesRef> refs;
    for (const vstring& name : idNames) {
      auto* ids = dynamic_cast<series*>(page->FindObject(name, 0, false));
      if (!ids) {
        bad_file(file);
        return nullptr;
      }
      refs.push_back(IdSeriesRef{ids, name});
    }
    const FreqSpec freq = page->Frequency();
    if (!page->StructureByIds(refs, dated, dated ? &freq : nullptr)) return nullptr;
  }
  // The sample comes after the objects and the structure because its text is evaluated against the
  // page.
  std::unique_ptr<object> smpl(file.TransferObject(smplHeader, nullptr, false));
  if ((ErrorCode() != 0)) return nullptr;
  if (auto* s = dynamic_cast<sample*>(smpl.get()); s && !s->Spec().isNull() && !s->Spec().str().empty())
    if (!page->CurrentSample()->Set(s->Spec(), 0, false)) {
      // A sample that cannot be set does not cost the user the page: the error is dropped and the
      // load counts as partial.
      ClearError();
      partial = true;
    }
  file.SetLoadTarget(nullptr);
  // Restored only now, after structuring and the sample have had their chance to touch the
  // objects. The raw pointers are still good because the page owns the objects.
  for (const auto& [obj, stamp] : storedTimes) obj->SetUpdateStamp(stamp);
  page->ClearModified();
  return page;
}

}  // namespace

// Passing an empty function brings the system clock back.
void set_workfile_clock(std::function<int64_t()> clock) { g_clock = std::move(clock); }

void set_workfile_backups(bool on) { g_backups = on; }

// All questions and refusals come before the backup and the first write. The book's path, modified
// mark and partial-load mark change only after success, so a failed save leaves them as they were.
bool save_workbook(workbook& book, const vstring& givenPath, const CommandOptions& options, bool confirm) {
  if ((ErrorCode() != 0)) return false;
  register_data_record_readers();
  const vstring path = with_default_extension(givenPath);
  const std::string extension = std::filesystem::path(path.str()).extension().string();
  const bool keyed = equal_ignoring_case(extension, ".wf2") || equal_ignoring_case(extension, ".json");
  if (!keyed && !equal_ignoring_case(extension, ".wf1")) {
    SetErrorText(kErrUnableToOpen, "", path);
    return false;
  }
  if (book.PageCount() == 0) {
    SetError(kErrNoDataPages);
    return false;
  }
  // "mode=create" is looked at only with confirm set and no way to ask; where the user can be
  // asked, the answer decides.
  if (confirm && file_exists(path)) {
    if (!object_environment().MayAsk()) {
      if (equal_ignoring_case(options.Value("mode"), "create")) {
        SetErrorText(kErrAlreadyExists, "", path);
        return false;
      }
    } else if (!confirm_overwrite(path)) {
      SetError(kErrSilent);
      return false;
    }
  }
  if (!confirm_partial_overwrite(book, path)) return false;
  // The new file replaces the old one only once it is complete: the backup is a copy the user
  // keeps, not what a failed save needs.
  if (g_backups && file_exists(path) && !make_backup_copy(path)) {
    SetErrorText(kErrWriting, "", backup_name(path));
    return false;
  }
  if (keyed) {
    // A ".json" save is always the plain indented text; ".wf2" follows the save settings and
    // the option words.
    const JsonSaveSettings settings = json_save_settings();
    set_json_save_settings(equal_ignoring_case(extension, ".wf2") ? json_settings_from_options(options, settings)
                                                          : JsonSaveSettings{});
    register_json_file_specification();
    const bool saved = save_keyed_workbook(book, path, now_seconds());
    set_json_save_settings(settings);
    if (!saved) return false;
    book.SetPath(path);
    book.SetModified(false);
    // The file now holds just what is in memory, so later saves over it need no warning about lost
    // objects.
    book.SetPartialLoad(false);
    return true;
  }
  const SeriesStorage saved = series_storage();
  // Series writers take their format from this shared setting. The loop below leaves by break and
  // not by return, so that the restoring call after it is reached.
  set_series_storage(storage_from_options(options));
  const vstring fileName(std::filesystem::path(path.str()).filename().string());
  WorkbookOwner owner;
  {
    std::unique_ptr<workIOFile> file;
    // The first page creates the file and each later one resets the header for its own section.
    // With three pages, last is true only for the third, which is where open_workbook stops.
    for (int i = 0; i < book.PageCount() && !(ErrorCode() != 0); ++i) {
      workfile& page = *book.PageAt(i);
      const bool last = i + 1 == book.PageCount();
      const int32_t count = static_cast<int32_t>(page.Objects().size());
      const std::string name = page.Name().str();
      if (i == 0)
        file = std::make_unique<workIOFile>(path, workIOFile::kCreate, count + 5, nullptr, 0, &owner, false,
                                            name.c_str(), last, count);
      else
        file->ResetHeader(count + 5, name.c_str(), last, count);
      if ((ErrorCode() != 0)) break;
      // Every page header carries the same active position, so open_workbook can use the one it
      // read last.
      file->Header().activePage = static_cast<uint8_t>(book.CurrentPagePosition());
      if (!write_page(page, *file, fileName)) break;
      // Comes after write_page because the table must include the entry of the page record.
      file->WriteTable();
    }
    // With an error pending the replacing write is dropped and the old file stays.
    if (file) file->Finish();
  }
  set_series_storage(saved);
  if ((ErrorCode() != 0)) return false;
  book.SetPath(path);
  book.SetModified(false);
  book.SetPartialLoad(false);
  return true;
}

std::unique_ptr<workbook> open_workbook(const vstring& givenPath) {
  if ((ErrorCode() != 0)) return nullptr;
  register_data_record_readers();
  const vstring path = with_default_extension(givenPath);
  if (equal_ignoring_case(std::filesystem::path(path.str()).extension().string(), ".wf2")) {
    register_json_file_specification();
    return open_keyed_workbook(path);
  }
  // Loading pages can change the current workfile. It is restored right after the loop, before any
  // error return, so both success and failure leave it as it was.
  workfile* previous = current_workfile();
  workIOFile file(path, workIOFile::kRead, 0, nullptr, 0, nullptr, false, nullptr, true, 0);
  if ((ErrorCode() != 0)) return nullptr;
  auto book = std::make_unique<workbook>();
  book->SetPath(path);
  bool partial = false;
  int active = 0;
  const auto start = std::chrono::steady_clock::now();
  // The file is positioned on the first page's header once opened, so a page is read before
  // LoadHeader is called. The loop ends on a failed page, on the last page or when no further
  // header loads.
  for (;;) {
    active = file.Header().activePage;
    std::unique_ptr<workfile> page = read_page(file, *book, partial);
    if (!page) break;
    book->AddPage(std::move(page));
    if (file.IsLastPage() || !file.LoadHeader()) break;
  }
  set_current_workfile(previous);
  if (!(ErrorCode() != 0) && book->PageCount() == 0) SetError(kErrPageNotFound);
  // Pages already read are destroyed with the book, so an error here never yields half a workbook.
  if ((ErrorCode() != 0)) return nullptr;
  book->SetLoadMilliseconds(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  // A stored position past the last page is ignored, and the book keeps the page it has.
  if (active < book->PageCount()) book->SetCurrentPage(book->PageAt(active));
  book->SetModified(false);
  // The error is set although a book is returned, so a caller must look at both. It comes last
  // because the test above would otherwise have thrown the book away.
  if (partial) {
    book->SetPartialLoad(true);
    SetErrorText(kErrPartialLoad, "", path);
  }
  return book;
}
