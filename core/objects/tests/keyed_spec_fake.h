/*
 * Acts as a keyed specification with no file behind it. A test fills numbers, texts, objects and
 * memberNames before a read, or inspects written and log after a write. Numeric fields pass
 * through double: Load turns typed memory into a double and Store turns it back, so the maps need
 * only one value type. Names are not nested, so equal member names in two different objects share
 * one entry.
 */
#pragma once
// A keyed (named-member) specification for tests: one flat level of numeric and text members to
// read, and a log of what the writers call. Like the keyed form it omits a single value equal to
// its default.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/objects/io_specification.h"

class KeyedSpecFake final : public IOSpecification {
public:
  std::map<std::string, std::vector<double>> numbers;
  std::map<std::string, std::string> texts;
  std::vector<std::string> log;
  std::map<std::string, double> written;
  std::vector<std::string> objects;      // names of object members (e.g. "_labels")
  std::vector<std::string> memberNames;  // what MemberNames answers
  // Set by EnterMember or preset by a test. It is not reset on leaving, so a later EnterMember of
  // a name without numbers keeps the old count.
  int64_t elementCount = 0;

  bool IsBinary() const override { return false; }
  // Raw transfers store nothing: a read delivers 0 bytes, and a write claims all n so that callers
  // see no failure.
  int64_t ReadRaw(void*, int64_t, const char*, int) override { return 0; }
  int64_t WriteRaw(const void*, int64_t n, int) override { return n; }

  bool HasMember(const char* name) override {
    return name && (numbers.count(name) || texts.count(name) ||
                    std::find(objects.begin(), objects.end(), name) != objects.end());
  }
  void MemberNames(std::vector<std::string>& out) override { out = memberNames; }
  bool EnterMember(const char* name, bool) override {
    log.push_back(std::string("enter ") + (name ? name : ""));
    if (name && numbers.count(name)) elementCount = static_cast<int64_t>(numbers[name].size());
    return HasMember(name) || elementCount > 0;
  }
  bool LeaveMember() override {
    log.push_back("leave");
    return true;
  }
  // Has no end of its own, so callers need ElementCount to know when to stop.
  bool EnterNextItem() override {
    log.push_back("item");
    return true;
  }
  int64_t ElementCount() override { return elementCount; }
  bool ReadText(const char* name, std::string& out) override {
    auto it = name ? texts.find(name) : texts.end();
    if (it == texts.end()) return false;
    out = it->second;
    return true;
  }
  void WriteText(const char* name, const std::string& text) override {
    log.push_back(std::string("text ") + (name ? name : "") + "=" + text);
  }
  // Elements beyond the stored ones take the first default, or 0 when def is null. With 2020 and 1
  // stored and three asked for, the result is 2020, 1 and that default. The full count is returned
  // even for an absent name.
  int64_t ReadField(FieldKind kind, void* destination, int64_t count, const char* name, const void* def) override {
    auto it = name ? numbers.find(name) : numbers.end();
    for (int64_t i = 0; i < count; ++i) {
      const bool have = it != numbers.end() && i < static_cast<int64_t>(it->second.size());
      Store(kind, destination, i, have ? it->second[static_cast<size_t>(i)] : Load(kind, def, 0));
    }
    return count;
  }
  // Only the first element is kept, and only a single value can be left out: an array equal to its
  // default is still entered. Nothing goes to the log.
  int64_t WriteField(FieldKind kind, const void* source, int64_t count, const char* name, const void* def) override {
    const double v = Load(kind, source, 0);
    if (count == 1 && def && v == Load(kind, def, 0)) return count;
    written[name ? name : ""] = v;
    return count;
  }
  // Objects answer 7 and arrays 9, so the end lines in the log show which handle the caller gave
  // back.
  int64_t BeginObject(const char* name) override {
    log.push_back(std::string("begin object ") + (name ? name : "-"));
    return 7;
  }
  void EndObject(int64_t handle, int64_t) override { log.push_back("end object " + std::to_string(handle)); }
  int64_t BeginArray(const char* name) override {
    log.push_back(std::string("begin array ") + (name ? name : "-"));
    return 9;
  }
  void EndArray(int64_t handle) override { log.push_back("end array " + std::to_string(handle)); }
  void SetElementKey(const char* name) override { log.push_back(std::string("key ") + (name ? name : "")); }

private:
  static double Load(FieldKind kind, const void* p, int64_t i) {
    if (!p) return 0;
    switch (kind) {
      case FieldKind::Char: return static_cast<const uint8_t*>(p)[i];
      case FieldKind::Int16:
      // Both 16-bit kinds are read as signed, so 0x8044 arrives as -32700 and expected values need
      // the signed form.
      case FieldKind::UInt16: return static_cast<const int16_t*>(p)[i];
      case FieldKind::Int32:
      case FieldKind::UInt32:
      case FieldKind::Long:
      case FieldKind::ULong: return static_cast<const int32_t*>(p)[i];
      case FieldKind::Int64:
      case FieldKind::UInt64: return static_cast<double>(static_cast<const int64_t*>(p)[i]);
      case FieldKind::Float: return static_cast<const float*>(p)[i];
      default: return static_cast<const double*>(p)[i];
    }
  }
  static void Store(FieldKind kind, void* p, int64_t i, double v) {
    switch (kind) {
      case FieldKind::Char: static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(v); break;
      case FieldKind::Int16:
      case FieldKind::UInt16: static_cast<int16_t*>(p)[i] = static_cast<int16_t>(v); break;
      case FieldKind::Int32:
      case FieldKind::UInt32:
      case FieldKind::Long:
      case FieldKind::ULong: static_cast<int32_t*>(p)[i] = static_cast<int32_t>(v); break;
      case FieldKind::Int64:
      case FieldKind::UInt64: static_cast<int64_t*>(p)[i] = static_cast<int64_t>(v); break;
      case FieldKind::Float: static_cast<float*>(p)[i] = static_cast<float>(v); break;
      default: static_cast<double*>(p)[i] = v; break;
    }
  }
};
