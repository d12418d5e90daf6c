#include "output/spool/spool_printing.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/spool/spool_members.h"
#include "output/spool/spool_object.h"

namespace {

SpoolMemberPrinter& member_printer() {
  static SpoolMemberPrinter printer;
  return printer;
}

bool print_member(nobject& member) {
  if (auto* child = dynamic_cast<SpoolViewObject*>(&member)) {
    // A folder's children are entries of the list that holds it and print from there.
    return child->IsFolder() || PrintSpool(*child);
  }
  if (!member_printer()) {
    SetError(kErrNoPrinter);
    return false;
  }
  return member_printer()(member) && ErrorCode() == 0;
}

}  // namespace

void set_spool_member_printer(SpoolMemberPrinter printer) { member_printer() = std::move(printer); }

bool PrintSpool(SpoolViewObject& spool) {
  if (ErrorCode() != 0) return false;
  // The members as they are now: printing into a redirection spool may add to this one.
  std::vector<nobject*> members;
  for (int i = 0; i < spool.Count(); ++i)
    if (nobject* m = spool.GetMember(i)) members.push_back(m);
  for (nobject* m : members)
    if (!print_member(*m)) return false;
  return true;
}

bool ProcPrint(SpoolViewObject& spool, const std::vector<std::string>& paths) {
  if (ErrorCode() != 0) return false;
  if (paths.empty()) {
    SetError(kErrPrintMissing);
    return false;
  }
  // Resolved one at a time, as the members print: a path that fails ends the proc there.
  for (const std::string& path : paths) {
    const SpoolMemberRef ref = ResolveMemberPath(spool, path);
    if (!ref.spool) return false;
    nobject* member = ref.spool->GetMember(ref.index);
    if (!member) continue;
    auto* folder = dynamic_cast<SpoolViewObject*>(member);
    const bool printed = folder && folder->IsFolder() ? PrintSpool(*folder) : print_member(*member);
    if (!printed) return false;
  }
  return true;
}
