#pragma once
// What the common library asks of the program that uses it. The program hands its callback to
// tabrixcommon_initialize at start-up; until then (and in programs that never do) a built-in
// default serves: no error state (errors are dropped, the pending code is 0), a scratch ring of
// its own, empty settings, plain numbers for expressions and the C locale for characters.
#include <cstddef>

class vstring;

class ITabrixCommonCallback {
public:
  virtual int PendingErrorCode() = 0;
  virtual void SetErrorTextC(int code, const char* name, const char* detail) = 0;
  virtual void SetErrorText(int code, const vstring& name, const vstring& detail) = 0;
  virtual void SetError(int code) = 0;
  virtual int ScratchCapacity() = 0;
  virtual char* ScratchText() = 0;
  virtual int ScratchReserve(int needed, int grow) = 0;
  virtual vstring& TempVstring() = 0;
  virtual void* Allocate(size_t bytes) = 0;
  virtual void Free(void* block) = 0;
  virtual void* Reallocate(void* block, size_t bytes) = 0;
  // A setting by key ("pTabrixIni->DlgLowerCase", "pTabrixIni->SheetLowerCase",
  // "pTabrixIni->DefPath()", "pTBProgReg->mAddinPath",
  // "pExecutionHandler->GetCurrentLinePath().GetPath()"); unknown keys give an empty text.
  virtual void GetSetting(const char* key, vstring& out) = 0;
  // The text as an expression: NA when empty or an error is pending; usesSeries (may be null)
  // tells whether it used series.
  virtual double Evaluate(const char* text, bool* usesSeries) = 0;
  virtual int GetACP() = 0;  // the code page of texts (65001: UTF-8)
  virtual void CharLower(char* text) = 0;
  virtual void CharUpper(char* text) = 0;
  virtual bool IsCharAlpha(char c) = 0;
  virtual bool IsCharLower(char c) = 0;
  virtual bool IsCharUpper(char c) = 0;
  // Three-way comparison in the user's locale.
  virtual int CompareString(const char* a, const char* b) = 0;
  // Resolves "." and ".." of a path; false when it cannot.
  virtual bool PathCanonicalize(const char* path, vstring& out) = 0;

protected:
  ~ITabrixCommonCallback() = default;
};

// Installs the program's callback (null: back to the built-in default).
void tabrixcommon_initialize(ITabrixCommonCallback* callback);
// The callback in force (never null).
ITabrixCommonCallback& common_callback();
// The built-in default, for callbacks that leave part of the work to it.
ITabrixCommonCallback& default_common_callback();
