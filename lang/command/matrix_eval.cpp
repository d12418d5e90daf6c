// Evaluation of a node: literals, names, the permissive-math step, the argument accessors and
// the ring of scalar temporaries.
#include "lang/command/matrix_eval.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/page.h"
#include "lang/command/declarations.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/symbol_table.h"

namespace {

EvaluatorHost default_host;
// Null means that default_host answers.
EvaluatorHost* installed_host = nullptr;

constexpr int kRingSize = 64;

// The Scalars are made once and then only overwritten, so a pointer into the ring stays valid as
// memory while its number may change.
struct ScalarRing {
  std::array<std::unique_ptr<Scalar>, kRingSize> slots;
  int position = 0;
  ScalarRing() {
    for (auto& s : slots) s = std::make_unique<Scalar>(0.0);
  }
};

ScalarRing& ring() {
  static ScalarRing r;
  return r;
}

bool is_text_kind(int type) { return type == kObjStringObj || type == kObjString; }

vstring text_of(const object* obj) {
  if (const auto* s = dynamic_cast<const vstring_tb*>(obj)) return s->Text();
  if (const auto* s = dynamic_cast<const StringObj*>(obj)) return vstring(s->Text());
  return vstring();
}

// The math errors that "Permissive Math Errors" turns into NA results.
bool is_permissive_code(int32_t code) {
  return code == 60 || code == 64 || code == 66 || code == 67 || code == 111;
}

// A node without a symbol gives an empty value and raises no error.
ObjectRef eval_string_literal(Node& node) {
  if (!node.symbol) return {};
  return make_string_value(node.symbol->LiteralText());
}

// A binding is trusted while its page is current and still holds the object.
bool binding_valid(const SymbolRecord& s, ObjectHolder* page) {
  if (!s.boundObject || !page || s.boundPage != page) return false;
  const auto* named = dynamic_cast<const nobject*>(s.boundObject);
  return named && page->Contains(*named);
}

void bind(SymbolRecord& s, object* obj, ObjectHolder* page) {
  // Binding the same object again must not add a second use.
  if (s.boundObject == obj) return;
  obj->AddUse();
  // The old binding is cleared before the new fields are written, as clearing afterwards would
  // wipe them.
  s.ClearBinding();
  s.boundObject = obj;
  s.boundPage = page;
}

// Reads a program variable as a borrowed value. A number variable needs both its value object and
// kSymbolHasValue; create_flag sets that flag first, so a variable about to be created can be
// read. A text variable needs only the value object.
ObjectRef eval_program_variable(Node& node, SymbolRecord& s) {
  if (node.declared_type != kNodeName) {
    SetErrorText(kErrIllegalName, s.name, "");
    return {};
  }
  if (s.symbolClass == kSymNumberVariable) {
    if (node.create_flag) s.flags |= kSymbolHasValue;
    if (!(s.flags & kSymbolHasValue) || !s.value) {
      SetErrorText(kErrNotDefined, s.name, "");
      return {};
    }
  } else if (!s.value) {
    SetErrorText(kErrNotDefined, s.name, "");
    return {};
  }
  return ObjectRef{s.value, 0};
}

// A link is read through the values it computes (its own record holds none); any other object
// as itself.
ObjectRef page_object_value(object* found) {
  // The copy belongs to the receiver, hence owned 1. When no copy can be made, the link itself is
  // handed back as borrowed.
  if (found && found->TypeCode() == kTypeLinkObject)
    if (std::unique_ptr<series> values = link_values_copy(*static_cast<seriesLink*>(found)))
      return ObjectRef{values.release(), 1};
  return ObjectRef{found, 0};
}

// Resolves a name in a fixed order: program variable, binding kept from an earlier evaluation,
// search of the current page, and last a new declaration when create_flag is set. Each object
// taken from a binding or the page must pass check_declared_type first.
ObjectRef eval_identifier(Node& node) {
  SymbolRecord* s = node.symbol;
  if (!s) {
    SetError(kErrInternalProgram);
    return {};
  }
  if (s->symbolClass == kSymNumberVariable || (s->symbolClass == kSymTextVariable && s->name.at(0) == '%'))
    return eval_program_variable(node, *s);

  EvaluatorHost& host = evaluator_host();
  ObjectHolder* page = host.CurrentPage();
  vstring name = s->name;
  bool lookup = !binding_valid(*s, page);
  // Such a name is computed again at each evaluation, so a binding that is still valid may belong
  // to the previous name. If the name gave X1 before and gives X2 now, the names differ and the
  // page is searched again.
  if (s->referencedClass) {
    host.SubstituteName(name);
    if (ErrorCode()) return {};
    name.upr();
    // A name that substitutes to a number is that number: "12" becomes a ring Scalar of 12 and no
    // object is looked up.
    if (name.number()) return ObjectRef{scalar_ring_next(name.dval()), 0};
    const auto* bound = dynamic_cast<const nobject*>(s->boundObject);
    if (!(s->boundObject && s->boundObject->TypeCode() == kObjStringObj) && !(bound && bound->GetName() == name))
      lookup = true;
  }
  if (!lookup) {
    if (!check_declared_type(node.declared_type, s->boundObject)) {
      // check_declared_type raises a bare code. It is saved before ClearError wipes it, then
      // raised again with the name for the message.
      const int32_t code = ErrorCode();
      ClearError();
      SetErrorText(code, name, "");
      return {};
    }
    return page_object_value(s->boundObject);
  }
  if (name.isNull()) {
    SetErrorText(kErrEmptySubstitution, s->name, "");
    return {};
  }
  if (!host.IsValidObjectName(name)) {
    SetErrorText(kErrIllegalName, name, "");
    return {};
  }
  nobject* found = page ? page->FindObject(name) : nullptr;
  if (found) {
    if (!check_declared_type(node.declared_type, found)) {
      const int32_t code = ErrorCode();
      ClearError();
      SetErrorText(code, name, "");
      return {};
    }
    // Later evaluations of this symbol can skip the search while binding_valid holds.
    bind(*s, found, page);
    return page_object_value(found);
  }
  // Reached only when the page has no object of this name, so a declaration of an existing one
  // reuses it after the type check.
  if (node.create_flag) return eval_declaration(node);
  SetErrorText(kErrNotDefined, name, "");
  return {};
}

}  // namespace

