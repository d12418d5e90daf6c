#pragma once
// Record field helpers: scopes that open and close named objects, arrays and array items in
// keyed files and do nothing in binary ones, so one record writer and reader serve both forms.
#include <cstdint>
#include <string>
#include <vector>

#include "core/objects/disk_buffer.h"

// The index stack: one counter per open array (0) or array item (-1), read and advanced by the
// keyed specification while it walks an array. Records are read by one thread at a time.
std::vector<int32_t>& record_index_stack();

// Writer scope of a named object member.
class IOSpecWriteObjectHelper {
public:
  IOSpecWriteObjectHelper(IOSpecification* spec, const char* name);
  IOSpecWriteObjectHelper(diskBuffer& buffer, const char* name);
  IOSpecWriteObjectHelper(workIOFile& file, const char* name);
  // Deferred: begins at the first Begin.
  explicit IOSpecWriteObjectHelper(const char* name);
  ~IOSpecWriteObjectHelper();
  IOSpecWriteObjectHelper(const IOSpecWriteObjectHelper&) = delete;
  IOSpecWriteObjectHelper& operator=(const IOSpecWriteObjectHelper&) = delete;

  void Begin(IOSpecification* spec);
  void SetValue(int64_t value) { value_ = value; }
  bool Entered() const { return entered_; }

private:
  IOSpecification* spec_ = nullptr;
  std::string name_;
  int64_t value_ = 0;
  bool entered_ = false;
  bool begun_ = false;
  int64_t token_ = 0;
};

// Writer scope of a named array member; Begin runs before each element.
class IOSpecWriteArrayHelper {
public:
  explicit IOSpecWriteArrayHelper(const char* name) : name_(name ? name : "") {}
  ~IOSpecWriteArrayHelper();
  IOSpecWriteArrayHelper(const IOSpecWriteArrayHelper&) = delete;
  IOSpecWriteArrayHelper& operator=(const IOSpecWriteArrayHelper&) = delete;
  void Begin(IOSpecification* spec);

private:
  IOSpecification* spec_ = nullptr;
  std::string name_;
  bool entered_ = false;
  int64_t token_ = 0;
};

// Reader scope of a named member.
class IOSpecReadObjectHelper {
public:
  IOSpecReadObjectHelper(IOSpecification* spec, const char* name, bool flag);
  IOSpecReadObjectHelper(diskBuffer& buffer, const char* name, bool flag);
  IOSpecReadObjectHelper(workIOFile& file, const char* name, bool flag);
  ~IOSpecReadObjectHelper();
  IOSpecReadObjectHelper(const IOSpecReadObjectHelper&) = delete;
  IOSpecReadObjectHelper& operator=(const IOSpecReadObjectHelper&) = delete;
  bool Entered() const { return entered_; }

private:
  IOSpecification* spec_ = nullptr;
  bool entered_ = false;
};

// Reader scope of a named array: the number of items to read.
class IOSpecArrayScope {
public:
  IOSpecArrayScope(IOSpecification* spec, const char* name, int64_t requested, bool flag);
  ~IOSpecArrayScope() { Close(); }
  IOSpecArrayScope(const IOSpecArrayScope&) = delete;
  IOSpecArrayScope& operator=(const IOSpecArrayScope&) = delete;
  void Close();
  int64_t Count() const { return count_; }
  int64_t Stored() const { return stored_; }
  bool Entered() const { return entered_; }
  IOSpecification* Spec() const { return spec_; }

private:
  IOSpecification* spec_;
  bool entered_ = false;
  int64_t requested_;
  int64_t stored_ = 0;
  int64_t count_ = 0;
  size_t stackPosition_ = 0;
  bool pushed_ = false;
};

// Reader scope of one item of an array.
class IOSpecItemScope {
public:
  explicit IOSpecItemScope(IOSpecArrayScope& array);
  ~IOSpecItemScope();
  IOSpecItemScope(const IOSpecItemScope&) = delete;
  IOSpecItemScope& operator=(const IOSpecItemScope&) = delete;
  bool Entered() const { return entered_; }

private:
  IOSpecification* spec_ = nullptr;
  bool entered_ = false;
};
