#pragma once
// The options record of the import wizard: every option of one import, filled by the driver
// before the wizard's pass and read back after it. The wizard itself (a dialog) lives in the
// interface layer and installs its runner here; without one an import never shows a wizard.
#include "data/merge/import_ids.h"
#include "data/merge/workfile_import.h"

struct ImportPlan;

struct ImportWizardOptions {
  workbook* destinationBook = nullptr;
  workfile* destinationPage = nullptr;
  vstring destinationSample;
  workfile* sourcePage = nullptr;
  vstring sourceSample;
  int kind = kImportAutomatic;
  vstring sourceIds;       // lower-cased
  ImportFrequency frequency;
  vstring destinationIds;  // lower-cased
  bool naCategory = false;
  ContractSpec contraction;
  int expansion = 0;
  bool dropEmpty = false;
  vstring renameText;
  int flags = 0;
  int sourceFileType = 0;
  series_list* objects = nullptr;
  bool link = false;
  bool newWorkfile = false;

  // Every current option of an import.
  static ImportWizardOptions FromImport(const WorkfileImportArgs& args, const ImportFrequency& freq);
  // Takes back what the wizard may change; the frequency record becomes the @freq text.
  void ApplyTo(WorkfileImportArgs& args, ImportFrequency& freq) const;
};

// Wizard results.
inline constexpr int kWizardFinish = 1;
inline constexpr int kWizardCancel = 2;
inline constexpr int kWizardBack = 384;

// Shows the wizard over a plan (which may be unplanned when planning failed); the options are
// changed in place. Returns kWizardFinish, kWizardBack or kWizardCancel.
using ImportWizardRunner = int (*)(ImportWizardOptions& options, const ImportPlan& plan);
void set_import_wizard_runner(ImportWizardRunner runner);
ImportWizardRunner import_wizard_runner();
