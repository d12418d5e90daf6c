#pragma once
// The keyed (JSON) form of a workbook: the document of ".wf2" files. Each page is an element of
// "_pages" with its header and structure members and an "_objects" array: first the page's own
// record (marked "_oo": 1), then one object per numeric series, alpha series, named sample and
// matrix, each with "_name", "_type", its attributes and its values under "data"; objects of other
// kinds (tables, spools, ...) hold their own keyed record, read back by the reader registered for
// their record type. Numbers keep
// every bit (NA is written as null and read back as NA; the literal NaN is read as NA too).
#include <cstdint>
#include <memory>

#include "platform/tabrixcommon/vstring.h"

class workbook;

// Writes every page of the book to path through the keyed specification; the target is replaced
// only when the whole document was written. stampSeconds dates the page headers.
bool save_keyed_workbook(workbook& book, const vstring& path, int64_t stampSeconds);

// Reads a keyed workfile into a new workbook; none, with the error set (51 for a damaged file).
std::unique_ptr<workbook> open_keyed_workbook(const vstring& path);
