#pragma once
/* One record of the format table, as the C interface hands it out (DsGetFormatTableEntry). */

typedef struct ds_format_record {
  int code;
  const char* description;
  const char* keyword;
  const char* extension;
  const char* filter;
  const char* versions;
  const char* name_label;
  const char* second_label;
  int flags;
  const char* alternatives; /* null when the format arrives under no clipboard format */
} ds_format_record;
