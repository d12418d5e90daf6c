#pragma once
// The external sources of series: a database link ("location::NAME") or a dataset link (an
// IMPORT command kept as "***IMPORT ..." that re-imports the series on refresh). The definition
// text lives in the series' dependency record together with the time of the last refresh; the
// series' kind (5 database link, 6 dataset link) says which it is. A series whose link or formula
// was switched off keeps the text in the same record (its saved kind says what it was).
//
// A definition text comes from a workfile, so it is never trusted: a refresh re-runs only an
// IMPORT command rebuilt here from the parsed parts, with the file name quoted, and refuses texts
// that could carry a second command; and it asks the user before reading the file it names.
#include <cstdint>
#include <string>

#include "core/objects/object_hooks.h"
#include "platform/tabrixcommon/vstring.h"

class nobject;
class series;

// The parts of a definition text.
class SourceSpec {
public:
  explicit SourceSpec(const vstring& text);
  void Clear();
  void Parse();

  bool IsDataset() const { return dataset_; }
  bool IsDatabase() const { return database_; }
  const vstring& Text() const { return text_; }
  const vstring& Location() const { return location_; }
  const vstring& Name() const { return name_; }
  const vstring& ImportOptions() const { return options_; }
  const vstring& ImportArguments() const { return arguments_; }
  const vstring& ImportType() const { return type_; }

  // The IMPORT command of a dataset link ("IMPORT" for a run, else "***IMPORT"; a run adds
  // "mode=uo" unless the options name a mode); with keep, "@keep" and the name ("->" newName
  // when given). Database links: the location, with keep "::" and the name. Else empty.
  vstring CommandText(bool forRun, bool withKeep, const vstring& newName) const;
  // location::name
  vstring ShortText() const;
  // Whether the parts are safe to run as a command: no line breaks, balanced quotes and
  // parentheses, and no quote inside the file name.
  bool IsRunnable() const;

private:
  bool dataset_ = false;
  bool database_ = false;
  vstring text_;
  vstring location_;
  vstring name_;
  vstring options_;
  vstring arguments_;
  vstring type_;
};

// Whether a text is a dataset link: at least 10 characters beginning "***IMPORT" (any case).
bool is_dataset_link_text(const vstring& text);

// The record of an external or switched-off source.
class SeriesSourceRecord final : public DependencySpec {
public:
  explicit SeriesSourceRecord(std::string text, int64_t refreshed = 0)
      : text_(std::move(text)), refreshed_(refreshed) {}
  vstring Text() const override { return vstring(text_); }
  const std::string& Definition() const { return text_; }
  void SetDefinition(std::string text) { text_ = std::move(text); }
  // Seconds since 1970 of the last successful refresh; 0 when never refreshed.
  int64_t Refreshed() const { return refreshed_; }
  void SetRefreshed(int64_t seconds) { refreshed_ = seconds; }

private:
  std::string text_;
  int64_t refreshed_ = 0;
};

// The source record of an object, null when it has none.
const SeriesSourceRecord* series_source_of(const nobject& obj);
SeriesSourceRecord* series_source_of(nobject& obj);
// Gives the object a source record (replacing a source record or a formula); empty text removes
// the record. False when the object has a dependency of another kind (a link).
bool set_series_source_record(nobject& obj, const std::string& text, int64_t refreshed);

// A series becomes a database link (kind 5) or a dataset link (kind 6, by the text) with the
// definition text; the values stay until the next refresh.
bool set_series_external_source(series& s, const vstring& text);

// The history text a source leaves: "Formula: " / "DB Link: " + text lower-cased outside quotes;
// a dataset link adds the remarks "Imported from '<location>'" (and "Original name: " when the
// kept name differs) and returns the empty text.
vstring series_source_remark(series& s, const vstring& text);

// The command layer runs the rebuilt IMPORT command of a dataset link (installed at start-up).
using SourceImportRunner = bool (*)(const vstring& command);
void set_source_import_runner(SourceImportRunner runner);

// Re-imports a dataset link or refetches a database link. explicitRequest: a command asked for
// the refresh by name or scope. Interactively the user is asked first; in a program a refresh
// that was not asked for explicitly does nothing. Returns true when the values were refreshed.
bool refresh_series_source(series& s, bool explicitRequest);
