#pragma once
// The colour map fields of series and group records: the "has color map mgr" flag (binary form
// only; the keyed form has the member or not) and the manager as a child record.
#include <memory>

class ColorMapMgr;
class diskBuffer;

void register_color_map_record_readers();
void put_color_map_mgr(diskBuffer& b, ColorMapMgr* mgr);
// The manager stored in the record, or null when there is none (or it is of an unknown type).
std::unique_ptr<ColorMapMgr> get_color_map_mgr(diskBuffer& b);
