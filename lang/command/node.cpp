/*
 * Builds the nodes of the parse tree and moves children between them, with ownership passed along
 * in unique_ptr. The functions that attach children look at the pending error first and then let
 * the children they were given be destroyed. attach_arguments uses append_child and
 * reverse_children to turn the parser's chain of links into a plain list.
 */
#include "lang/command/node.h"

#include <algorithm>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

void NodeArray::Reverse() { std::reverse(items_.begin(), items_.end()); }

std::unique_ptr<Node> make_number_node(double value) {
  auto node = std::make_unique<Node>();
  node->kind = kNodeNumber;
  node->number = value;
  node->declared_type = kNumberDeclaredType;
  return node;
}

std::unique_ptr<Node> make_node(int32_t kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b,
                                std::unique_ptr<Node> c, std::unique_ptr<Node> d, std::unique_ptr<Node> e) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  if (ErrorCode() || !(a || b || c || d || e)) return node;  // the given children die here
  node->children = std::make_unique<NodeArray>();
  // Null arguments are skipped, so later children move up: a and c without b end up at positions 0
  // and 1.
  for (std::unique_ptr<Node>* child : {&a, &b, &c, &d, &e}) {
    if (*child) node->children->Append(std::move(*child));
  }
  return node;
}

std::unique_ptr<Node> make_leaf(int32_t kind, SymbolRecord* symbol, int32_t createFlag, int32_t declaredType) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  node->symbol = symbol;
  node->create_flag = createFlag;
  node->declared_type = declaredType ? declaredType : kind;
  return node;
}

std::unique_ptr<Node> make_member_node(int32_t kind, SymbolRecord* member, std::unique_ptr<Node> objectLeaf,
                                       std::unique_ptr<Node> argument1, std::unique_ptr<Node> argument2) {
  auto node = make_leaf(kind, member, 0, kind);
  if (ErrorCode()) return node;
  node->children = std::make_unique<NodeArray>();
  for (std::unique_ptr<Node>* child : {&objectLeaf, &argument1, &argument2}) {
    if (*child) node->children->Append(std::move(*child));
  }
  return node;
}

void append_child(Node& node, std::unique_ptr<Node> child) {
  if (ErrorCode()) return;
  if (!node.children) node.children = std::make_unique<NodeArray>();
  node.children->Append(std::move(child));
}

std::unique_ptr<Node> take_child(Node& node, int i) {
  if (i < 0 || i >= node.ChildCount()) {
    SetErrorText(kErrRequiredArgument, vstring("Argument " + std::to_string(i + 1)), "");
    return nullptr;
  }
  if (ErrorCode()) return nullptr;
  // The slot stays in the array as null, so ChildCount() does not change and taking the same child
  // twice gives null without an error.
  return node.children->Release(i);
}

void reverse_children(Node& node) {
  if (!ErrorCode() && node.children) node.children->Reverse();
}

void attach_arguments(Node& node, std::unique_ptr<Node> list) {
  if (ErrorCode()) return;  // the list is freed
  // For the arguments a, b, c the chain is link(link(a, b), c). The loop takes c, then b, and the
  // last step takes a, so the children must be reversed at the end.
  while (list && list->kind == kNodeArgumentLink) {
    if (list->ChildCount() == 2) append_child(node, list->children->Release(1));
    // The left part is taken out before list moves on, because that assignment frees the link and
    // whatever it still holds.
    std::unique_ptr<Node> rest = list->ChildCount() >= 1 ? list->children->Release(0) : nullptr;
    list = std::move(rest);
  }
  if (list) append_child(node, std::move(list));
  // This reverses all children of the node, so the node must have none before the call if their
  // order matters.
  reverse_children(node);
}
