#pragma once
// The record of a graph's attribute object (type 78), in both workfile forms.
class GrAttributes;
class diskBuffer;
class workIOFile;
class ObjEntry;

// Capacity of the binary record.
int AttributesRecordSize(const GrAttributes& attributes);
void WriteAttributesRecord(GrAttributes& attributes, workIOFile& file, ObjEntry& entry);
// Reads a type-78 record into an empty attribute object.
void ReadAttributesRecord(GrAttributes& attributes, diskBuffer& in, workIOFile& file);
