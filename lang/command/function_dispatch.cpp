/*
 * Evaluates a node by the integer in node.kind. dispatch_function tries the fixed switch first,
 * then the ids that yield an empty value, and last the table filled by register_function_family. A
 * handler registered for an id of the first two groups is therefore not reached through it.
 */
#include "lang/command/function_dispatch.h"

#include <string>
#include <unordered_map>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/declarations.h"
#include "lang/command/matrix_eval_compare.h"
#include "lang/command/matrix_eval_members.h"
#include "lang/command/matrix_functions.h"

namespace {

// Built on first use, so handlers can be registered during static initialisation whatever the
// order of the source files.
std::unordered_map<int, FunctionHandler>& handlers() {
  static std::unordered_map<int, FunctionHandler> table;
  return table;
}

constexpr int kFnPi = 845;
constexpr int kNodeMemberCall = 298;  // obj.@member(...) of a user object
constexpr int kFnLog2Pi = 806;

// Ids that produce nothing inside a matrix expression.
bool is_empty_value_id(int id) {
  switch (id) {
    case 1382: case 1434: case 1748: case 1749: case 1750: case 1772: case 1784: case 1787: return true;
    default: return false;
  }
}

}  // namespace

void register_function_family(std::initializer_list<int> ids, FunctionHandler handler) {
  for (int id : ids) {
    if (handler) handlers()[id] = handler;
    else handlers().erase(id);
  }
}

FunctionHandler registered_function_handler(int id) {
  auto it = handlers().find(id);
  return it == handlers().end() ? nullptr : it->second;
}

ObjectRef dispatch_function(Node& node) {
  const int id = node.kind;
  switch (id) {
    case kNodeDisplay: return eval_show(node);
    case kCmpGE: case kCmpLE: case kCmpGT: case kCmpLT:
    case kCmpOr: case kCmpAnd: case kCmpNot:
    case kCmpEq: case kCmpNe: case kCmpNotNA:
      return eval_compare(node);
    case kCmpEqParsed: case kCmpNeParsed: return eval_equality(node);
    case kNodeSizing: return eval_resize(node);
    case kNodeKronecker: return eval_binary_op(node);
    case kNodeNegate: return eval_negate(node);
    case kCmpIsNA: case kCmpIsEmpty: return eval_na_test(node);
    case kCmpEqNA: case kCmpNeNA: return eval_eqna(node);
    case kCmpIIf: return eval_iif(node);
    case kNodeScalarMember: case kNodeMatrixMember: case kNodeFunctionMember: case kNodeMemberCall:
      return eval_object_member(node);
    // The 0 marks the scalar as not owned, so whoever receives the reference does not free it.
    case kFnPi: return ObjectRef{scalar_ring_next(3.141592653589793), 0};
    case kFnLog2Pi: return ObjectRef{scalar_ring_next(1.8378770664093453), 0};
    default: break;
  }
  // Returns empty without setting an error, unlike the unknown id at the end.
  if (is_empty_value_id(id)) return {};
  // Has to precede the lookup, so that the matrix families can enter their routes before the table
  // is searched.
  register_matrix_function_families();
  if (FunctionHandler handler = registered_function_handler(id)) return handler(node);
  SetErrorText(kErrInvalidNode, "", "- node type(" + std::to_string(id) + ")");
  return {};
}
