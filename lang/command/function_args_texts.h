#pragma once
// Text results of element-wise functions: an svector when an argument is vector-like, else a
// string value; empty on error (the partly filled svector is freed).
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args.h"

template <class F>
ObjectRef element_texts(ElementArgs& args, F compute) {
  if (ErrorCode()) return {};
  vecAlpha* out = args.AnyVectorLike() ? new vecAlpha(args.Length(), 1) : nullptr;
  vstring single;
  for (int e = 0; e < args.Length() && !ErrorCode(); ++e) {
    args.Load(e);
    const vstring text = compute(args);
    if (out) out->Set(e, text, true);
    else single = text;
  }
  if (ErrorCode()) {
    delete out;
    return {};
  }
  if (out) return ObjectRef{out, 1};
  return make_string_value(single);
}

// A function of exactly one text argument, element by element (215 and 216 for other counts).
template <class F>
ObjectRef element_text_function(Node& node, F compute) {
  if (!check_argument_count(node, 1, 1)) return {};
  ElementArgs args(node, {kSpecText}, 1);
  return element_texts(args, [&compute](ElementArgs& a) { return compute(a.Text(0)); });
}
