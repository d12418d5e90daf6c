#pragma once
// Whether a text is a usable object name or file base name. Object names are upper case, begin
// with a letter or '_', go on with letters, digits, '_' and '$', and are no reserved word.
inline constexpr int kMaxObjectNameLength = 300;

// 0 when usable, 1 when not; with report, error 17 names the failure.
int check_object_name(const char* name, bool report, int maxLength = kMaxObjectNameLength);
// 1 for a reserved word (with the flag also "C" and "RESID").
int is_reserved_word(const char* text, bool includeCandResid);
// 1 when the name fails check_object_name (without report, at the database name limit) or is
// "C" or "RESID".
int is_unusable_name(const char* name);
// 1 when the base name of a path (quotes, folders and extension dropped) is a device name such as
// CON or COM1; with report, error 159 names the path.
int is_reserved_file_name(const char* path, bool report);
