/*
 * The tree is printed by one recursive walk that appends to a shared buffer. Each node is told the
 * priority of the operator around it and its operator depth; from these it decides on its own
 * brackets and spaces. Delimited argument lists start again from zero in both.
 */
#include "libs/tabrixcas/engine/printer.h"

#include <cctype>
#include <cstring>
#include <string>

namespace tabrix::cas {

namespace {

bool continues_name(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' ||
         c == ':' || c == '\\';
}

struct Printer {
  // The buffer may be longer than the text written so far, so length, not its size, marks the end.
  common::work_string out;
  int32_t length = 0;
  int flags;

  void put(const char* s, size_t n) { out.put_run(length, s, n); }
  void put(const std::string& s) { put(s.data(), s.size()); }
  void put(const char* s) { put(s, std::strlen(s)); }

  void arguments(const ENode* n, const char* open, const char* close) {
    put(open);
    for (const ENode* a = n->first; a; a = a->next) {
      if (a != n->first) put(flags ? ", " : ",");
      node(a, 0, 0);
    }
    put(close);
  }

  void node(const ENode* n, int32_t b, int32_t d) {
    const FunctionENode* f = as_call(n);
    if (!f) {
      // A negative constant as the base of a power reads back as a negated power unless it is
      // bracketed.
      bool bracket = b > 600 && !n->prev && n->is_number() && n->is_negative() &&
                     n->type() != NT_RATIONAL;
      if (bracket) put("(");
      put(n->text());
      if (bracket) put(")");
      return;
    }
    const FunctionEntry* e = f->entry;
    // Orders have no place in operator notation, so an operator call that carries them is printed
    // as a function call.
    if (f->orders || e->kind == FK_FUNCTION) {
      put(n->text());
      arguments(n, "(", ")");
      return;
    }
    const char* op = operator_text(e->token);
    int32_t P = e->priority;
    switch (e->kind) {
      case FK_INFIX: {
        // At equal priority, brackets depend on the position: a-(b-c) keeps them as the last
        // operand, while (a-b)-c loses them. Right-associative operators mirror this.
        bool paren = P < b || (P == b && ((e->right_assoc == 1 && !n->prev) ||
                                          (e->right_assoc == 0 && !n->next)));
        // A chain of equal priority directly below the top still counts as outermost, so with
        // flags set the output is a - b - c, but a + b*c.
        int32_t inner = paren ? 0 : (d == 1 && P == b) ? 0 : d;
        // An operator spelled in letters needs spaces in any mode, or it would merge with the
        // names beside it.
        bool spaced = (flags && inner == 0) || std::isalpha(static_cast<unsigned char>(op[0]));
        if (paren) put("(");
        for (const ENode* a = n->first; a; a = a->next) {
          if (a != n->first) {
            // A name (or NA) written right before ":" would take the colon into itself.
            bool guard = op[0] == ':' && length > 0 && continues_name(out.data()[length - 1]);
            if (spaced || guard) put(" ");
            put(op);
            if (spaced || guard) put(" ");
          }
          node(a, P, inner + 1);
        }
        if (paren) put(")");
        return;
      }
      case FK_PREFIX:
      case FK_POSTFIX: {
        bool paren = P < b;
        if (paren) put("(");
        if (e->kind == FK_PREFIX) put(op);
        if (n->first) node(n->first, P, d + 1);
        if (e->kind == FK_POSTFIX) put(op);
        if (paren) put(")");
        return;
      }
      case FK_BRACKET:
        arguments(n, op, operator_text(e->close_token));
        return;
      default:
        return;
    }
  }
};

}  // namespace

common::work_string print_expression(const ENode* node, int flags) {
  Printer p;
  p.flags = flags;
  int32_t nodes = node->type() == NT_FUNCTION ? node->node_count() : 1;
  // Starts with five characters per node, 15 for three nodes; the resize after printing sets the
  // real length.
  p.out = common::work_string::create(static_cast<size_t>(nodes) * 5);
  p.node(node, 0, 0);
  p.out.resize(static_cast<size_t>(p.length));
  return p.out;
}

}  // namespace tabrix::cas
