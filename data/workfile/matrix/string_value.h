#pragma once
// The evaluator's own string value (type 51): literals and string results, owning their text or
// pointing at a caller's (a "%" program variable's text).
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"

class StringValue : public vstring_tb {
public:
  StringValue() = default;
  explicit StringValue(const vstring& text) { own_ = text; }
  // Over a caller's string: not copied, not owned.
  explicit StringValue(vstring& caller, bool) : vstring_tb(caller) {}
  int TypeCode() const override { return kObjStringObj; }
  vstring TypeWord() const override { return vstring("STRING"); }
};
