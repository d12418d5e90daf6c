#pragma once
// A non-owning view of a keyed specification that is already open and positioned inside an
// object element, so that a workIOFile can read or write one object's record through it (the
// record layer's keyed path) while the workbook writer keeps the document around it. Opening,
// closing and the document and page levels belong to the owner and are no-ops here.
#include <string>
#include <vector>

#include "core/objects/io_specification.h"

class BorrowedSpecification final : public IOSpecification {
public:
  explicit BorrowedSpecification(IOSpecification& target) : target_(target) { name_ = target.Path(); }

  int64_t ReadField(FieldKind kind, void* destination, int64_t count, const char* name, const void* def) override {
    return target_.ReadField(kind, destination, count, name, def);
  }
  int64_t WriteField(FieldKind kind, const void* source, int64_t count, const char* name, const void* def) override {
    return target_.WriteField(kind, source, count, name, def);
  }
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override {
    return target_.ReadRaw(destination, n, name, flags);
  }
  int64_t WriteRaw(const void* source, int64_t n, int flags) override { return target_.WriteRaw(source, n, flags); }
  bool ReadText(const char* name, std::string& out) override { return target_.ReadText(name, out); }
  void WriteText(const char* name, const std::string& text) override { target_.WriteText(name, text); }

  bool IsBinary() const override { return target_.IsBinary(); }
  int64_t BeginObject(const char* name) override { return target_.BeginObject(name); }
  void EndObject(int64_t handle, int64_t value) override { target_.EndObject(handle, value); }
  int64_t BeginArray(const char* name) override { return target_.BeginArray(name); }
  void EndArray(int64_t handle) override { target_.EndArray(handle); }
  void SetElementKey(const char* name) override { target_.SetElementKey(name); }
  // The owner has already entered the object's element.
  bool NextObject() override { return true; }
  bool EnterMember(const char* name, bool flag) override { return target_.EnterMember(name, flag); }
  bool LeaveMember() override { return target_.LeaveMember(); }
  bool EnterNextItem() override { return target_.EnterNextItem(); }
  bool HasMember(const char* name) override { return target_.HasMember(name); }
  void MemberNames(std::vector<std::string>& out) override { target_.MemberNames(out); }
  int64_t ElementCount() override { return target_.ElementCount(); }
  double ReadProgress() override { return target_.ReadProgress(); }

private:
  IOSpecification& target_;
};