// ---- host ----

ObjectHolder* EvaluatorHost::CurrentPage() { return object_environment().CurrentPage(); }

bool EvaluatorHost::IsValidObjectName(const vstring& name) const {
  const bool ok = check_object_name(name.optr(), false) == 0;
  return ok;
}

object* EvaluatorHost::NewSample(const vstring& specification) {
  auto* page = dynamic_cast<workfile*>(CurrentPage());
  if (!page) {
    SetError(kErrNotForThisType);
    return nullptr;
  }
  // The constructor reports failure through the pending error, so a sample made with an error
  // pending is deleted here and the caller receives null.
  auto* made = new sample(page, specification);
  if (ErrorCode()) {
    delete made;
    return nullptr;
  }
  return made;
}

void EvaluatorHost::StatusLine(const vstring& text) { object_environment().StatusMessage(text); }

EvaluatorHost& evaluator_host() { return installed_host ? *installed_host : default_host; }
void set_evaluator_host(EvaluatorHost* host) { installed_host = host; }

// ---- values ----

void object_ref_release(ObjectRef& r) {
  // Only an owned value is freed; a borrowed one is just emptied. A held object must not be
  // deleted directly, because something else still uses it.
  if (r.owned && r.obj) {
    if (r.obj->IsHeld()) release_object(r.obj);
    else delete r.obj;
  }
  object_ref_clear(r);
}

int object_ref_type(const ObjectRef& r) {
  if (!r.obj) return 0;
  const int type = r.obj->TypeCode();
  return type == kObjLink ? r.obj->TargetTypeCode() : type;
}

ObjectRef make_string_value(const vstring& text) { return ObjectRef{new StringValue(text), 1}; }

// Slots are reused in turn, 63 being followed by 0, so the 64th call after this one overwrites the
// number returned here. Copy the number out before evaluating anything of unknown size.
Scalar* scalar_ring_next(double x) {
  ScalarRing& r = ring();
  Scalar* s = r.slots[static_cast<size_t>(r.position)].get();
  s->SetValue(x);
  r.position = (r.position + 1) % kRingSize;
  return s;
}

// Compares addresses, not values, which is how a temporary is told from a workfile scalar holding
// the same number.
bool in_scalar_ring(const object* obj) {
  for (const auto& s : ring().slots)
    if (s.get() == obj) return true;
  return false;
}

