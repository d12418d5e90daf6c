#pragma once
// One XML part of a zip package read forward only by a streaming reader, with the navigation the
// xlsx readers need: the next node of a type, an element by local name within a parent, the
// attributes of the current element, the default namespace of the root element. Network access,
// DTDs and entity substitution are refused; a malformed part raises 1500 instead of ending early.
#include <cstdint>
#include <memory>
#include <string>

#include "libs/tabrixio/excel/zip_archive.h"

namespace tabrix::io {

enum xml_node_type : int32_t {
  kXmlElement = 1,
  kXmlText = 3,
  kXmlCData = 4,
  kXmlSignificantWhitespace = 14,
  kXmlEndElement = 15,
};

// Sets up the XML library once per process; every reader calls it first.
void init_xml_library();

class xml_part {
 public:
  // `part` is the stored entry name; raises 104 "file '%' does not exist" (package!part) when
  // the package has no such entry, 1500 when an .xml or .rels part declares a version other than 1.0.
  xml_part(const std::string& package, const std::string& part);
  ~xml_part();
  xml_part(const xml_part&) = delete;
  xml_part& operator=(const xml_part&) = delete;

  // Back to the start of the part (it is read again).
  void reset();
  // Releases the reader and the archive until the next reset.
  void release();

  // True on a node of `type` (the reader stays on it); false at the end of the part or at the end
  // tag of `stop` (when not empty).
  bool next_node(int32_t type, const char* stop);
  // The next element named `name` before the end of `parent` (empty: anywhere).
  bool find_element(const char* name, const char* parent);
  // Attributes of the current element in document order.
  bool first_attribute(std::string& prefix, std::string& local_name, std::string& value);
  bool next_attribute(std::string& prefix, std::string& local_name, std::string& value);
  // The same without copies: local name and value stay valid until the reader moves on.
  bool first_attribute(const char*& local_name, const char*& value);
  bool next_attribute(const char*& local_name, const char*& value);
  // The value of the attribute with that local name, or false.
  bool attribute(const char* local_name, std::string& value);
  std::string local_name() const;
  // Whether the current node's local name is `name`.
  bool is_named(const char* name) const;
  // The default namespace declared on the next element, or false.
  bool root_namespace(std::string& uri);
  bool is_empty_element();
  // Past the current element and everything inside it.
  void skip_subtree();
  // The text of the current element: every text node up to its end tag (nested runs joined).
  std::string element_text(const char* element);
  const std::string& path() const { return path_; }
  const std::string& part_name() const { return part_; }

 private:
  void open();
  bool read();

  std::string package_;
  std::string part_;
  std::string path_;
  std::unique_ptr<zip_reader> zip_;
  void* reader_ = nullptr;
  int32_t depth_at_empty_check_ = -1;
};

}  // namespace tabrix::io
