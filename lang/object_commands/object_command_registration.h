#pragma once
// Registers the commands on the objects of a page: declarations (NEW, SERIES, GROUP, MATRIX, ...),
// GENR, FRML and DATA, STOM and MTOS, COPY, COPYATTR, DELETE, RENAME and PARAM; and the creators of
// the object kinds of the data layer.
void register_object_commands();
