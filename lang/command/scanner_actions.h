#pragma once
// The scanner's token actions for names and literals: they decide, through the keyword tables
// and the program's symbol tables, what a word is, and leave the token's value in the scanner.
// A failure never stops the scanner: it becomes kTokScanError with the error code as value.
#include "platform/tabrixcommon/vstring.h"

class MyScan;

// The token for a name: a function or word operator (value: its id), an @-member (263-265) or
// a name (261), each with its symbol. defaultClass kTokMemberLookup asks for a member of the
// object named before the ".".
int classify_name(MyScan& scanner, const vstring& name, int defaultClass);

// The token for the first word of a statement; nextChar is "=" when an "=" follows it. A
// statement keyword stands unless it is the target of an assignment: an "=" (not "==") follows
// it, after blanks and, for declaration words and matrix procedures, one parenthesised group,
// within the first 254 characters of the rest of the line.
int classify_statement_word(MyScan& scanner, const vstring& name, char nextChar);

// The token for a string literal (260 with the literal's symbol). trim removes blanks at both
// ends; doubleQuotes writes each escaped quote as two double quotes instead of one.
int make_string_literal(MyScan& scanner, const vstring& data, bool trim, bool doubleQuotes);

// make_string_literal, then the closing quote is read: error 102 when the line ended first.
int close_string_literal(MyScan& scanner, const vstring& data);
