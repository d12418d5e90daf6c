#pragma once
// Declarations: a kind word (or NEW and a kind word) and a name create an object of that kind in
// the current page, filled at once for some kinds (GROUP G X Y, SAMPLE S1 @ALL, EQUATION EQ1.LS
// Y C X). Kinds are made through the object creators their subsystems register; series kinds go
// to the series commands. The New Object dialog (NEW alone) takes the program path here.
#include <string>

class ExecutionHandler;
struct CommandParts;

// Indexes of the object-kind name list ("Equation" ... "Program").
enum ObjectKindIndex : int {
  kKindEquation = 0, kKindFactor, kKindGeoMap, kKindGraph, kKindGroup, kKindLogL, kKindMatrix, kKindModel,
  kKindPool, kKindSample, kKindScalar, kKindSeries, kKindSeriesLink, kKindAlpha, kKindSpool, kKindSSpace,
  kKindString, kKindSVector, kKindSystem, kKindTable, kKindText, kKindValMap, kKindVar, kKindUserObj,
  kKindWorkfile, kKindProgram, kKindNone = -1
};

// The kind a declaration word names: the first kind name that begins with the word, so that
// abbreviations work ("S" is Sample, "SE" Series); ALPHA, the matrix words, STATESPACE and LINK
// by name. kKindNone when no kind fits.
int resolve_kind_word(const std::string& word);
// The object type code of a kind (for the matrix kinds, of the word that named it); 0 for none.
int kind_type_code(int kind, const std::string& word);

void declare_object_command(ExecutionHandler& handler, const CommandParts& parts);

void register_object_declaration_commands();
