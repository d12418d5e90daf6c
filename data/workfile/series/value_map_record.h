#pragma once
// The workfile record reader of value maps (record 58); their writer is ValMap::Write.
void register_value_map_record_reader();
