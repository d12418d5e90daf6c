#pragma once
// The stored record of a table object (record kind 57), in the binary form of binary workfiles
// and the keyed form of keyed (JSON) ones.
#include "core/objects/disk_buffer.h"

class DenseTable;
class DenseSheet;

inline constexpr int kRecordTableOld = 29;

class TableRecordIO {
public:
  // Writes the table's record; sheets of more than 5000 cells whose used part is below 80 % of
  // the grid are written trimmed.
  static void Write(DenseTable& table, workIOFile& file, ObjEntry& entry);
  // Builds a frozen sheet from a stored record; null with the error pending on failure.
  static DenseSheet* Read(diskBuffer& buffer, workIOFile& file);
  // Builds a frozen sheet from the positional record of the oldest workfiles (kind 29, read
  // only): its cell records follow the main part as the record's second part.
  static DenseSheet* ReadOld(diskBuffer& buffer, workIOFile& file);

private:
  static void WriteKeyed(DenseTable& table, diskBuffer& buffer);
  static DenseSheet* ReadKeyed(diskBuffer& buffer);
  // Empties a sheet being read and gives it the stored size, extended columns and type.
  static void PrepareSheet(DenseSheet& t, int columns, int rows, int extendedColumns, int type);
};

// Registers the readers of record kinds 57 and 29 with the object transfer.
void register_table_record_reader();
