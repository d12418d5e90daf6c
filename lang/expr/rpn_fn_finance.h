#pragma once
// Financial functions of expressions: annuity arithmetic (@PV, @PMT, @FV, @NPER, @RATE with
// optional future value and payment timing) and list membership of a number (@INLIST).
#include <cstdint>

bool rpn_is_finance_opcode(int32_t op);
// The value of finance opcode op from its arguments (args[0] first). @INLIST's list argument is
// a string value of the per-thread string stack.
double rpn_finance_value(int32_t op, const double* args);

// The five-argument annuity routines (the shorter forms pass fv = 0 and type = 0); type counts
// as 1 when it is nonzero or NA. A present value and the payments that repay it share a sign.
double annuity_pv(double rate, double nper, double pmt, double fv, double type);
double annuity_pmt(double rate, double nper, double pv, double fv, double type);
double annuity_fv(double rate, double nper, double pmt, double pv, double type);
double annuity_nper(double rate, double pmt, double pv, double fv, double type);
double annuity_rate(double nper, double pmt, double pv, double fv, double type);