int check_declared_type(int typeId, const object* obj) {
  if (!obj) {
    if (typeId == kNodeName) {
      SetError(kErrNotDefined);
      return 0;
    }
    return 1;
  }
  int needed = 0;
  switch (typeId) {
    case kSymCoef: needed = kObjCoef; break;
    case kSymVector: needed = kObjVector; break;
    case kSymMatrix: needed = kObjMatrix; break;
    case kSymRowVector: needed = kObjRowVector; break;
    case kSymScalar: needed = kObjScalar; break;
    case kSymSym: needed = kObjSym; break;
    case kSymTable: needed = kObjTable; break;
    case kSymString: needed = kObjString; break;
    case kSymSVector: needed = kObjSVector; break;
    // Ids without a required object type, kNodeName among them, accept any existing object.
    default: return 1;
  }
  if (obj->TypeCode() == needed) return 1;
  SetError(kErrOtherType);
  return 0;
}

// ---- evaluation ----

ObjectRef evaluate_node(Node& node) {
  EvaluatorHost& host = evaluator_host();
  // Off the interface thread nothing is evaluated here: the whole node is handed over, and an
  // empty value comes back when the request cannot be sent.
  if (!host.OnInterfaceThread()) {
    ObjectRef handed;
    if (host.EvaluateOnInterfaceThread(node, handed)) return handed;
    return {};
  }
  ObjectRef result;
  // Once an error is pending, further nodes do nothing, so the first error survives while the
  // callers unwind.
  if (ErrorCode()) return result;
  switch (node.kind) {
    // The arithmetic operators use their own character codes as node kinds.
    case '*': case '+': case '-': case '/': case '^':
      result = eval_binary_op(node);
      break;
    case kNodeAssign: result = eval_assignment(node); break;
    case kNodeNumber: result = ObjectRef{scalar_ring_next(node.number), 0}; break;
    case kNodeElementRef: result = eval_element(node); break;
    case kNodeString: result = eval_string_literal(node); break;
    case kNodeName: result = eval_identifier(node); break;
    case kNodeEmpty: break;
    default: result = dispatch_function(node); break;
  }
  // This runs after each node, so an error is cleared at the operation that raised it and the
  // enclosing expression goes on. In 1/0 + 2, code 66 is cleared at the division, before the sum
  // looks for a pending error.
  if (host.PermissiveMathErrors() && is_permissive_code(ErrorCode())) {
    ClearError();
    // Only a temporary result becomes NA; a workfile scalar handed back by name keeps its value.
    auto* s = dynamic_cast<Scalar*>(result.obj);
    if (s && (result.owned || in_scalar_ring(s))) s->SetValue(dNA);
  }
  return result;
}

ObjectRef eval_arg(Node& node, int i, bool required) {
  if (ErrorCode()) return {};
  Node* child = node.Child(i);
  if (!child) {
    // Children count from 0 but the message counts from 1: a missing child 0 is "Required argument
    // 1".
    if (required) SetErrorText(kErrRequiredArgument, "Required argument " + std::to_string(i + 1), "");
    return {};
  }
  return evaluate_node(*child);
}

// Text counts as a number when all of it reads as one: "3.5" gives 3.5. NA is also a legitimate
// Scalar value, so callers must look at ErrorCode() to recognise a failure.
double object_ref_number(const ObjectRef& r) {
  if (!r.obj) {
    SetError(kErrInternalProgram);
    return dNA;
  }
  const int type = object_ref_type(r);
  if (type == kObjScalar) return static_cast<const Scalar*>(r.obj)->Value();
  if (is_text_kind(type)) {
    const vstring text = text_of(r.obj);
    if (text.isNumber()) return text.dval();
    SetErrorText(kErrNonNumeric, "", "");
    return dNA;
  }
  SetErrorText(kErrNonNumeric, "", r.obj->GetName());
  return dNA;
}

// Raises no error, so it can be asked before object_ref_number.
bool object_ref_is_number(const ObjectRef& r) {
  const int type = object_ref_type(r);
  if (type == kObjScalar) return true;
  return is_text_kind(type) && text_of(r.obj).isNumber();
}

// The cast checks nothing: call this only with a value already known to be a Scalar.
double object_ref_scalar(const ObjectRef& r) { return static_cast<const Scalar*>(r.obj)->Value(); }

