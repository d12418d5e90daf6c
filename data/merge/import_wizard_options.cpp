/*
 * Carries the options of one import to the wizard and back, and holds the single runner pointer
 * through which the wizard is shown. FromImport copies the arguments and the frequency into a
 * record, the runner edits that record in place, and ApplyTo writes the changeable part back.
 */
#include "data/merge/import_wizard_options.h"

#include <string>

#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

ImportWizardRunner g_runner = nullptr;

}  // namespace

void set_import_wizard_runner(ImportWizardRunner runner) { g_runner = runner; }
ImportWizardRunner import_wizard_runner() { return g_runner; }

ImportWizardOptions ImportWizardOptions::FromImport(const WorkfileImportArgs& a, const ImportFrequency& freq) {
  ImportWizardOptions o;
  o.destinationBook = a.destinationBook;
  o.destinationPage = a.destinationPage;
  o.destinationSample = a.sampleText;
  o.sourcePage = a.sourcePage;
  o.sourceSample = a.sourceSampleText;
  o.kind = a.kind;
  o.sourceIds = vstring(lower_ascii(a.sourceIds.str()));
  o.frequency = freq;
  o.destinationIds = vstring(lower_ascii(a.destinationIds.str()));
  o.naCategory = (a.flags & kImportNaCategory) != 0;
  o.contraction = a.contraction;
  o.expansion = a.expansion;
  o.dropEmpty = a.dropEmpty;
  o.renameText = a.renameText;
  o.flags = a.flags;
  o.sourceFileType = a.sourceFileType;
  o.objects = a.objects;
  o.link = a.link;
  o.newWorkfile = a.newWorkfile;
  return o;
}

// The source page and sample, file type, object list pointer and newWorkfile are not copied back.
// Both id texts return lower-cased even when the wizard changed nothing.
void ImportWizardOptions::ApplyTo(WorkfileImportArgs& a, ImportFrequency& freq) const {
  a.kind = kind;
  a.destinationPage = destinationPage;
  a.destinationBook = destinationBook;
  a.dropEmpty = dropEmpty;
  a.sourceIds = sourceIds;
  freq = frequency;
  a.frequencyText = import_frequency_text(frequency);
  a.destinationIds = destinationIds;
  a.sampleText = destinationSample;
  a.contraction = contraction;
  a.expansion = expansion;
  a.renameText = renameText;
  a.link = link;
  // Only the NA category bit comes from the record; the other bits of a.flags stay as they were.
  a.flags = naCategory ? (a.flags | kImportNaCategory) : (a.flags & ~kImportNaCategory);
}
