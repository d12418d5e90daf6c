#pragma once
// Record type codes: the 16-bit code in every record header that names the class of a record.
inline constexpr int kRecordTypeCount = 191;  // codes 0 to 190; 190 is the end mark

enum RecordType : int {
  kRecNone = 0,
  kRecNobTable = 1,
  kRecVstring = 3,
  kRecWorkfile = 4,
  kRecCommand = 8,
  kRecTriMatrix = 15,
  kRecDblArray = 16,
  kRecGraphAttributes4 = 47,
  kRecExtended = 55,
  kRecGraphAttributes6 = 78,
  kRecDirectedGraph = 147,
};

// The keyed spelling of a code (empty outside the table).
const char* record_type_name(int code);
// The code of a keyed spelling, compared without case; 0 when unknown.
int record_type_code(const char* name);
