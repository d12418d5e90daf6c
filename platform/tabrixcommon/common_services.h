#pragma once
// Small services of the common library: folder test, debug output and the date-order hint.
#include "platform/tabrixcommon/vstring.h"

// Date-order hints (the date-order setting 0, 1, 2).
inline constexpr int kDateHintMonthFirst = 0x4000012;
inline constexpr int kDateHintDayFirst = 0x4000024;
inline constexpr int kDateHintYearFirst = 0x4000018;

// True when path names an existing folder.
bool CheckDirExists(const char* path);
// Writes a line for developers to stderr when TABRIX_DEBUG is set in the environment.
void DebugOutput(const char* text);
// The date-order hint used when the common library reads dates; CommonDateHint reads it back
// (month first until set).
void SetCommonDateHint(int hint);
int CommonDateHint();
