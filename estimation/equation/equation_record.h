#pragma once
// The stored record of an equation (record type 183): specification, method, options, sample
// and, when estimated, the whole estimates record, so that a reopened workfile shows the same
// results without estimating again.
#include <string>

class Equation;

// The equation's state as bytes, and back; Decode refuses (false) anything that does not hold
// exactly one well-formed record.
std::string EncodeEquation(const Equation& eq);
bool DecodeEquation(const std::string& bytes, Equation& eq);

// Registers the equation kind: its creator for declarations and its record reader.
void register_equation_kind();
