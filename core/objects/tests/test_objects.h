/*
 * Gives the object-layer tests a storable object, a page to hold it and an environment to answer
 * for the program. A test's environment registers itself on construction and names the current
 * page, and objects placed there land in the page's list, which deletes them at the end. To read
 * objects back from a file, the test reader must be registered first. The page and environment
 * also count or record calls, so tests can check side effects.
 */
#pragma once
// Small objects and a page for the object-layer tests.
#include <algorithm>
#include <vector>

#include "core/objects/disk_buffer.h"
#include "core/objects/nobject.h"
#include "core/objects/object_transfer.h"

// Record type 39 is unused by the program; the tests register their own reader for it.
inline constexpr int kTestRecordType = 39;

// A named object whose record holds an int, a double and a text child.
class TestObject : public nobject {
public:
  explicit TestObject(int type = 6) : type_(type) {}
  int TypeCode() const override { return type_; }
  // The record type is the test type whatever type_ holds, so type_ is not part of the record. The
  // size covers 4 bytes for the int, 8 for the double and one child header for the text.
  void Write(workIOFile& file, ObjEntry& entry) override {
    diskBuffer buffer(file, kTestRecordType, 4 + 8 + kEntryHeader32Bytes);
    buffer.PutInt(number, "number");
    buffer.PutDouble(value, "value");
    ObjEntry textHeader;
    buffer.PutString(textHeader, &text, false, "text");
    file.WriteEntry(&entry, kTestRecordType, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
  }
  // Reads the fields in the order Write puts them, which the binary form depends on. The result
  // has the default type 6, and the caller takes it over.
  static object* Read(diskBuffer& buffer, workIOFile&, bool) {
    auto* obj = new TestObject();
    obj->number = buffer.GetInt("number");
    obj->value = buffer.GetDouble("value");
    obj->text = buffer.GetText("text");
    return obj;
  }
  // Copies the type and number; value, text and the name keep their defaults in the copy.
  nobject* Copy() override {
    auto* c = new TestObject(type_);
    c->number = number;
    return c;
  }

  int32_t number = 0;
  double value = 0;
  vstring text;

private:
  int type_;
};

inline void register_test_reader() { register_record_reader(kTestRecordType, &TestObject::Read); }

// A page with one list of objects.
class TestPage : public ObjectHolder {
public:
  ~TestPage() override {
    // Loops over a copy of the list, so the loop stays valid even if deleting an object removes it
    // from objects.
    for (nobject* o : std::vector<nobject*>(objects)) delete o;
  }
  bool Contains(const nobject& obj) const override {
    return std::find(objects.begin(), objects.end(), &obj) != objects.end();
  }
  nobject* FindObject(const vstring& name) override {
    for (nobject* o : objects)
      if (o->GetName() == name) return o;
    return nullptr;
  }
  bool InList(const nobject& obj, List list) const override { return list == List::Main && Contains(obj); }
  bool AddToList(nobject& obj, List list) override {
    if (list != List::Main) return false;
    objects.push_back(&obj);
    return true;
  }
  // Searches the one list whatever list is passed, and does not delete the object.
  bool RemoveFromList(nobject& obj, List list) override {
    const auto it = std::find(objects.begin(), objects.end(), &obj);
    if (it == objects.end()) return false;
    objects.erase(it);
    return true;
  }
  void MarkChanged() override { ++changes; }
  void SetUpdateStamp(const UpdateStamp& s) override { stamp = s; }
  void MarkWindowModified() override { ++windowMarks; }
  // Returns the position in builtins, or -1 for an object that is not there.
  int BuiltinIndex(const nobject& obj) const override {
    for (size_t i = 0; i < builtins.size(); ++i)
      if (builtins[i] == &obj) return static_cast<int>(i);
    return -1;
  }

  std::vector<nobject*> objects;
  std::vector<const nobject*> builtins;
  UpdateStamp stamp;
  int changes = 0;
  int windowMarks = 0;
};

// An environment with a current page, a program switch and scripted answers.
class TestEnvironment : public ObjectEnvironment {
public:
  // The newest environment replaces the one before it, and the destructor sets none instead of
  // restoring the earlier one.
  TestEnvironment() { set_object_environment(this); }
  ~TestEnvironment() override { set_object_environment(nullptr); }
  ObjectHolder* CurrentPage() override { return page; }
  bool ProgramRunning() const override { return programRunning; }
  int AskYesNo(const vstring& q) override {
    questions.push_back(q);
    return answer;
  }
  void StatusMessage(const vstring& text) override { messages.push_back(text); }

  ObjectHolder* page = nullptr;
  bool programRunning = false;
  // 6 is taken as Yes; a test sets 7 for No.
  int answer = 6;
  std::vector<vstring> questions;
  std::vector<vstring> messages;
};
