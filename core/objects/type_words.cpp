/*
 * Maps numeric type codes to the words shown for them, in a long and a short form. A lookup walks
 * the constant table from the top and returns an empty vstring when no row has the code.
 */
#include "core/objects/type_words.h"

namespace {
struct TypeWordRow {
  int code;
  const char* longWord;
  const char* shortWord;
};

// Codes are unique, so row order does not affect the result. Words are not: 4 and 19 both read
// GRAPH, and 44, 212 and 221 read SERIES, so a word cannot be turned back into one code.
constexpr TypeWordRow kRows[] = {
    {0, "ALL", "ALL"},          {1, "SAMPLE", "SMPL"},      {2, "SVECTOR", "SVEC"},
    {3, "EQUATION", "EQN"},     {4, "GRAPH", "GRAPH"},      {5, "TABLE", "TABLE"},
    {6, "TEXT", "TEXT"},        {7, "PROGRAM", "PROG"},     {8, "MODEL", "MODEL"},
    {9, "SYSTEM", "SYS"},       {10, "VAR", "VAR"},         {11, "STRING", "STRING"},
    {12, "POOL", "POOL"},       {13, "SSPACE", "SS"},       {14, "LOGL", "LOGL"},
    {15, "ALPHA", "ALPHA"},     {16, "VALMAP", "VALMAP"},   {17, "FACTOR", "FACTOR"},
    {18, "SPOOL", "SPOOL"},     {19, "GRAPH", "GRAPH"},     {20, "USEROBJ", "USEROBJ"},
    {30, "GROUP+DATA", "GROUP+DATA"}, {34, "GROUP", "GROUP"}, {35, "SCALAR", "SCLR"},
    {36, "MAT/VEC/SYM", "MAT"}, {37, "COEFLIST", "COEFLIST"}, {38, "GROUP", "GROUP"},
    {39, "MATVECLIST", "MATVECLIST"}, {40, "SYM", "SYM"},   {41, "MATRIX", "MATRIX"},
    {42, "VECTOR", "VEC"},      {43, "COEF", "COEF"},       {44, "SERIES", "SERIES"},
    {45, "LINK", "LINK"},       {47, "DIGRAPH", "DIGRAPH"}, {48, "GEOMAP", "GEOMAP"},
    {49, "ROWVECTOR", "ROWVECTOR"}, {51, "STRING", "STRING"}, {52, "FORMULA", "FRML"},
    {53, "DATABASE", "DATABASE"}, {54, "WORKFILE", "WORKFILE"},
    {200, "ENDOG", "ENDOG"},    {201, "EXOG", "EXOG"},      {202, "ADD", "ADD"},
    {203, "OVERRIDE", "OVERRIDE"}, {204, "INNOV", "INNOV"}, {205, "COMMENT", "COMMENT"},
    {206, "ERROR", "ERROR"},    {208, "LINK", "LINK"},      {209, "LINK", "LINK"},
    {210, "FRML", "FRML"},      {211, "FRML", "FRML"},      {212, "SERIES", "SERIES"},
    {221, "SERIES", "SERIES"},  {213, "ALPHA", "ALPHA"},    {222, "ALPHA", "ALPHA"},
};
}  // namespace

vstring object_type_word(int code, bool shortForm) {
  // The short form applies to codes below 55 only: code 3 gives EQUATION or EQN, while the rows
  // from 200 up use longWord whatever shortForm says.
  for (const TypeWordRow& row : kRows)
    if (row.code == code) return vstring((shortForm && code < 55) ? row.shortWord : row.longWord);
  return vstring();
}
