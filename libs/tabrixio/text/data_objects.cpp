/*
 * Keeps in-process data objects in one mutex-guarded registry and resolves dataset names to shared
 * references. Registering formats the object's pointer as its name; binding parses that number
 * back and uses it purely as a map key, so an unregistered number gives null and is not
 * dereferenced. The clipboard is a separate slot of the same registry. The format query binds a
 * name and then looks for text in the object, while the link name helper is plain string work
 * without shared state.
 */
#include "libs/tabrixio/text/data_objects.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

// Both slots are read and written under lock. A map entry shares ownership of its object, so the
// address in its key cannot pass to another object while the entry exists.
struct registry {
  std::mutex lock;
  std::map<uint64_t, std::shared_ptr<const data_object>> objects;
  std::shared_ptr<const data_object> clipboard;
};

registry& the_registry() {
  // A local static is built on first use, and C++ makes that initialisation thread-safe.
  static registry r;
  return r;
}

constexpr const char* kDataObjectPrefix = "<DATAOBJECT:";
constexpr size_t kDataObjectPrefixLength = 12;

// The address written in a "<dataobject:HEX>" name; false when the name is not of that form or
// holds no hexadecimal digit.
bool data_object_address(const std::string& name, uint64_t* address) {
  // The minimum of 21 is the 12-character prefix, 8 further characters and the closing ">".
  if (name.size() < 21 || name.front() != '<' || name.back() != '>') return false;
  if (upper_ascii(name.substr(0, kDataObjectPrefixLength)) != kDataObjectPrefix) return false;
  uint64_t value = 0;
  size_t digits = 0;
  for (size_t i = kDataObjectPrefixLength; i + 1 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    // Each digit shifts the value by four bits: "1f" gives 1, then 1 * 16 + 15 = 31.
    value = value << 4 | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    ++digits;
  }
  // More than 16 digits would have pushed the leading ones out of the 64-bit value.
  if (digits == 0 || digits > 16) return false;
  *address = value;
  return true;
}

}  // namespace

void data_object::set_data(const std::string& format, std::string bytes) {
  // Offering a format again replaces its bytes. The caller's spelling is kept beside the
  // upper-case key for formats().
  offered_[upper_ascii(format)] = {format, std::move(bytes)};
}

bool data_object::has_format(const std::string& format) const { return offered_.count(upper_ascii(format)) != 0; }

const std::string* data_object::data(const std::string& format) const {
  const auto it = offered_.find(upper_ascii(format));
  // The pointer leads into the map, so it must not outlive the object, and a later set_data for
  // the same format changes what it shows.
  return it == offered_.end() ? nullptr : &it->second.second;
}

std::vector<std::string> data_object::formats() const {
  std::vector<std::string> out;
  // The order is that of the upper-case keys, not the order in which the formats were offered.
  for (const auto& entry : offered_) out.push_back(entry.second.first);
  return out;
}

std::string register_data_object(std::shared_ptr<const data_object> object) {
  // The address is taken before object is moved into the map, since the move leaves it null.
  const uint64_t address = reinterpret_cast<uintptr_t>(object.get());
  registry& r = the_registry();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    // Registering the same object again gives the same name and one entry, so a single unregister
    // removes it.
    r.objects[address] = std::move(object);
  }
  char name[32];
  // The name takes 12 + 16 + 1 = 29 characters and a terminator, within the 32 of the buffer.
  std::snprintf(name, sizeof name, "<dataobject:%016" PRIx64 ">", address);
  return name;
}

void unregister_data_object(const std::string& name) {
  uint64_t address = 0;
  if (!data_object_address(name, &address)) return;
  registry& r = the_registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Callers that have already bound the object keep it alive through their own shared pointer.
  r.objects.erase(address);
}

void set_clipboard_data(std::shared_ptr<const data_object> object) {
  registry& r = the_registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.clipboard = std::move(object);
}

std::shared_ptr<const data_object> bind_data_object(const std::string& name) {
  registry& r = the_registry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (upper_ascii(name) == "<CLIPBOARD>") return r.clipboard;
  uint64_t address = 0;
  if (!data_object_address(name, &address)) return nullptr;
  const auto it = r.objects.find(address);
  return it == r.objects.end() ? nullptr : it->second;
}

const std::string* data_object_text(const data_object& object) {
  if (const std::string* text = object.data("Text")) return text;
  return object.data("CSV");
}

int32_t data_object_format(const std::string& name) {
  const std::shared_ptr<const data_object> object = bind_data_object(name);
  if (!object) return -1;
  return data_object_text(*object) ? 113 : -1;
}

std::string link_name_file_part(const std::string& name) {
  if (!name.empty() && (name[0] == '"' || name[0] == '\'')) {
    const size_t close = name.find(name[0], 1);
    // Without a closing quote, everything after the opening one is taken. 'my book.xls'!A1 gives
    // my book.xls.
    return name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return name.substr(0, name.find('!'));
}

}  // namespace tabrix::io
