#pragma once
// The tables an equation shows: the estimation output (header, coefficient rows, statistics
// block), the coefficient covariance matrix and the representations (command, estimation and
// substituted equations).
#include <memory>

#include "core/objects/nobject.h"

class Equation;
class EqEstimates;

// The statistics block of an estimates record from row on: two statistics a row (label and
// value on the left, label and value on the right), closed by a rule row.
class Table;
// twoStage: the "Second-Stage SSR" is shown (two-stage estimators only).
void PutStatisticsBlock(Table& table, int& row, const EqEstimates& results, bool twoStage = false);
// The lag distribution of each PDL term: lag, coefficient, standard error and t-statistic, then
// the sum of the lags.
void PutPdlSection(Table& table, int& row, const EqEstimates& results);

std::unique_ptr<nobject> MakeRepresentationsTable(const Equation& eq);

// The date stamp and the estimation's sample lines ("Sample: ...", "Included observations: ..."),
// left-justified, from row on.
void PutSampleLines(Table& table, int& row, const EqEstimates& results);
