// Declarations, assignment statements and sizing statements of the matrix language.
#include "lang/command/declarations.h"

#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/table_cell_writer.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/symbol_table.h"

namespace {

// The two text kinds are held by different classes, which is why assign_whole stores into them in
// separate branches.
bool is_text_kind(int type) { return type == kObjStringObj || type == kObjString; }

vstring text_of(const ObjectRef& r) { return object_ref_text(r); }

// Kinds made outside the matrix layer come from the creator their subsystem registered.
nobject* new_registered_object(int typeId) {
  ObjectCreateRequest request;
  // Just these two symbol classes map to a type code here; for others the code stays 0 and the
  // result is null, as it is when no creator is registered.
  request.typeCode = typeId == kSymTable ? kObjTable : typeId == kSymSVector ? kObjSVector : 0;
  if (!request.typeCode || !has_object_creator(request.typeCode)) return nullptr;
  return create_object_of_type(request);
}

// Matrix kinds start at the smallest size, one element, and get their real size from a later
// assignment or sizing statement. Other kinds are offered to the host first and to the registered
// creators second. Null means nobody could make the kind; otherwise the caller owns the object
// until a page takes it.
nobject* new_declared_object(int typeId) {
  switch (typeId) {
    case kSymCoef: return new coefficient(1);
    case kSymVector: return new Vector(1, true);
    case kSymMatrix: return new Matrix(1, 1);
    case kSymRowVector: return new Vector(1, false);
    case kSymScalar: return new Scalar(0.0);
    case kSymSym: return new TriangularMatrix(1);
    case kSymString: return new StringObj(vstring());
    default:
      if (nobject* obj = evaluator_host().NewDeclaredObject(typeId)) return obj;
      return new_registered_object(typeId);
  }
}

// The target node's symbol, or for a sizing node its first child's.
SymbolRecord* target_symbol(const Node& target) {
  if (target.symbol) return target.symbol;
  const Node* first = target.Child(0);
  return first ? first->symbol : nullptr;
}

// Program variables are treated apart in eval_assignment: messages use the symbol's name instead
// of the object's, and a whole assignment may resize them even when they have dependents.
bool is_program_variable(const SymbolRecord* s) {
  return s && (s->symbolClass == kSymNumberVariable || s->symbolClass == kSymTextVariable);
}

// The number of a one-element value for a scalar target; false when the value has none.
bool single_number(const ObjectRef& value, double& out) {
  const int type = object_ref_type(value);
  if (type == kObjScalar) {
    out = object_ref_scalar(value);
    return true;
  }
  const BaseMatrix* m = as_matrix(value.obj);
  if (!m) return false;
  // Vector kinds are judged by length, the two-dimensional kinds by both dimensions: a 1x1 matrix
  // gives its number, a 1x3 matrix does not.
  const bool vectorKind = type == kObjVector || type == kObjCoef || type == kObjRowVector;
  const bool squareKind = type == kObjMatrix || type == kObjSym;
  if ((vectorKind && m->Length() == 1) || (squareKind && m->Rows() == 1 && m->Cols() == 1)) {
    out = m->Payload()[0];
    return true;
  }
  return false;
}

// Picks the branch by the target's type, then checks the value's type inside it; a pair that does
// not fit ends in operand_type_error with the target left as it was. The resizeAllowed flag
// matters for matrix targets alone.
void assign_whole(const ObjectRef& targetRef, const ObjectRef& value, bool resizeAllowed) {
  object* target = targetRef.obj;
  const int targetType = object_ref_type(targetRef);
  const int valueType = object_ref_type(value);
  // Series and groups take a matrix's values only through MTOS.
  if (targetType == kObjSeries || (targetType == kObjGroup && is_matrix_type(valueType, true))) {
    SetError(kErrSeriesFromMatrix);
    return;
  }
  // Matrices and groups are copied by AssignFrom, which is told whether the size may change. A
  // scalar is written to every element and the size stays: a 2x3 target set to 5 becomes six
  // fives.
  if (BaseMatrix* m = is_matrix_type(targetType, true) ? as_matrix(target) : nullptr) {
    if (is_matrix_type(valueType, true) || valueType == kObjGroup) m->AssignFrom(value.obj, resizeAllowed, true);
    else if (valueType == kObjScalar) m->Fill(object_ref_scalar(value));
    else operand_type_error('=', valueType, targetType);
    return;
  }
  if (auto* texts = targetType == kObjSVector ? dynamic_cast<vecAlpha*>(target) : nullptr) {
    if (auto* source = valueType == kObjSVector ? dynamic_cast<vecAlpha*>(value.obj) : nullptr) {
      texts->ResizeRows(source->Count());
      texts->CopyTextsFrom(*source);
    } else if (auto* alpha = valueType == kObjAlpha ? dynamic_cast<seriesAlpha*>(value.obj) : nullptr) {
      // An alpha series is first turned into a temporary text vector over the current sample of
      // its own page; the unique_ptr frees that vector after the copy.
      const sample* smpl = alpha->Page() ? alpha->Page()->CurrentSample() : nullptr;
      std::unique_ptr<vecAlpha> converted(smpl ? vecAlpha::FromAlphaSeries(*alpha, *smpl, 0) : nullptr);
      if (converted && texts->ResizeRows(converted->Count())) texts->CopyTextsFrom(*converted);
    } else if (is_text_kind(valueType)) {
      // One text fills all rows, and the row count stays as it is.
      texts->FillAll(text_of(value));
    } else {
      operand_type_error('=', valueType, targetType);
    }
    return;
  }
  // The reverse direction: a text vector is spread over the observations in the current sample of
  // the target's page. Other values, a single text among them, are refused, and so is a target
  // without a page or sample.
  if (auto* alpha = targetType == kObjAlpha ? dynamic_cast<seriesAlpha*>(target) : nullptr) {
    auto* source = valueType == kObjSVector ? dynamic_cast<vecAlpha*>(value.obj) : nullptr;
    const sample* smpl = alpha->Page() ? alpha->Page()->CurrentSample() : nullptr;
    if (source && smpl) source->ToAlphaSeries(*smpl, 0, alpha);
    else operand_type_error('=', valueType, targetType);
    return;
  }
  if (targetType == kObjString) {
    if (is_text_kind(valueType)) static_cast<StringObj*>(target)->SetText(text_of(value));
    else operand_type_error('=', valueType, targetType);
    return;
  }
  if (targetType == kObjScalar) {
    double x = 0;
    // Besides scalars this admits one-element vectors and 1x1 matrices, so s = m works when m
    // holds a single number.
    if (!single_number(value, x)) {
      operand_type_error('=', valueType, targetType);
      return;
    }
    auto* s = static_cast<Scalar*>(target);
    s->SetValue(x);
    if (s->IsMember()) s->MarkModified();
    return;
  }
  if (targetType == kObjStringObj) {
    if (is_text_kind(valueType)) static_cast<StringValue*>(target)->Text() = text_of(value);
    else operand_type_error('=', valueType, targetType);
    return;
  }
  operand_type_error('=', valueType, targetType);
}

// Index child i of an element assignment, 0-based; a text names a row (or column) label.
int assignment_index(Node& node, int i, BaseMatrix* m, bool row) {
  // The index is tried as a number first: X(3) gives 2. A non-numeric error is the signal that the
  // index is a label, so it is cleared and the same child is read again as text. Without a matrix
  // that error stays. Callers must test ErrorCode() before using the result, since after an error
  // the returned number has no meaning.
  const int index = eval_arg_int(node, i, 1, false);
  if (ErrorCode() != kErrNonNumeric || !m) return index - 1;
  ClearError();
  const vstring label = eval_arg_string(node, i, false);
  if (ErrorCode()) return -1;
  return row ? m->RowIndex(label, true) : m->ColumnIndex(label, true);
}

// X(i) = value: observation i (1-based, of the page) of a numeric or alpha series; what reads the
// series is recomputed at that observation only.
void assign_observation(Node& node, series& target, const ObjectRef& value) {
  // Child 2 holds the first index, because child 0 is the target and child 1 the value. X(1)
  // becomes observation 0; the error text adds the 1 back so the user sees the number as written.
  const int obs = eval_arg_int(node, 2, 1, false) - 1;
  if (ErrorCode()) return;
  if (obs < 0 || obs >= target.Length()) {
    SetErrorText(kErrInvalidIndex, vstring("(" + std::to_string(obs + 1) + ")"), "series " + target.GetName());
    return;
  }
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&target)) {
    // The text is fetched and checked before the store, so a value that cannot be read as text
    // leaves the old observation in place.
    const vstring text = text_of(value);
    if (ErrorCode()) return;
    alpha->SetText(obs, text);
  } else {
    const double x = object_ref_type(value) == kObjScalar ? object_ref_scalar(value) : object_ref_number(value);
    if (ErrorCode()) return;
    // SetValue can refuse the change; that is reported as an object that may not be modified, and
    // nothing is marked or announced.
    if (!target.SetValue(obs, x)) {
      SetErrorText(kErrMayNotModify, target.GetName(), "");
      return;
    }
    target.MarkModified();
  }
  // Must come after the store, because what depends on the series is recomputed from the new
  // value.
  notify_observation_changed(target, obs);
}