// The default stands for a missing argument and is also returned on an evaluation error, so the
// result alone does not show which happened.
double eval_arg_double(Node& node, int i, double defaultValue, bool required) {
  if (ErrorCode()) return defaultValue;
  if (!node.Child(i)) {
    if (required) SetErrorText(kErrRequiredArgument, "Required argument " + std::to_string(i + 1), "");
    return defaultValue;
  }
  ObjectRef v = eval_arg(node, i, required);
  if (ErrorCode()) {
    object_ref_release(v);
    return defaultValue;
  }
  // The number is copied out before the release, which may free the object that holds it.
  const double x = object_ref_number(v);
  object_ref_release(v);
  return x;
}

int eval_arg_int(Node& node, int i, int defaultValue, bool required) {
  const double x = eval_arg_double(node, i, defaultValue, required);
  if (ErrorCode()) return defaultValue;
  // NA has no integer form, so it gets its own message and never reaches the cast.
  if (IsNA(x)) {
    SetErrorText(kErrIntegerRange, "NA", "");
    return defaultValue;
  }
  // The limits lie one beyond the int range because the fraction is dropped afterwards:
  // 2147483647.9 passes and becomes 2147483647, while 2147483648 is refused. Without this test the
  // cast would be undefined.
  if (x <= -2147483649.0 || x >= 2147483648.0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", x);
    SetErrorText(kErrIntegerRange, text, "");
    return defaultValue;
  }
  return static_cast<int>(std::trunc(x));
}

vstring object_ref_text(const ObjectRef& r) {
  if (!r.obj) {
    SetError(kErrNoStringObject);
    return vstring();
  }
  if (is_text_kind(object_ref_type(r))) return text_of(r.obj);
  const vstring name = r.obj->GetName();
  SetErrorText(kErrNotString, name.isNull() ? vstring("An unnamed object") : name, "");
  return vstring();
}

vstring eval_arg_string(Node& node, int i, bool required) {
  ObjectRef v = eval_arg(node, i, required);
  // An optional argument left out gives empty text here; object_ref_text would raise an error for
  // it.
  if (!v.obj) return vstring();
  vstring text = object_ref_text(v);
  object_ref_release(v);
  return text;
}

ObjectRef eval_arg_sample(Node& node, int i, bool required) {
  ObjectRef v = eval_arg(node, i, required);
  if (!v.obj || ErrorCode()) {
    object_ref_release(v);
    return {};
  }
  const int type = object_ref_type(v);
  // A sample is passed on with its ownership unchanged, so the caller releases it in either case.
  if (type == kObjSample) return v;
  if (is_text_kind(type)) {
    object* sample = evaluator_host().NewSample(object_ref_text(v));
    // The specification text has been used by now, so its value can be freed before the outcome is
    // checked.
    object_ref_release(v);
    if (ErrorCode()) {
      delete sample;
      return {};
    }
    return ObjectRef{sample, 1};
  }
  argument_kind_error(v, kObjSample, kObjNoType);
  object_ref_release(v);
  return {};
}

// Only the first letter counts, in either case: "right" and "r" both give 2.
int justify_code(const vstring& text) {
  vstring upper = text;
  upper.upr();
  switch (upper.at(0)) {
    case 'R': return 2;
    case 'L': return 0;
    case 'C': return 4;
    default:
      SetError(kErrBadJustification);
      return 4;
  }
}

void argument_kind_error(const ObjectRef& value, int kindA, int kindB) {
  const int type = object_ref_type(value);
  vstring name = capitalised_type_word(type);
  // A string value is described by its type word alone; other objects add their name when they
  // have one.
  if (value.obj && type != kObjStringObj && !value.obj->GetName().isNull())
    name += " \"" + value.obj->GetName() + "\"";
  SetErrorText(kErrWrongKind, name, lower_type_word(kindB == kObjNoType ? kindA : kindB));
}

// "X(1+2)" becomes "X(3)". Anything but exactly one option after a non-empty head returns the text
// unchanged, as does an index that cannot be evaluated; in that case an error raised by the
// evaluation stays pending.
vstring normalize_indexed_name(const vstring& text) {
  vstring head = text;
  vstring options[2];
  if (head.split_options(options, 2) != 1 || head.isNull()) return text;
  const int index = options[0].evaluateToInt();
  if (ErrorCode() || index == INT32_MIN) return text;
  head.paren_int(index);
  return head;
}
