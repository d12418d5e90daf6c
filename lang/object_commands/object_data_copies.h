#pragma once
// Copies of the data kinds that have no copy of their own: a series or alpha series copied
// within its page (values, display format and conversion settings), and a group, whose member
// list is parsed again in the destination page.
class nobject;
class ObjectHolder;

// The new copy, owned by the caller; null without an error when the object is no such kind, null
// with the error set when the copy failed.
nobject* copy_data_object(nobject& source, ObjectHolder& destination);
