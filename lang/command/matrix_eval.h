#pragma once
// The evaluator of the language's matrix, scalar and string expressions: it turns a node tree of
// the statement parser into a value, one node at a time. A value (ObjectRef) points at an object
// and says whether the receiver must free it; scalar results come from a ring of 64 Scalars
// that nobody frees.
#include <cstdint>

#include "core/objects/nobject.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "lang/command/node.h"
#include "platform/tabrixcommon/vstring.h"

struct SymbolRecord;

struct ObjectRef {
  object* obj = nullptr;
  int32_t owned = 0;  // 1: the evaluator made the object for this value alone
};

inline void object_ref_clear(ObjectRef& r) { r = ObjectRef{}; }
inline void object_ref_set(ObjectRef& r, object* obj, int32_t owned) { r = ObjectRef{obj, owned}; }
// Frees an owned value (a held object goes to release_object) and empties the record.
void object_ref_release(ObjectRef& r);
// The type code of a value's object (a link's target type), 0 for an empty value.
int object_ref_type(const ObjectRef& r);

// What the evaluator needs of the program around it. The execution handler's owner installs
// the real one; the defaults answer as a program with the object environment's current page,
// no program variables to substitute, no windows and default settings.
class EvaluatorHost {
public:
  virtual ~EvaluatorHost() = default;
  virtual ObjectHolder* CurrentPage();
  // Substitutes braces and program variables in a computed name.
  virtual void SubstituteName(vstring& name) {}
  // The object-name check (letters, digits, "_" and "$"; a letter or "_" first).
  virtual bool IsValidObjectName(const vstring& name) const;
  // The setting "Permissive Math Errors" of the Options section.
  virtual bool PermissiveMathErrors() const { return false; }
  // False while screen updates are frozen.
  virtual bool ScreenUpdateAllowed() const { return true; }
  virtual void StatusLine(const vstring& text);
  virtual void RefreshWindows() {}
  // Opens the object's default view; true when a window now keeps the object.
  virtual bool ShowDefaultView(object& obj) { return false; }
  // Appends a line to the evaluation log window ("Log: Eval").
  virtual void LogEvaluation(const vstring& text) {}
  // Objects of declaration types the matrix layer does not make (TABLE, SVECTOR); null when the
  // type cannot be made here.
  virtual nobject* NewDeclaredObject(int typeId) { return nullptr; }
  // A new sample over the current page set from a specification text (its errors stay pending);
  // null when it cannot be made (error 1324 when the current page is not a workfile page).
  virtual object* NewSample(const vstring& specification);
  // A worker thread's request to evaluate on the interface thread; false when it cannot be sent.
  virtual bool EvaluateOnInterfaceThread(Node& node, ObjectRef& result) { return false; }
  // Whether evaluation runs on the interface thread (workers hand their nodes over).
  virtual bool OnInterfaceThread() const { return true; }
};

EvaluatorHost& evaluator_host();
void set_evaluator_host(EvaluatorHost* host);  // not owned; null restores the default

// The ring of scalar temporaries: the next ring Scalar holding x (valid for 64 further values).
Scalar* scalar_ring_next(double x);
bool in_scalar_ring(const object* obj);

// The one entry: the value of a node (empty after an error).
ObjectRef evaluate_node(Node& node);
// Evaluates child i; a missing child is error 214 "Required argument i+1 missing" when required.
ObjectRef eval_arg(Node& node, int i, bool required);
double eval_arg_double(Node& node, int i, double defaultValue, bool required);
int eval_arg_int(Node& node, int i, int defaultValue, bool required);
vstring eval_arg_string(Node& node, int i, bool required);
// A SAMPLE as it is, or a text made into a new owned sample; other kinds are error 601.
ObjectRef eval_arg_sample(Node& node, int i, bool required);

// The text of a string value (kind 51) or string object (kind 11); error 283/284 otherwise.
vstring object_ref_text(const ObjectRef& r);
// The number of a SCALAR or a numeric text; error 193 (200 for nothing) and NA otherwise.
double object_ref_number(const ObjectRef& r);
bool object_ref_is_number(const ObjectRef& r);
double object_ref_scalar(const ObjectRef& r);
// R 2, L 0, C 4; error 109 and 4 for anything else.
int justify_code(const vstring& text);
// Error 601 for an argument of the wrong kind (expected: kindB, or kindA when kindB is 199).
void argument_kind_error(const ObjectRef& value, int kindA, int kindB);
// Compares an object's type with a declaration type id: error 72 on a mismatch, error 6 for a
// missing object under id 261. 1 when accepted.
int check_declared_type(int typeId, const object* obj);
// "NAME(expression)" with the expression evaluated to an integer: "NAME(n)"; other texts as
// they are.
vstring normalize_indexed_name(const vstring& text);
// A new owned string value holding text.
ObjectRef make_string_value(const vstring& text);

// Node kinds the evaluator serves itself or routes.
inline constexpr int32_t kNodeKronecker = 1300;

// The operator handlers (matrix_eval_operators.cpp).
ObjectRef eval_binary_op(Node& node);
// Scalar arithmetic of two numbers: / by 0 is error 66, an infinite result error 60 (both NA).
double scalar_binary_op(double a, double b, int op);
// The prefix minus of the parser (node kind 1624): a number, or a matrix element by element.
ObjectRef eval_negate(Node& node);
// The element reference name(i[, j]).
ObjectRef eval_element(Node& node);
// The display line "= expression".
ObjectRef eval_show(Node& node);
// Set by the LOGEVAL command for the next display line.
void set_log_evaluation(bool on);
