#pragma once
// Token numbers that the statement scanner hands to the statement parser, and the semantic value
// that travels with each token. Single-character operators use their character code.
#include <cstdint>

struct SymbolRecord;

enum TokenNumber : int32_t {
  kTokEnd = 0,
  kTokLParen = '(',
  kTokRParen = ')',
  kTokStar = '*',
  kTokPlus = '+',
  kTokComma = ',',
  kTokMinus = '-',
  kTokDot = '.',
  kTokSlash = '/',
  kTokEquals = '=',
  kTokCaret = '^',
  kTokNumber = 257,
  kTokDeclType = 258,      // MATRIX, SCALAR, ... (value: the type id)
  kTokString = 260,
  kTokName = 261,
  kTokMemberLookup = 262,  // asked of the symbol layer for a word after "."; never returned
  kTokSMember = 263,       // @-member with a scalar value
  kTokMMember = 264,       // @-member with a matrix value
  kTokFMember = 265,       // member called with two arguments
  kTokEol = 266,
  kTokDisplay = 267,       // "=" that begins a statement
  kTokGE = 269,
  kTokLE = 270,
  kTokEqEq = 271,
  kTokNE = 272,
  kTokGT = 273,
  kTokLT = 274,
  kTokOr = 275,
  kTokAnd = 276,
  kTokNot = 277,
  kTokMatProc = 278,       // RNORM, ROWPLACE, ... (value: the procedure id)
  kTokScanError = 280,     // a failed token (value: the error code); no grammar rule accepts it
  kTokCall = 281,
  kTokFor = 282,
  kTokIf = 283,
  kTokStep = 284,
  kTokBlockWord = 285,     // ELSE, ENDIF, NEXT (value: the statement id)
  kTokThen = 286,
  kTokTo = 287,
  kTokWhile = 289,
  kTokFunc = 293,          // function with an argument list (value: the function id)
  kTokFunc0 = 294,         // function without arguments (value: the function id)
  kTokBareNrnd = 1313,     // the bare words NRND and RND of the function table
  kTokBareRnd = 1319,
  kTokCommandWord = 2000,
};

// The driver's result after a failure it cannot recover from (out of memory).
inline constexpr int32_t kLexFatal = -2;

// The semantic value of the token just scanned.
struct TokenValue {
  enum Kind : int32_t { kNone = -1, kSymbol = 1, kInteger = 2, kDouble = 3 };
  int32_t kind = kNone;
  SymbolRecord* symbol = nullptr;
  int32_t integer = 0;
  double number = 0;

  static TokenValue OfSymbol(SymbolRecord* s) { TokenValue v; v.kind = kSymbol; v.symbol = s; return v; }
  static TokenValue OfInteger(int32_t i) { TokenValue v; v.kind = kInteger; v.integer = i; return v; }
  static TokenValue OfDouble(double d) { TokenValue v; v.kind = kDouble; v.number = d; return v; }
};
