#include "output/spool/spool_arrangement.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "libs/common/text/text_helpers.h"
#include "output/spool/spool_members.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_object.h"
#include "platform/ui/ui_host.h"

using tabrix::common::upper_ascii;

namespace {

SpoolViewObject* child_spool(SpoolViewObject& spool, int index) {
  auto* child = dynamic_cast<SpoolViewObject*>(spool.GetMember(index));
  return child && !child->IsFolder() ? child : nullptr;
}

// Moves the members of child (child spools dissolved in turn) into target from position at on;
// at ends after the last member placed. The child stays in its holder, now empty.
bool dissolve_into(SpoolViewObject& target, int& at, SpoolViewObject& child) {
  while (child.Count() > 0) {
    if (SpoolViewObject* grandchild = child_spool(child, 0)) {
      if (!dissolve_into(target, at, *grandchild)) return false;
      child.RemoveMemberAt(0, true);
      continue;
    }
    const WinInfo record = *child.MemberRecord(0);
    std::unique_ptr<nobject> member = child.RemoveMemberAt(0, false);
    if (!target.AddMember(member, at, -1.0, true, &record)) {
      if (member) child.AddMember(member, 0, -1.0, false, &record);
      return false;
    }
    ++at;
  }
  return true;
}

// Places the child's members where the child is (so a child inside a folder keeps them in the
// folder), then deletes the child.
bool dissolve_child(SpoolViewObject& holder, int index) {
  SpoolViewObject* child = child_spool(holder, index);
  if (!child) return true;
  int at = index;
  if (!dissolve_into(holder, at, *child)) return false;
  holder.RemoveMemberAt(at, true);
  return true;
}

// Typed commands and menus confirm a flatten; programs do not ask.
bool confirm_flatten(SpoolViewObject& spool, int index) {
  if (in_program()) return true;
  const std::string question = index < 0 ? std::string("Are you sure you want to flatten this spool object?")
                                         : "Are you sure you want to flatten the spool labeled " +
                                               SpoolMemberLabel(spool, index, false) + "?";
  const int answer = message_box(kMsgYesNo, question, 1, 0, -1, 0, nullptr);
  return answer == kAnswerYes || answer == kAnswerYesChecked;
}

}  // namespace

bool FlattenSpoolAt(SpoolViewObject& spool, int index) {
  if (index < -1 || index >= spool.Count()) return true;
  if (!confirm_flatten(spool, index)) return true;
  if (index >= 0) {
    const bool done = dissolve_child(spool, index);
    spool.MarkModified();
    return done;
  }
  for (int i = 0; i < spool.Count();) {
    SpoolViewObject* child = child_spool(spool, i);
    if (!child) {
      ++i;
      continue;
    }
    const int before = spool.Count();
    if (!dissolve_child(spool, i)) return false;
    i += spool.Count() - before + 1;  // past the members the child left
  }
  spool.MarkModified();
  return true;
}

bool ProcFlatten(SpoolViewObject& spool, const std::vector<std::string>& paths) {
  if (paths.empty()) return FlattenSpoolAt(spool, -1);
  for (const std::string& path : paths) {
    const SpoolMemberRef ref = ResolveMemberPath(spool, path);
    if (!ref.spool) return false;
    if (!child_spool(*ref.spool, ref.index)) {
      SetErrorText(kErrNotASpoolToFlatten, vstring("\"" + path + "\""), vstring());
      return false;
    }
    if (!FlattenSpoolAt(*ref.spool, ref.index)) return false;
  }
  return true;
}

bool ProcExtract(SpoolViewObject& spool, const std::vector<std::string>& optionWords,
                 const std::vector<std::string>& paths, bool& showRequested) {
  showRequested = false;
  if (paths.empty()) {
    SetError(kErrExtractMissing);
    return false;
  }
  std::string name;
  for (const std::string& word : optionWords) {
    const std::string upper = upper_ascii(word);
    if (upper == "SHOW") showRequested = true;
    else if (upper == "HIDE") showRequested = false;
    else if (!upper.empty()) name = upper;
  }
  ObjectHolder* page = spool.GetHolder();
  if (!page) page = object_environment().CurrentPage();
  if (!name.empty() && page && page->FindObject(vstring(name))) {
    SetErrorText(kErrAlreadyExists, vstring(name), vstring("in the workfile. Please choose a different name."));
    return false;
  }
  const SpoolMemberRef ref = ResolveMemberPath(spool, paths[0]);
  if (!ref.spool) return false;
  auto* member = dynamic_cast<SpoolViewObject*>(ref.spool->GetMember(ref.index));
  if (member && member->IsFolder()) {
    SetError(kErrExtractFolder);
    return false;
  }
  std::unique_ptr<nobject> copy = ref.spool->CopyMemberOut(ref.index);
  if (!copy) return false;
  // An unnamed copy only lives in the window that SHOW opens; there is none here.
  if (name.empty()) return true;
  if (!copy->PlaceInPage(page, vstring(name), true, true)) {
    if (ErrorCode() == 0) SetError(kErrSpoolCopy);
    return false;
  }
  copy.release();  // the page owns it now
  return true;
}
