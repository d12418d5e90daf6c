#pragma once
// Categorical regressors: an @EXPAND(A, B, ...) term of a list specification stands for one 0/1
// dummy per combination of category values that occurs in the sample (or the product of an
// expression with each dummy, as in X*@EXPAND(A)).
#include <string>

#include "platform/tabrixcommon/vstring.h"

class var_list;
class workfile;

inline constexpr int kMaxExpandCategories = 20;

// Splits a term into the text before "@EXPAND", the "@EXPAND( ... )" part and the text after
// it, wrapping the outer parts in parentheses when the dummy sits inside an expression. False,
// with error 14, for a missing or unmatched parenthesis; a text without "@EXPAND" leaves the
// expand part empty.
bool split_expand(const std::string& text, std::string& expand, std::string& prefix, std::string& suffix);

// The category combinations of a list of category series over the page (restricted by the sample
// text, not trimmed), each as "(NAME =value AND ...) "; display receives the readable forms
// "(NAME = value, ...) ". Empty with error 1065 for a value with a fraction.
vstring category_conditions(workfile& page, const vstring& categories, const vstring& sampleText, vstring* display);
// The combinations of the list's own members (without lags) as conditions "NAME=value AND ...",
// quoted when they hold a blank, blank-separated: over the current sample, or over the sample text
// trimmed to rows where every member has a value. Error 1070 for more than 20 members.
vstring category_list(const var_list& list, const vstring& sampleText);
