#pragma once
// The fixed vocabulary of the command and program language. Each table is generated at build
// time from a data file under lang/command/data/ and never changes while the program runs.
// Entries: word (upper case), kind = the token a search returns, code = the finer id, flags.
#include "core/objects/object.h"

// Command words (token and id 2000), sorted by name_compare.
extern const KeywordTable kCommandWords;
// Words that begin a program statement: CALL, FOR, IF, WHILE, ELSE/ENDIF/NEXT, declaration
// types (token 258, id = type id) and matrix procedures (token 278, id 600-643).
extern const KeywordTable kStatementKeywords;
// Built-in functions (token 293 with arguments, 294 without; id = function id) and the word
// operators AND, OR, NOT, STEP, THEN, TO.
extern const KeywordTable kFunctionWords;
// Statistics that can be named as @-members of an equation (tokens 263 and 264).
extern const KeywordTable kEquationMembers;
// Type words of subroutine parameters (token = id = type id 1401-1429).
extern const KeywordTable kObjectTypeWords;
// View and procedure words of the ".dbu" object window; a search that finds none gives
// kWindowWordNoMatch.
extern const KeywordTable kWindowWords;
inline constexpr int kWindowWordNoMatch = -1;
// Members of user objects.
extern const KeywordTable kUserObjectMembers;
// The type word of a user object whose class name is empty.
inline constexpr const char* kUserObjectTypeWord = "UserObj";

// Listing flags of command words and functions: 1 or 2 leave the entry out of the reference
// listing; 4 lists it with "#" and its flags value.
inline constexpr int kKeywordUnlisted1 = 1;
inline constexpr int kKeywordUnlisted2 = 2;
inline constexpr int kKeywordListedWithFlags = 4;
