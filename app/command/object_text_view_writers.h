#pragma once
// The plain-text views of the kinds this build holds: tables in their fixed-width text form,
// matrices, vectors and scalars as a table of numbers, strings, samples, series and groups as
// tables of their observations, value maps as their mapping.
void register_object_text_view_writers();

#include <memory>

class nobject;
class Table;

// The view of an object as a new table object: a copy of a table, the grid of a matrix, series,
// group or value map, or the lines of any other text view one per row. Null with the error set
// when the kind has no text view.
std::unique_ptr<Table> object_view_as_table(nobject& obj);
