#pragma once
// The workfile statistics view: a read-only table of the workfile's name, its pages with their
// structure and range, and per page the count of objects of each kind and their data points; and
// WFSTATS, which shows it.
#include <memory>

class DenseTable;
class ExecutionHandler;
class workbook;
struct CommandParts;

// A fresh table for the book; none while an error is pending.
std::unique_ptr<DenseTable> workbook_statistics_table(workbook& book);

// WFSTATS [name] [(out=table)]: the statistics of the named open workfile (made current), else of
// the current one, as a table the session host shows, kept as a table object of the current page
// when an output name is given.
void wfstats_command(ExecutionHandler& handler, const CommandParts& parts);
