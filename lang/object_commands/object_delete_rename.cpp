#include "lang/object_commands/object_command_options.h"
#include "lang/object_commands/object_delete_rename.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_entry.h"
#include "lang/command/command_processor.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_locations.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_outside_quotes;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

// The refused names as error 11: "X is in use by another object and cannot be renamed or deleted",
// or "X cannot be renamed or deleted" for a protected object.
void report_refused(const std::vector<std::string>& names, bool inUseWording) {
  if (names.empty() || ErrorCode()) return;
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  // Without the in-use phrase the verb goes too, so that the message stays a sentence.
  if (inUseWording) text += std::string(names.size() == 1 ? " is" : " are") + " in use by another object and";
  SetErrorText(kErrCannotRename, vstring(text), vstring());
}

bool database_option(const CommandParts& parts) {
  if (parts.options.Value("d").empty()) return false;
  SetErrorText(kErrNamedMessage, vstring("Databases are not available in this version of Tabrix"), vstring());
  return true;
}

// Deletes the objects of one location; refused names are collected.
void delete_location(const ObjectLocation& where, const CommandParts& parts, std::vector<std::string>& refused,
                     bool& inUseWording) {
  const bool wildcards = has_wildcards(where.name);
  const std::vector<nobject*> found = match_objects(*where.page, where.name);
  if (found.empty()) {
    if (!wildcards && !parts.options.Has("noerr")) SetErrorText(kErrNotDefined, vstring(where.name), vstring());
    return;
  }
  const bool force = parts.options.Has("force");
  for (nobject* obj : found) {
    const std::string name = obj->GetName().str();
    if (force) obj->SetProtection(0);
    const int flags = obj->ProtectionFlags();
    if (flags & kProtectNoDelete) {
      refused.push_back(name);
      if (!(flags & kProtectInUse)) inUseWording = false;
      continue;
    }
    if (!delete_from_page(*where.page, *obj)) {
      // The page refused it (a built-in or an object in use): it stays, and is reported.
      ClearError();
      refused.push_back(name);
    }
  }
}

struct RenameStep {
  nobject* obj = nullptr;
  std::string newName;
};

// The renames of one old/new pair, every new name checked before any object is renamed.
bool plan_renames(const ObjectLocation& where, const std::string& newPattern, std::vector<RenameStep>& steps,
                  std::vector<std::string>& refused, bool& inUseWording) {
  const bool wildcards = has_wildcards(where.name);
  const std::vector<nobject*> found = match_objects(*where.page, where.name);
  if (found.empty()) {
    SetErrorText(kErrNotDefined, vstring(where.name), vstring());
    return false;
  }
  std::set<std::string> taken;
  for (nobject* obj : found) {
    const std::string oldName = obj->GetName().str();
    if (!obj->CanRename()) {
      // Under wildcards such objects are passed over silently.
      if (!wildcards) {
        refused.push_back(oldName);
        if (!(obj->ProtectionFlags() & kProtectInUse)) inUseWording = false;
      }
      continue;
    }
    std::string newName;
    if (!apply_name_pattern(oldName, where.name, newPattern, newName)) return false;
    newName = upper_ascii(newName);
    if (!valid_object_name(newName)) {
      SetErrorText(kErrIllegalName, vstring(newName), vstring());
      return false;
    }
    if (newName == oldName) continue;
    nobject* holder = where.page->FindObject(vstring(newName));
    if ((holder && holder != obj) || !taken.insert(newName).second) {
      SetErrorText(kErrAlreadyExists, vstring(newName), vstring());
      return false;
    }
    steps.push_back({obj, newName});
  }
  return true;
}

}  // namespace

void delete_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode() || database_option(parts)) return;
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.empty()) {
    // There is no object window whose object a bare DELETE would mean.
    SetError(kErrBatchIncomplete);
    return;
  }
  std::vector<std::string> refused;
  bool inUseWording = true;
  for (const std::string& word : words) {
    ObjectLocation where;
    if (!parse_object_location(handler, word, std::string(), where)) break;
    delete_location(where, parts, refused, inUseWording);
    if (ErrorCode()) break;
  }
  report_refused(refused, inUseWording);
  if (parts.options.Has("cmdcapture")) add_command_capture("delete " + lower_outside_quotes(parts.rest));
}

void rename_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode() || database_option(parts)) return;
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.size() < 2) {
    SetError(kErrBatchIncomplete);
    return;
  }
  std::vector<std::string> refused;
  bool inUseWording = true;
  for (size_t i = 0; i + 1 < words.size() && !ErrorCode(); i += 2) {
    ObjectLocation where;
    if (!parse_object_location(handler, words[i], std::string(), where)) break;
    std::vector<RenameStep> steps;
    if (!plan_renames(where, upper_outside_quotes(strip_quotes(words[i + 1])), steps, refused, inUseWording)) break;
    for (const RenameStep& step : steps)
      if (!step.obj->RenameIn(where.page, vstring(step.newName), true, true)) {
        // The page keeps the object under its old name when it refuses the new one.
        if (!ErrorCode()) SetErrorText(kErrIllegalName, vstring(step.newName), vstring());
        break;
      }
  }
  if (words.size() % 2 && !ErrorCode()) SetError(kErrBatchIncomplete);
  report_refused(refused, inUseWording);
}

void register_object_delete_rename_commands() {
  register_command("DELETE", delete_command, kDeleteOptions);
  register_command("D", delete_command, kDeleteOptions);
  register_command("RENAME", rename_command, kRenameOptions);
  register_command("R", rename_command, kRenameOptions);
}
