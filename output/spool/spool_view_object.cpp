// Spools as views of the object layer: a spool prints member by member, each member going to
// the printer (or the print redirection) on its own.
#include "output/spool/spool_object.h"
#include "output/spool/spool_printing.h"

void SpoolViewObject::Print(PrintTarget*) { PrintSpool(*this); }