// Children 2 and 3 of the node are the one or two indices. The target is tried as text vector,
// table, series and then matrix, and the first match finishes the work; a target that matches none
// gets the no-elements error. In each route the indices and the value are checked before the
// write, so an error leaves the element unchanged.
void assign_element(Node& node, const ObjectRef& targetRef, const ObjectRef& value, const vstring& name) {
  const int targetType = object_ref_type(targetRef);
  BaseMatrix* m = is_matrix_type(targetType, true) ? as_matrix(targetRef.obj) : nullptr;
  if (targetType == kObjStringObj) {
    SetErrorText(kErrStringElements, name, "");
    return;
  }
  if (auto* texts = targetType == kObjSVector ? dynamic_cast<vecAlpha*>(targetRef.obj) : nullptr) {
    const int row = eval_arg_int(node, 2, 1, false) - 1;
    if (ErrorCode() || !texts->CheckRow(row, true)) return;
    const vstring text = text_of(value);
    if (!ErrorCode()) texts->SetString(row, text);
    return;
  }
  if (auto* cells = dynamic_cast<TableCellWriter*>(targetRef.obj)) {
    const int row = eval_arg_int(node, 2, 1, false) - 1;
    // Without a second index the first column is meant. T(2,3) gives row 1 and column 2, and the
    // cell methods take the column before the row.
    const int col = node.Child(3) ? eval_arg_int(node, 3, 1, false) - 1 : 0;
    if (ErrorCode()) return;
    const int valueType = object_ref_type(value);
    if (valueType != kObjScalar && !is_text_kind(valueType)) {
      SetError(kErrNotCellValue);
      return;
    }
    if (!cells->AcceptsCell(col, row, true)) return;
    if (valueType == kObjScalar) cells->WriteCellNumber(col, row, object_ref_scalar(value));
    else cells->WriteCellText(col, row, text_of(value).str());
    return;
  }
  // A series has one dimension, so this route is taken just when no second index is given.
  if (auto* target = dynamic_cast<series*>(targetRef.obj); target && !node.Child(3) &&
                                                         (targetType == kObjSeries || targetType == kObjAlpha)) {
    assign_observation(node, *target, value);
    return;
  }
  if (!m) {
    SetErrorText(kErrNoElements, "", name);
    return;
  }
  // The single index of a row vector counts along its columns, so a label there is looked up among
  // the column labels. A second index on a row vector gets no matrix to search, so a label in it
  // stays a non-numeric error.
  const bool rowVector = targetType == kObjRowVector;
  const int first = assignment_index(node, 2, m, !rowVector);
  if (ErrorCode()) return;
  const int second = node.Child(3) ? assignment_index(node, 3, rowVector ? nullptr : m, false) : 0;
  if (ErrorCode()) return;
  // The column goes first in these calls: X(2,3) on a matrix gives first = 1 and second = 2,
  // checked and stored as (2, 1).
  if (!m->CheckIndex(second, first, true)) return;
  const double x = object_ref_type(value) == kObjScalar ? object_ref_scalar(value) : object_ref_number(value);
  if (ErrorCode()) return;
  *m->Element(second, first) = x;
  m->MarkModified();
}

}  // namespace

