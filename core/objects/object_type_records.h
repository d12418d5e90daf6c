#pragma once
// The records that all objects of one type share: the type's view and procedure keywords, its own
// member table, an extra member table (equations and pools) and the evaluation of its own members.
// The object base sits below the layers that own the vocabulary and the data of most types, so
// those layers register the records at start-up; an object looks its record up by type code.
#include "core/objects/object.h"

class nobject;

// Fills result with the value of a member the type owns; false when code is not one of them (the
// common members then decide).
using MemberValueFunction = bool (*)(nobject& obj, MemberResult& result, const vstring& word,
                                     const vstring& argument, int code);

struct ObjectTypeRecord {
  const KeywordTable* keywords = nullptr;
  const KeywordTable* members = nullptr;
  const KeywordTable* extraMembers = nullptr;
  MemberValueFunction memberValue = nullptr;
};

// Replaces the record of a type code (codes 0 to 255).
void register_object_type_record(int typeCode, const ObjectTypeRecord& record);
// The record of a type code, or null when none was registered.
const ObjectTypeRecord* find_object_type_record(int typeCode);
// The common member and keyword tables every named object answers (null until registered).
void register_common_object_tables(const KeywordTable* members, const KeywordTable* keywords);
const KeywordTable* registered_common_members();
const KeywordTable* registered_common_keywords();
