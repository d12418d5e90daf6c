#pragma once
// The keyed form of a frequency specification: an object member of the given name holding the
// frequency as text ("value") and the date of its first period ("start"). Records and the keyed
// file header share it.
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"

void write_keyed_freq_spec(IOSpecification& spec, const FreqSpecRecord& record, const char* name);
// The empty specification (unit 0) when the member is absent or its text names no frequency.
FreqSpecRecord read_keyed_freq_spec(IOSpecification& spec, const char* name);
