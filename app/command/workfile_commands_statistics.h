#pragma once
// The workfile statistics view: a read-only table of the workfile's name, its pages with their
// structure and range, and per page the count of objects of each kind and their data points.
#include <memory>

class DenseTable;
class workbook;

// A fresh table for the book; none while an error is pending.
std::unique_ptr<DenseTable> workbook_statistics_table(workbook& book);
