#pragma once
// Data handed to the library inside the process instead of a file: a pasted or dropped selection
// (a data object) or the clipboard's contents, each offering its bytes under clipboard format
// names ("Text", "CSV", "Biff8", ...). Datasets name them "<clipboard>" or "<dataobject:" with
// 16 hexadecimal digits and ">". Only registered objects bind: a name never stands for an
// address the registry did not hand out.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tabrix::io {

class data_object {
 public:
  // Offers bytes under a format name (compared without case; "Text" is the plain-text format).
  void set_data(const std::string& format, std::string bytes);
  bool has_format(const std::string& format) const;
  // The bytes offered under the format, null when it is not offered.
  const std::string* data(const std::string& format) const;
  std::vector<std::string> formats() const;

 private:
  std::map<std::string, std::pair<std::string, std::string>> offered_;  // upper-case name -> (name, bytes)
};

// Registers a data object; its dataset name ("<dataobject:" 16 hexadecimal digits ">").
std::string register_data_object(std::shared_ptr<const data_object> object);
void unregister_data_object(const std::string& name);
// What "<clipboard>" reads; null empties it.
void set_clipboard_data(std::shared_ptr<const data_object> object);

// The object a dataset name stands for: "<clipboard>" (any case) or a registered
// "<dataobject:...>" name; null for any other name, an unknown address or an empty clipboard.
std::shared_ptr<const data_object> bind_data_object(const std::string& name);

// The text a data object offers for the text family: "Text", else "CSV"; null for neither.
const std::string* data_object_text(const data_object& object);

// The format code of what a data source offers: 113 for text, else -1 (worksheet formats are not
// read from data objects).
int32_t data_object_format(const std::string& name);

// The file part of a link name: the quoted part when it begins with a quote, else the text up to
// the first "!".
std::string link_name_file_part(const std::string& name);

}  // namespace tabrix::io
