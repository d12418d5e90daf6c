#pragma once
// The estimation commands typed without an equation name: LS estimates an untitled equation
// and shows its results; the other estimators of the language are not part of this build.
void register_estimation_commands();
