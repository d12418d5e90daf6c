#pragma once
// PARAM C(1) 0.5 C(2) 2: starting values of coefficients.
void register_param_command();
