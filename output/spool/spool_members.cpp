/*
 * Turns a member path or an @ word into an answer about a spool. A path is trimmed, tried as a
 * whole number first and otherwise matched as names between slashes. Both ways end in a holder and
 * an index into its list, which the @OBJNAME and @OBJTYPE queries then read. A failed lookup posts
 * its error in one helper, so callers test only the reference's spool pointer.
 */
#include "output/spool/spool_members.h"

#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/spool/spool_object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

bool is_integer(const std::string& s) {
  if (s.empty()) return false;
  for (size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  // A lone sign gives the loop nothing to test, so "-" is rejected here and stays a name.
  return s.size() > 1 || std::isdigit(static_cast<unsigned char>(s[0]));
}

SpoolMemberRef not_found(const std::string& path) {
  const std::string name = is_integer(path) ? "Object #" + path : "The object \"" + path + "\"";
  SetErrorText(kErrNoSuchObject, vstring(name), vstring(""));
  return {};
}

// Matches path among entries first .. last of the holder's list.
SpoolMemberRef resolve_in(SpoolViewObject& holder, int first, int last, const std::string& path) {
  const size_t slash = path.find('/');
  const std::string head = upper_ascii(trim_spaces_and_tabs(path.substr(0, slash)));
  for (int i = first; i <= last; ++i) {
    nobject* m = holder.GetMember(i);
    auto* folder = dynamic_cast<SpoolFolder*>(m);
    if (!m || upper_ascii(m->GetName().str()) != head) {
      // A folder's children follow it in the same list, so they are skipped with a folder that
      // does not match; by name they are reached only through the folder.
      if (folder) i += folder->Count();
      continue;
    }
    if (slash == std::string::npos) return {&holder, i};
    const std::string rest = path.substr(slash + 1);
    // With A, FOLDER, T1, T2 at 0 to 3, "FOLDER/T2" searches 2 to 3 and gives index 3 of the same
    // holder. The first match decides; later entries of that name are not tried.
    if (folder) return resolve_in(holder, i + 1, i + folder->Count(), rest);
    if (auto* child = dynamic_cast<SpoolViewObject*>(m)) return resolve_in(*child, 0, child->Count() - 1, rest);
    return {};
  }
  return {};
}

}  // namespace

SpoolMemberRef ResolveMemberPath(SpoolViewObject& spool, const std::string& raw) {
  const std::string path = trim_spaces_and_tabs(raw);
  if (is_integer(path)) {
    const long n = std::strtol(path.c_str(), nullptr, 10);
    // Numbers count from 1, folder children included. Zero, negative and overflowing numbers fail
    // this range test.
    if (n >= 1 && n <= spool.Count()) return {&spool, static_cast<int>(n - 1)};
    return not_found(path);
  }
  SpoolMemberRef ref = path.empty() ? SpoolMemberRef{} : resolve_in(spool, 0, spool.Count() - 1, path);
  return ref.spool ? ref : not_found(path);
}

int TotalCount(SpoolViewObject& spool) {
  int n = 0;
  for (int i = 0; i < spool.Count(); ++i) {
    nobject* m = spool.GetMember(i);
    auto* child = dynamic_cast<SpoolViewObject*>(m);
    // T1, FOLDER, T2 and a child spool of three tables total 6, while @COUNT gives 4; an empty
    // child spool adds nothing.
    if (child && !child->IsFolder()) n += TotalCount(*child);
    else if (m) ++n;
  }
  return n;
}

std::string MemberTypeName(int type) {
  switch (type) {
    case 4:
    case 47: return "GRAPH";
    case 5: return "TABLE";
    case 6: return "TEXT";
    case kTypeSpool: return "SPOOL";
    case kTypeSpoolFolder: return "FOLDER";
    default: return "UNKNOWN";
  }
}

bool SpoolDataMember(SpoolViewObject& spool, const std::string& member, const std::string& argument,
                     SpoolDataValue& out) {
  const std::string key = upper_ascii(trim_spaces_and_tabs(member));
  if (key == "@COUNT") {
    out = {false, static_cast<double>(spool.Count()), {}};
    return true;
  }
  if (key == "@TOTALCOUNT") {
    out = {false, static_cast<double>(TotalCount(spool)), {}};
    return true;
  }
  if (key == "@OBJNAME" || key == "@OBJTYPE") {
    const SpoolMemberRef ref = ResolveMemberPath(spool, argument);
    if (!ref.spool) return false;
    nobject* m = ref.spool->GetMember(ref.index);
    if (key == "@OBJNAME") {
      out = {true, 0, m->GetName().str()};
      return true;
    }
    const std::string type = MemberTypeName(m->TypeCode());
    if (type == "UNKNOWN") {
      not_found(trim_spaces_and_tabs(argument));
      return false;
    }
    out = {true, 0, type};
    return true;
  }
  return false;
}
