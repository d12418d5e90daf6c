#pragma once
// The parse tree of program statements and expressions. A node owns its children; symbol
// records belong to the symbol tables. The evaluator and the control-flow code walk these trees.
#include <cstdint>
#include <memory>
#include <vector>

struct SymbolRecord;

// Node kinds besides the operator characters '*', '+', '-', '/', '^' and the function and
// matrix-procedure ids of the keyword tables.
enum NodeKind : int32_t {
  kNodeAssign = '=',           // target, value, then the element indices
  kNodeNumber = 257,
  kNodeElementRef = 259,       // object expression, first index, optional second index
  kNodeString = 260,
  kNodeName = 261,
  kNodeScalarMember = 263,     // object leaf, optional index
  kNodeMatrixMember = 264,     // object leaf
  kNodeFunctionMember = 265,   // object leaf, two arguments
  kNodeDisplay = 267,
  kNodeGE = 269,
  kNodeLE = 270,
  kNodeEQ = 271,               // "=" inside a condition and "=="
  kNodeNE = 272,
  kNodeGT = 273,
  kNodeLT = 274,
  kNodeOr = 275,
  kNodeAnd = 276,
  kNodeNot = 277,
  kNodeSizing = 279,           // declared name leaf, first size, optional second size
  kNodeCall = 281,             // leaf with the routine's symbol, children: arguments
  kNodeFor = 282,              // loop variable, start, end, optional step; or two string leaves
  kNodeIf = 283,
  kNodeWhile = 289,
  kNodeEmpty = 290,
  kNodeArgumentLink = 291,     // only while parsing
  kNodeElse = 1201,
  kNodeEndif = 1202,
  kNodeNext = 1206,
  kNodeParameterList = 1208,   // built by the execution handler for a subroutine header
  kNodeNegate = 1624,
};

// Declared type of number literals.
inline constexpr int32_t kNumberDeclaredType = 1414;

struct Node;

class NodeArray {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  Node* At(int i) const { return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].get() : nullptr; }
  void Append(std::unique_ptr<Node> child) { items_.push_back(std::move(child)); }
  // Hands child i to the caller; its slot becomes null.
  std::unique_ptr<Node> Release(int i) { return std::move(items_[static_cast<size_t>(i)]); }
  void Reverse();

private:
  std::vector<std::unique_ptr<Node>> items_;
};

struct Node {
  double number = 0;                    // value of a number literal
  std::unique_ptr<NodeArray> children;  // null when the node has none
  SymbolRecord* symbol = nullptr;       // name, member or string literal
  int32_t kind = 0;
  // Names: 261 or a declared type id (1401-1429); number literals 1414; other leaves and
  // member nodes their kind; 0 for inner nodes.
  int32_t declared_type = 0;
  int32_t create_flag = 0;              // 1 on the target name of an assignment or declaration

  int ChildCount() const { return children ? children->Count() : 0; }
  Node* Child(int i) const { return children ? children->At(i) : nullptr; }
};

// The node operations build nothing below a node while an error is pending: the children they
// are given are freed instead, so a tree built under an error is incomplete.
std::unique_ptr<Node> make_number_node(double value);
std::unique_ptr<Node> make_node(int32_t kind, std::unique_ptr<Node> a = nullptr, std::unique_ptr<Node> b = nullptr,
                                std::unique_ptr<Node> c = nullptr, std::unique_ptr<Node> d = nullptr,
                                std::unique_ptr<Node> e = nullptr);
// declaredType 0 means the kind.
std::unique_ptr<Node> make_leaf(int32_t kind, SymbolRecord* symbol, int32_t createFlag, int32_t declaredType);
// A member node always has a children array (the object leaf first), even without arguments.
std::unique_ptr<Node> make_member_node(int32_t kind, SymbolRecord* member, std::unique_ptr<Node> objectLeaf,
                                       std::unique_ptr<Node> argument1 = nullptr,
                                       std::unique_ptr<Node> argument2 = nullptr);
void append_child(Node& node, std::unique_ptr<Node> child);
// Child i handed to the caller (its slot cleared); error 214 "Argument <i+1>" when missing, and
// none while an error is pending.
std::unique_ptr<Node> take_child(Node& node, int i);
void reverse_children(Node& node);
// Turns a left-nested chain of argument links into the node's children, in source order.
void attach_arguments(Node& node, std::unique_ptr<Node> list);
