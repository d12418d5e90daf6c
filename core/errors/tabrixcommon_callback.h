#pragma once
// The program's side of the common library: tabrixcommonCallback serves the library from the
// error state, the scratch strings and the settings. It is installed before main runs.
#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/vstring.h"

extern ITabrixCommonCallback& tabrixcommonCallback;

// The expression evaluator behind vstring::evaluate (registered by the expression engine).
// Without one, a text must be a plain number; anything else gives NA and error 14 ("Syntax error") with the detail in "text".
using TextEvaluator = double (*)(const char* text, bool* usesSeries);
void set_text_evaluator(TextEvaluator evaluator);

// Answers the library's setting keys (registered by the settings layer); without one, every
// key gives an empty text.
using CommonSettingReader = void (*)(const char* key, vstring& out);
void set_common_setting_reader(CommonSettingReader reader);
