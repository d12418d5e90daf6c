#pragma once
// The name table of the function opcodes from 25067 on (generated from data/opcode_names.tsv).
// Names are stored without their "@"; opcodes without a name are absent.
#include <cstdint>

struct RpnOpcodeName {
  int32_t opcode;
  const char* name;
};

extern const RpnOpcodeName kRpnFunctionNames[];
extern const int kRpnFunctionNameCount;