// Runs in steps that each stop on an error: find the page, settle the name, create the object,
// store it in the page, then bind the symbol to it. The page keeps the object, so the returned
// reference is not owned.
ObjectRef eval_declaration(Node& leaf) {
  if (ErrorCode()) return {};
  EvaluatorHost& host = evaluator_host();
  ObjectHolder* page = host.CurrentPage();
  if (!page) {
    SetError(kErrNoWorkfile);
    return {};
  }
  SymbolRecord* s = leaf.symbol;
  if (!s) {
    SetError(kErrInternalProgram);
    return {};
  }
  vstring name = s->name;
  // Substitution works on the local copy. The symbol keeps its unsubstituted name, so running the
  // same line again can yield a different object name.
  if (s->referencedClass) host.SubstituteName(name);
  if (ErrorCode()) return {};
  name.upr();
  if (name.isNull()) {
    SetErrorText(kErrEmptySubstitution, s->name, "");
    return {};
  }
  if (!host.IsValidObjectName(name)) {
    SetErrorText(kErrIllegalName, name, "");
    return {};
  }
  // A leaf whose declared type is still a plain name carries no declaration word, so it is
  // reported as an unknown command.
  if (leaf.declared_type == kNodeName) {
    SetErrorText(kErrUndefinedCommand, name, "");
    return {};
  }
  nobject* obj = new_declared_object(leaf.declared_type);
  if (!obj) {
    SetErrorText(kErrNotCreatedInvalid, name, vstring(std::to_string(leaf.declared_type)));
    return {};
  }
  // Until RenameIn succeeds the object belongs to this function and has to be deleted on failure.
  // An error that is already set is kept; the illegal-name error is used just when the failure
  // gave no reason of its own.
  if (ErrorCode() || !obj->RenameIn(page, name, true, true)) {
    delete obj;
    if (!ErrorCode()) SetErrorText(kErrIllegalName, name, "");
    return {};
  }
  if (host.ScreenUpdateAllowed()) host.RefreshWindows();
  // The use is counted for the pointer the symbol is about to keep. ClearBinding has to run before
  // the two assignments below, or it would act on the new binding instead of the old one.
  obj->AddUse();
  s->ClearBinding();
  s->boundObject = obj;
  s->boundPage = page;
  // For a symbol with a substituted name the type goes into referencedClass, and only while that
  // is undefined; its own symbolClass is untouched. Other symbols take the declared type as their
  // class.
  if (s->referencedClass) {
    if (s->referencedClass == kSymUndefined) s->referencedClass = leaf.declared_type;
  } else {
    s->symbolClass = leaf.declared_type;
  }
  host.StatusLine(name + " successfully created");
  return ObjectRef{obj, 0};
}

