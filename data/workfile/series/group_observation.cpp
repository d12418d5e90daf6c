// Writing one observation across the members of a group: the inverse of reading a row of the
// group's matrix view, so a member read at a lag is written at that lag too.
#include "data/workfile/series/var_list.h"

#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"

bool series_list::SetObservation(const double* values, int count, int t) {
  if (ErrorCode()) return false;
  if (count > Count()) {
    // Checked before any write, so a failed call leaves every member as it was.
    GetMember(Count());
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const series* member = GetMember(i);
    if (!member) return false;
    if (member->DataKind() != kTypeSeriesObject) {
      SetErrorText(kErrInvalidIndex, vstring("(" + std::to_string(i + 1) + ")"), GetName());
      return false;
    }
  }
  for (int i = 0; i < count; ++i) {
    series* member = GetMember(i);
    // An observation that the lag moves outside the member's array does not exist: nothing to write.
    if (member->SetValue(t + Lag(i), values[i])) member->MarkModified();
  }
  return true;
}
