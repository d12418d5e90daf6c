/*
 * Declares two call sequences that share one kind of handle. For reading, open, query the
 * dictionary, then alternate spssReadCaseRecord with the value getters, and close. For writing,
 * open, define variables and their attributes, call spssCommitHeader, then set the values and call
 * spssCommitCaseRecord for each case, and close. An int handle names the open file, while a double
 * names a variable within it.
 */
#pragma once
// The SPSS I/O module: handle-based calls that open, describe, read and write SPSS system files
// over our own reader and writer. Every call returns 0 on success or one of the codes below;
// arrays handed out are given back through the matching free call.
#include <cstdint>

namespace tabrix::io::spssio {

// Negative codes report that something is absent or at its end rather than an error. The sign
// alone does not decide it, though: kNoReleaseInfo is positive and also reports an absence.
enum result : int {
  kOk = 0,
  kOpenFailed = 1,
  kWriteFailed = 2,
  kReadFailed = 3,
  kInvalidHandle = 4,
  kInvalidFile = 5,
  kInvalidName = 9,
  kNoSuchVariable = 11,
  kDuplicateVariable = 12,
  kWrongVariableType = 13,
  kInvalidFormat = 19,
  kHeaderCommitted = 30,
  kHeaderNotCommitted = 31,
  kNoLabel = -9,
  kNoLabels = -8,
  kNoVariableSets = -6,
  kEndOfFile = -5,
  kNoWeight = -10,
  kNoDates = -11,
  kNoMultipleResponse = -12,
  kNoReleaseInfo = 41,
};

int spssHostSysmisVal(double* value);
int spssOpenRead(const char* name, int* handle);
int spssOpenWrite(const char* name, int* handle);
// Each close call takes only handles from its own kind of open and gives kInvalidHandle for the
// other.
int spssCloseRead(int handle);
int spssCloseWrite(int handle);

// The array sizes include the NUL. They are passed as plain pointers, so the compiler does not
// check that the caller's buffer is large enough.
int spssGetSystemString(int handle, char system[61]);
int spssGetReleaseInfo(int handle, int info[8]);
int spssGetTimeStamp(int handle, char date[10], char time[9]);
int spssGetCompression(int handle, int* compression);
int spssGetIdString(int handle, char id[65]);
int spssGetTextInfo(int handle, char text[256]);
int spssGetCaseWeightVar(int handle, char name[65]);
int spssGetDateVariables(int handle, int* count, long** values);
int spssFreeDateVariables(long* values);
int spssGetVariableSets(int handle, char** sets);
int spssFreeVariableSets(char* sets);
int spssGetMultRespDefs(int handle, char** definitions);
int spssFreeMultRespDefs(char* definitions);
int spssGetNumberofVariables(int handle, long* count);
int spssGetVarInfo(int handle, int index, char name[65], int* type);
int spssGetVarLabel(int handle, const char* name, char label[257]);
int spssGetVarMeasureLevel(int handle, const char* name, int* level);
int spssGetVarColumnWidth(int handle, const char* name, int* width);
int spssGetVarAlignment(int handle, const char* name, int* alignment);
int spssGetVarPrintFormat(int handle, const char* name, int* type, int* decimals, int* width);
int spssGetVarWriteFormat(int handle, const char* name, int* type, int* decimals, int* width);
// The user-missing values: format 0 none, 1 to 3 discrete values, -2 a range, -3 a range and a value.
int spssGetVarNMissingValues(int handle, const char* name, int* format, double* a, double* b, double* c);
int spssGetVarCMissingValues(int handle, const char* name, int* format, char a[9], char b[9], char c[9]);
// The handle comes from the variable's place in the dictionary, so it has a meaning only together
// with the file handle it was fetched for.
int spssGetVarHandle(int handle, const char* name, double* variable);
int spssGetVarNValueLabel(int handle, const char* name, double value, char label[121]);
int spssGetVarCValueLabel(int handle, const char* name, const char* value, char label[121]);
int spssGetVarNValueLabels(int handle, const char* name, double** values, char*** labels, int* count);
int spssGetVarCValueLabels(int handle, const char* name, char*** values, char*** labels, int* count);
int spssFreeVarNValueLabels(double* values, char** labels, int count);
int spssFreeVarCValueLabels(char** values, char** labels, int count);

int spssGetNumberofCases(int handle, long* count);
// Must succeed once before the value getters below can return anything but an error for a valid
// variable, except for a text asked for with a length of 0 or less.
int spssReadCaseRecord(int handle);
int spssGetValueNumeric(int handle, double variable, double* value);
// Copies at most length - 1 bytes and a NUL.
int spssGetValueChar(int handle, double variable, char* buffer, int length);

int spssSetCompression(int handle, int compression);
int spssSetIdString(int handle, const char* id);
// Type 0 defines a number and 1 to 32767 a text of that width. The attribute setters find the
// variable by name, so this comes first.
int spssSetVarName(int handle, const char* name, int type);
int spssSetVarLabel(int handle, const char* name, const char* label);
int spssSetVarMeasureLevel(int handle, const char* name, int level);
int spssSetVarColumnWidth(int handle, const char* name, int width);
int spssSetVarAlignment(int handle, const char* name, int alignment);
int spssSetVarPrintFormat(int handle, const char* name, int type, int decimals, int width);
int spssSetVarWriteFormat(int handle, const char* name, int type, int decimals, int width);
int spssSetVarNMissingValues(int handle, const char* name, int format, double a, double b, double c);
int spssSetVarCMissingValues(int handle, const char* name, int format, const char* a, const char* b, const char* c);
int spssSetVarNValueLabels(int handle, const char** names, int name_count, const double* values, const char** labels,
                           int count);
// Ends the definitions: afterwards the setters above return kHeaderCommitted and the value setters
// below start to work.
int spssCommitHeader(int handle);
int spssSetValueNumeric(int handle, double variable, double value);
int spssSetValueChar(int handle, double variable, const char* value);
int spssCommitCaseRecord(int handle);

}  // namespace tabrix::io::spssio
