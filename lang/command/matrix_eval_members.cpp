/*
 * Evaluates a member reference on an object by reducing its arguments to one comma-joined text and
 * handing that text to the object's own attribute operation. The target is evaluated first,
 * because the argument conversion needs it to name the object in an error. Each step runs only
 * while no error is pending, and the references taken on the way are released whether or not the
 * lookup succeeds. The answer comes back as a number, text or object and is wrapped in a matching
 * reference, or in an empty one when there is nothing to give.
 */
#include "lang/command/matrix_eval_members.h"

#include <cmath>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/name_environment.h"
#include "lang/command/symbol_table.h"

namespace {

// Child 0 is the target object, which leaves room for two arguments.
constexpr int kMaxMemberChildren = 3;

bool is_text_kind(int type) { return type == kObjString || type == kObjStringObj; }

// One argument as it goes into the member text: a scalar as its integer part, a text as it is.
bool argument_text(const ObjectRef& value, const object& owner, vstring& out) {
  const int type = object_ref_type(value);
  if (type == kObjScalar) {
    // Truncation is toward zero, so 2.9 becomes "2" and -2.9 becomes "-2".
    out = vstring(std::to_string(static_cast<long long>(std::trunc(object_ref_number(value)))));
    return true;
  }
  if (is_text_kind(type)) {
    out = object_ref_text(value);
    return true;
  }
  // A vector lists positions (integer parts), an svector labels: blank-separated, as a text would.
  if (type == kObjVector || type == kObjRowVector || type == kObjCoef) {
    std::string list;
    for (const double x : *as_matrix(value.obj)) {
      if (IsNA(x)) {
        SetError(kErrBadIndexValue);
        return false;
      }
      list += std::to_string(static_cast<long long>(std::trunc(x))) + " ";
    }
    out = vstring(list);
    return true;
  }
  if (type == kObjSVector) {
    std::string list;
    const auto& words = *static_cast<const vecAlpha*>(value.obj);
    for (int i = 0; i < words.Count(); ++i) list += "\"" + words.GetString(i).str() + "\" ";
    out = vstring(list);
    return true;
  }
  const auto* named = dynamic_cast<const nobject*>(&owner);
  SetErrorText(kErrNonNumeric, named ? named->GetName() : vstring(), vstring());
  return false;
}

ObjectRef member_value(MemberResult& result) {
  switch (result.kind) {
    case MemberResult::Kind::Number: return ObjectRef{scalar_ring_next(result.number), 0};
    case MemberResult::Kind::Text: return make_string_value(result.text);
    // The result gives up the object here and the reference takes it over as owned, so it has a
    // single owner throughout.
    case MemberResult::Kind::Object: return ObjectRef{result.value.release(), 1};
    case MemberResult::Kind::None: break;
  }
  return {};
}

}  // namespace

ObjectRef eval_object_member(Node& node) {
  const int count = node.ChildCount();
  if (count > kMaxMemberChildren) {
    SetError(kErrTooManyArguments);
    return {};
  }
  if (!evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  if (count == 0) {
    // A bare @member names the default object, which the program does not keep yet.
    SetError(kErrNoEquation);
    return {};
  }
  ObjectRef target = eval_arg(node, 0, true);
  if (ErrorCode() || !target.obj) {
    object_ref_release(target);
    return {};
  }
  vstring member = node.symbol ? node.symbol->name : vstring();
  // The name is upper-cased before both the code lookup and the attribute call, so the two see the
  // same spelling.
  member.upr();
  vstring argument;
  for (int i = 1; i < count && !ErrorCode(); ++i) {
    ObjectRef value = eval_arg(node, i, true);
    vstring text;
    if (!ErrorCode() && argument_text(value, *target.obj, text)) {
      // Arguments 2.7 and "x" arrive as the single text 2,x.
      if (i > 1) argument += ",";
      argument += text;
    }
    object_ref_release(value);
  }
  ObjectRef out;
  if (!ErrorCode()) {
    int code = 0;
    target.obj->LookupMember(member, &code);
    MemberResult result;
    target.obj->GetAttribute(result, member, argument, code);
    if (!ErrorCode()) out = member_value(result);
  }
  object_ref_release(target);
  return out;
}
