#pragma once
// The transfer of a workfile import into an existing page: decides whether the destination page
// must grow (asking outside programs), grows it and gives its identifier series values for the new
// observations, then finds or creates each destination object under the creation mode and merges
// the source values into it along the plan.
#include <vector>

#include "data/merge/import_plan.h"

class nobject;
class series;
class series_list;
class workfile;

struct ImportTransferArgs {
  ImportPlan* plan = nullptr;
  series_list* objects = nullptr;      // consumed: each handled object is removed
  vstring renameText;
  int flags = 0;                       // in/out: ImportFlags
  ContractSpec contraction;
  int expansion = 0;
  // Names the command gave explicitly: an existing destination object of another name is not
  // overwritten in a program without a creation mode.
  std::vector<vstring> namedObjects;
  std::vector<series*>* written = nullptr;  // the destination objects written ("dropempty")
  std::vector<vstring>* recorded = nullptr; // options to add to the recorded command
};

// Moves the data; returns the number of objects that failed.
int transfer_import(ImportTransferArgs& args);

// Whether an import may add observations to the page.
bool resizable_destination(workfile* page, const std::vector<series*>& destinationIds, const ImportFrequency& freq);

// The question asked before a resize: discarded source observations d of total, added a.
vstring import_resize_question(int discarded, int total, int added);

// The contraction method of a stored conversion code; error 1765 for a code beyond 9.
bool contraction_from_stored_code(int code, int& method);

// The import name of a source object under @rename (upper case, a valid name), or its own name.
vstring import_object_name(const series& source, const vstring& renameText);
