#pragma once
// Searches over the label attributes of a page's objects: the attribute names or values that
// objects carry, and the objects whose attributes match a name=value condition.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class workfile;

// The label attributes an object carries, as (name, value) in label order: description, display
// name and remarks when set, then the user attributes (source, units, custom ones).
std::vector<std::pair<vstring, vstring>> label_attributes(const nobject& obj);

// Whether text passes a pattern: an empty pattern passes everything; match mode 0 takes "*" and
// "?" wildcards, 1 caseless equality; other modes pass nothing.
bool attribute_pattern_matches(const vstring& text, const vstring& pattern, int matchMode);

// For each object pattern word (commas or blanks, "*" when empty) and each word of the attribute
// patterns, the attribute names (values false) or values (true) of the selected objects that the
// word matches, appended to out when not yet there. Stops at a pending error or a user break.
void search_attributes(workfile& page, bool values, const vstring& objectPatterns, const vstring& attributePatterns,
                       int matchMode, std::vector<vstring>& out);

// The names of the objects selected by patterns and type words that carry an attribute whose name
// matches the left of "name=value" (wildcards) and whose value matches its right (mode 0
// wildcards, 1 caseless equality; others error 2910); "*=*" when empty, error 2909 without "=".
// Sorted ascending, each followed by one blank.
vstring objects_with_attribute(workfile& page, const vstring& patterns, const vstring& condition,
                               const vstring& typeWords, int matchMode);
