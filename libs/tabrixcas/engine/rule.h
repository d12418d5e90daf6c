#pragma once
// Rules and the rewrite engine. A rule is tried on a call of the entry it is registered on; it
// either changes the tree and returns non-zero, or leaves it untouched and returns 0. A rule that
// replaces the call stores the replacement through the node reference it was given.
#include <cstdint>

#include "libs/tabrixcas/engine/enode.h"

namespace tabrix::cas {

class ExprParser;

class Rule {
 public:
  explicit Rule(uint32_t rule_mask) : mask(rule_mask) {}
  virtual ~Rule() = default;
  virtual int apply(ENode** node) = 0;
  Rule* next = nullptr;
  uint32_t mask;
};

// A rule given as data: a pattern with numbered wildcards #0..#9 and a replacement template.
class PatternRule final : public Rule {
 public:
  PatternRule(ExprParser& parser, const char* pattern, const char* replacement, uint32_t mask);
  ~PatternRule() override;
  int apply(ENode** node) override;
  const ENode* pattern() const { return pattern_; }
  const ENode* replacement() const { return replacement_; }

 private:
  ENode* pattern_;
  ENode* replacement_;
};

inline constexpr int kBindingSlots = 10;

// Structural match with repeated wildcards demanding equal subtrees; bound slots hold a reference.
bool match_pattern(ENode* x, const ENode* pattern, ENode** bindings);
// Replaces x by a copy of the template with the bindings; returns the node now in x's place.
ENode* substitute(ENode* x, const ENode* templ, ENode** bindings);
void release_bindings(ENode** bindings);

// Rewrites the tree held in *root with the passes of the mask (2 preparation, then the main
// pass, then 4 presentation). The slot keeps one reference. A rewrite that exceeds the engine's
// budget (steps or depth) replaces the tree by an error node.
void evaluate(ENode** root, uint32_t mask);
// One fixed-point pass over a node; returns the node standing in its place.
ENode* rewrite(ENode* n, uint32_t mask);

// Limits of one evaluation: rule applications and nesting depth of the driver.
inline constexpr int64_t kRewriteStepLimit = 2000000;
inline constexpr int32_t kRewriteDepthLimit = 6000;
// Largest number of nodes that one expansion rule may create.
inline constexpr int64_t kExpansionNodeLimit = 200000;

inline constexpr const char* kTooComplexMessage = "expression too complex to simplify";

}  // namespace tabrix::cas
