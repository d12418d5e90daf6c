#pragma once
// The workfile records of spools (type 107) and folders (type 168). Members of the older kinds
// (type codes up to 48) are stored in order in the first list; folders and later kinds go to a
// second list with their positions, so an older reader still gets the old kinds in order.
class diskBuffer;
class workIOFile;
class ObjEntry;
class SpoolViewObject;

inline constexpr int kSpoolSecondListType = 48;
// Files up to this version lack the editable flag in their style word.
inline constexpr int kSpoolEditableFlagVersion = 801078;

class SpoolRecordIO {
public:
  static void Write(SpoolViewObject& spool, workIOFile& file, ObjEntry& entry);
  static SpoolViewObject* Read(diskBuffer& buffer, workIOFile& file);
};

// Registers the readers of both record types with the workfile reader.
void register_spool_record_readers();
