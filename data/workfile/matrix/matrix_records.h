#pragma once
// The stored form of matrix objects in workfile files: a data record whose type is the kind's
// record data code (12 COEF, 13 MATRIX, 14 VECTOR and ROWVECTOR, 15 SYM), holding the 22-byte
// dimension block and then the stored doubles, a missing element written as kStoredNA.
#include "core/objects/object.h"

class diskBuffer;

// The object of a matrix record (null with an error pending when the record is damaged).
object* read_matrix_record(diskBuffer& buffer, workIOFile& file, bool embedded);
// Registers the reader for the four record types; called once at start-up.
void register_matrix_record_readers();
