#pragma once
// A small element tree of one XML part, read with the streaming reader (no network, no DTD, no
// entity substitution) and written back: the xlsx editor changes parts in it. Elements keep their
// qualified names and their attributes (namespace declarations included) in document order;
// comments and processing instructions are not kept.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tabrix::io {

struct xml_node {
  bool is_text = false;
  std::string name;  // qualified element name; empty for text
  std::string text;  // text nodes
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<xml_node>> children;

  // The local part of the name (after any prefix).
  std::string local_name() const;
  xml_node* child(const char* local);
  const xml_node* child(const char* local) const;
  std::vector<xml_node*> children_named(const char* local);
  const std::string* attribute(const char* name) const;
  void set_attribute(const std::string& name, const std::string& value);
  void remove_attribute(const char* name);
  // A new element appended, or inserted before position `at`.
  xml_node* add_child(const std::string& qualified_name);
  xml_node* insert_child(size_t at, const std::string& qualified_name);
  void add_text(const std::string& text);
  void remove_children(const char* local);
  // Index of the child among children, or npos.
  size_t index_of(const xml_node* node) const;
  std::unique_ptr<xml_node> clone() const;
  // The text of every text node below.
  std::string inner_text() const;
};

// Raises 1500 with `where` when the bytes are no well-formed XML or hold a DTD.
std::unique_ptr<xml_node> parse_xml_tree(const std::string& bytes, const std::string& where);
// With the XML declaration.
std::string serialize_xml(const xml_node& root);

}  // namespace tabrix::io
