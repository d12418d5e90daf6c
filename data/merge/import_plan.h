#pragma once
// The plan of a workfile import: which destination observations receive data, which source
// observations are read, the series that identify an observation on each side, the frequency in
// which dates of both sides are compared, and the match table that pairs groups of source
// observations with runs of destination observations sharing a key.
#include <memory>
#include <string>
#include <vector>

#include "data/merge/import_ids.h"
#include "data/workfile/match_merge/match_merge.h"
#include "data/merge/workfile_import.h"
#include "data/workfile/sample/sample.h"

class series;
class series_list;
class WFImportPreview;
class workfile;
struct ImportWizardOptions;

// Group flag bytes of a side: low bits 1 end a group, 2 end the last group; marks on a group's
// last row.
inline constexpr uint8_t kGroupEnd = 1;
inline constexpr uint8_t kGroupLastEnd = 2;
inline constexpr uint8_t kGroupRejected = 0x80;    // missing id or rejected date
inline constexpr uint8_t kGroupLateStart = 0x40;   // the periods do not start at the target's start
inline constexpr uint8_t kGroupEarlyEnd = 0x20;    // they do not reach its end

// Where the dates of one side come from.
enum class ImportDateSource { None, IdSeries, PageDates, FrequencyStart };

// The keys of one side: for each id position a column of numbers or texts over the page's rows.
struct ImportKeyColumn {
  bool alpha = false;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::vector<uint8_t> rejected;  // dates that cannot be placed in the common frequency
};

struct ImportSide {
  workfile* page = nullptr;
  std::vector<series*> ids;       // the id series; a date id (when any) is the last
  ImportFrequency freq;
  ImportDateSource dates = ImportDateSource::None;
  int count = 0;                  // observations of the whole page
  std::vector<int> index;         // positions in key order -> rows
  std::vector<uint8_t> groups;    // one byte per position
  std::vector<ImportKeyColumn> keys;
  int dropped = 0;                // groups rejected for their dates

  bool HasKeys() const { return !keys.empty(); }
  // The date number of a row (NA when the side has no dates).
  double RowDate(int row) const;
};

struct ImportPlan {
  int kind = kImportNotPlanned;
  bool contraction = true;  // false when the import expands a lower frequency
  ImportSide destination;
  ImportSide source;
  std::vector<series*> dateArguments;
  std::vector<uint8_t> matchTable;  // empty: positions paired one to one
  bool commonValid = false;
  ImportFrequency common;
  series_list* objects = nullptr;
  std::vector<vstring> discard;     // objects the transfer leaves alone
  // A date series made for the plan in the source page ("__DATEID"); deleted on reset.
  series* madeDateId = nullptr;
  // What the preview shows: the sample naming its rows and the destination of each source row.
  std::unique_ptr<sample> previewSample;
  std::vector<int> previewRows;

  ~ImportPlan();
  void Reset();
  // The kernels' view of the plan.
  MergePlan AsMergePlan(int appendPosition, int mode) const;
  // The kernels' view of the plan cut into one plan per cross-section (equal ids before the
  // date), so that expansions never reach into a neighbouring cross-section; the whole plan when
  // there are no such ids.
  std::vector<MergePlan> SectionPlans(int appendPosition, int mode) const;
  // Whether a series is one of the source ids or date arguments.
  bool IsSourceId(const series* s) const;
};

// Plans an import. False with the thread error set and the plan reset.
bool plan_import(ImportPlan& plan, workfile* destination, const vstring& sampleText, workfile* source,
                 const vstring& sourceSampleText, int kind, const vstring& destinationIds, const vstring& sourceIds,
                 const ImportFrequency& freq, series_list* objects);

// Sorts one side into groups of equal keys under the plan's common frequency (when valid),
// marking rejected dates and incomplete periods.
void group_import_side(ImportSide& side, const ImportPlan& plan);
// Sorts and groups both sides and merges them into the match table.
void match_observations(ImportPlan& plan);

// Completes @destid, @id and the frequency for the kind from the page structures; false when the
// ids cannot be settled (no error is set).
bool check_import_ids(vstring& destinationIds, vstring& sourceIds, ImportFrequency& freq, int kind,
                      workfile* destination, workfile* source, const std::vector<series*>& objects);
bool default_import_ids(vstring& destinationIds, vstring& sourceIds, ImportFrequency& freq, workfile* destination,
                        workfile* source, const std::vector<series*>& objects);

// One entry per source observation: the destination observation it lands on, negative numbers
// counting down from -1 for unmatched entries, and with markRepeats the missing int for a
// destination observation repeated from the entry before.
void fill_preview_rows(const ImportPlan& plan, std::vector<int>& rows, int flags, bool markRepeats);

// Fills the preview from the plan: for reads into a page the rows map onto the destination page's
// sample; for a new page the rows are named by the source page when it has ids or a start date.
void set_preview_sample(ImportPlan& plan, WFImportPreview& preview, series_list* objects, int flags,
                        const vstring& renameText);

// Plans again from the wizard's options (completing the ids first when asked) and refreshes the
// preview; whether planning succeeded.
bool refresh_import_preview(ImportPlan& plan, WFImportPreview& preview, ImportWizardOptions& options, bool checkIds);

// The members of a list that are series.
std::vector<series*> list_series(const series_list* list);
