#pragma once
// The @genr step of an import evaluates an assignment in the source page. The expression engine
// lives above the data layer; it installs the evaluator at start-up.
#include "platform/tabrixcommon/vstring.h"

class series;
class workfile;

// Evaluates the assignment over every observation of page; target receives the assigned series
// (null when the target is not a series). False with the thread error set.
using ImportGenrEvaluator = bool (*)(workfile& page, const vstring& assignment, series** target);
void set_import_genr_evaluator(ImportGenrEvaluator evaluator);
ImportGenrEvaluator import_genr_evaluator();