ObjectRef eval_assignment(Node& node) {
  // At most four children: target, value and two indices.
  if (node.ChildCount() > 4) {
    SetError(kErrTooManyArguments);
    return {};
  }
  EvaluatorHost& host = evaluator_host();
  // The value is evaluated before the target. Its failure is noted at once, because after the
  // target's evaluation ErrorCode() no longer tells which of the two failed.
  ObjectRef value = eval_arg(node, 1, true);
  const bool failedValue = ErrorCode() != 0;
  ObjectRef target = eval_arg(node, 0, true);
  const Node* targetNode = node.Child(0);
  SymbolRecord* s = targetNode ? target_symbol(*targetNode) : nullptr;
  int32_t symbolClass = s ? s->symbolClass : 0;
  if (failedValue) symbolClass = kSymUndefined;
  if (!ErrorCode() && target.obj) {
    const bool programVariable = is_program_variable(s);
    const vstring name = programVariable ? s->name : target.obj->GetName();
    if (!target.obj->CanModify()) {
      // When both sides are the same object there is nothing to copy, and the statement succeeds
      // without touching it.
      SetErrorText(kErrMayNotModify, name, "");
    } else if (value.obj != target.obj) {
      if (node.ChildCount() < 3) {
        const auto* named = dynamic_cast<const nobject*>(target.obj);
        const bool inUse = named && named->HasDependents();
        // A named object that others depend on is not allowed to change size here, unless it is a
        // program variable.
        assign_whole(target, value, programVariable || !inUse);
        if (!ErrorCode()) host.StatusLine(name + " successfully computed");
      } else {
        assign_element(node, target, value, name);
      }
    }
  }
  if (symbolClass == kSymUndefined) host.RefreshWindows();
  // The value is released on success and failure alike. The target is released on failure alone;
  // on success it is handed back with owned 0.
  object_ref_release(value);
  if (ErrorCode()) {
    object_ref_release(target);
    return {};
  }
  return ObjectRef{target.obj, 0};
}

