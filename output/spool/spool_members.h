#pragma once
// Addressing spool members from commands: member paths ("3", "T1", "INNER/T2", "FOLDER/A")
// and the spool's data members @COUNT, @TOTALCOUNT, @OBJNAME and @OBJTYPE.
#include <string>

class SpoolViewObject;

struct SpoolMemberRef {
  SpoolViewObject* spool = nullptr;  // the spool whose list holds the member
  int index = -1;
};

// A number n names entry n - 1 of the list; names are matched component by component, child
// spools and folders resolving the rest. Not found: error 1548 and an empty reference.
SpoolMemberRef ResolveMemberPath(SpoolViewObject& spool, const std::string& path);
// Entries that are not spools, counting child spools' members (a folder and each child count 1).
int TotalCount(SpoolViewObject& spool);
// "GRAPH", "TABLE", "TEXT", "SPOOL", "FOLDER" or "UNKNOWN".
std::string MemberTypeName(int typeCode);

// The data members; numeric results in number, texts in text. False with the error pending.
struct SpoolDataValue {
  bool isText = false;
  double number = 0;
  std::string text;
};
bool SpoolDataMember(SpoolViewObject& spool, const std::string& member, const std::string& argument,
                     SpoolDataValue& out);