// Children 1 and 2 are the sizes, child 0 the object. The sizes are read before the target, and a
// failure in any of them leaves the object's size unchanged.
ObjectRef eval_resize(Node& node) {
  if (node.ChildCount() > 3) {
    SetError(kErrTooManyArguments);
    return {};
  }
  const int first = eval_arg_int(node, 1, 1, false);
  const int second = eval_arg_int(node, 2, 1, false);
  ObjectRef target = eval_arg(node, 0, true);
  if (!ErrorCode() && target.obj) {
    const int type = object_ref_type(target);
    if (BaseMatrix* m = is_matrix_type(type, true) ? as_matrix(target.obj) : nullptr) {
      // Resize takes columns before rows. A matrix sized (2,3) arrives as first = 2 and second = 3
      // and becomes Resize(3, 2); a row vector uses the first size as its columns, and a SYM uses
      // it for both dimensions.
      if (type == kObjRowVector) m->Resize(first, 1, 0.0, true);
      else if (type == kObjSym) m->Resize(first, first, 0.0, true);
      else m->Resize(second, first, 0.0, true);
    } else if (auto* named = dynamic_cast<nobject*>(target.obj)) {
      resize_object(*named, first, second);
    }
  }
  if (ErrorCode()) {
    object_ref_release(target);
    return {};
  }
  EvaluatorHost& host = evaluator_host();
  if (target.obj && host.ScreenUpdateAllowed()) host.StatusLine(target.obj->GetName() + " successfully sized");
  return target;
}

ObjectRef copy_object_value(const ObjectRef& value) {
  if (ErrorCode()) return {};
  const int type = object_ref_type(value);
  const BaseMatrix* m = as_matrix(value.obj);
  const bool copyable = type == kObjCoef || type == kObjVector || type == kObjRowVector || type == kObjMatrix ||
                        type == kObjSym;
  // The type list is needed besides the null test, because other kinds may also present themselves
  // as a matrix.
  if (!m || !copyable) {
    operand_type_error('(', type, kObjMatrix);
    return {};
  }
  // Owned 1 hands the clone to the caller, who has to release it; the source reference is neither
  // changed nor released.
  return ObjectRef{m->Clone(), 1};
}
