/*
 * Loads a whole XML document into a tree of nodes that can be searched, edited and written out
 * again. parse_xml_tree builds it from libxml2 reader events, and serialize_xml walks it
 * recursively. Parents own their children through unique_ptr, while searches and insertions return
 * plain pointers that last as long as the node stays in its tree. Elements are looked up by local
 * name but attributes by their full name with prefix.
 */
#include "libs/tabrixio/spreadsheet/xml_tree.h"

#include <libxml/xmlreader.h>

#include <cstring>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"
#include "libs/tabrixio/spreadsheet/xml_part.h"

namespace tabrix::io {
namespace {

void silent_errors(void*, xmlErrorPtr) {}

std::string text_of(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// An element without children is written self-closed, so <a></a> comes back as <a/>. Names are
// written as they are; text and attribute values are escaped.
void write_node(std::string& out, const xml_node& n) {
  if (n.is_text) {
    append_xml_escaped(out, n.text.data(), n.text.size());
    return;
  }
  out += '<';
  out += n.name;
  for (const auto& [name, value] : n.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    append_xml_escaped(out, value.data(), value.size());
    out += '"';
  }
  if (n.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& c : n.children) write_node(out, *c);
  out += "</";
  out += n.name;
  out += '>';
}

}  // namespace

// "x:row" gives "row", and a name without a colon is returned whole.
std::string xml_node::local_name() const {
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

xml_node* xml_node::child(const char* local) {
  for (auto& c : children)
    if (!c->is_text && c->local_name() == local) return c.get();
  return nullptr;
}

const xml_node* xml_node::child(const char* local) const { return const_cast<xml_node*>(this)->child(local); }

std::vector<xml_node*> xml_node::children_named(const char* local) {
  std::vector<xml_node*> out;
  for (auto& c : children)
    if (!c->is_text && c->local_name() == local) out.push_back(c.get());
  return out;
}

// The name includes any prefix, so "r:id" is not found by asking for "id". The pointer refers into
// the attribute list and may dangle once attributes are added or removed.
const std::string* xml_node::attribute(const char* wanted) const {
  for (const auto& [name, value] : attributes)
    if (name == wanted) return &value;
  return nullptr;
}

// An existing attribute keeps its place in the order; a new one goes to the end.
void xml_node::set_attribute(const std::string& wanted, const std::string& value) {
  for (auto& [name, v] : attributes)
    if (name == wanted) {
      v = value;
      return;
    }
  attributes.emplace_back(wanted, value);
}

void xml_node::remove_attribute(const char* wanted) {
  for (size_t i = 0; i < attributes.size(); ++i)
    if (attributes[i].first == wanted) {
      attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

xml_node* xml_node::add_child(const std::string& qualified_name) { return insert_child(children.size(), qualified_name); }

xml_node* xml_node::insert_child(size_t at, const std::string& qualified_name) {
  auto n = std::make_unique<xml_node>();
  n->name = qualified_name;
  xml_node* raw = n.get();
  // A position past the end is clamped to an append, which also covers the npos that index_of
  // returns for a node it does not find.
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(at, children.size())), std::move(n));
  return raw;
}

void xml_node::add_text(const std::string& text) {
  auto n = std::make_unique<xml_node>();
  n->is_text = true;
  n->text = text;
  children.push_back(std::move(n));
}

void xml_node::remove_children(const char* local) {
  // Runs backwards so that an erase does not shift the children still to be visited.
  for (size_t i = children.size(); i-- > 0;)
    if (!children[i]->is_text && children[i]->local_name() == local)
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
}

// Compares addresses, not contents, and looks at direct children only.
size_t xml_node::index_of(const xml_node* node) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == node) return i;
  return std::string::npos;
}

// A deep copy: the clone shares no nodes with the original and can be edited separately.
std::unique_ptr<xml_node> xml_node::clone() const {
  auto n = std::make_unique<xml_node>();
  n->is_text = is_text;
  n->name = name;
  n->text = text;
  n->attributes = attributes;
  for (const auto& c : children) n->children.push_back(c->clone());
  return n;
}

std::string xml_node::inner_text() const {
  if (is_text) return text;
  std::string out;
  for (const auto& c : children) out += c->inner_text();
  return out;
}

// Comments and processing instructions have no branch in the loop, so they are missing from the
// tree and from what is written back.
std::unique_ptr<xml_node> parse_xml_tree(const std::string& bytes, const std::string& where) {
  init_xml_library();
  xmlTextReaderPtr r = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!r) raise(1500, where);
  xmlTextReaderSetStructuredErrorHandler(r, silent_errors, nullptr);
  std::unique_ptr<xml_node> root;
  // The path of elements whose end tag is still to come; the last one receives new children. The
  // pointers own nothing, since the nodes already belong to their parents or to root.
  std::vector<xml_node*> open;
  // The reader takes its length as an int, so larger input fails before the first node is read.
  bool failed = bytes.size() > 0x7FFFFFFF;
  int rc = 0;
  while (!failed && (rc = xmlTextReaderRead(r)) == 1) {
    const int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE) {
      failed = true;
      break;
    }
    if (type == XML_READER_TYPE_ELEMENT) {
      auto n = std::make_unique<xml_node>();
      n->name = text_of(xmlTextReaderConstName(r));
      // Must be asked before the cursor moves onto the attributes, where the answer would be
      // false.
      const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
      // Namespace declarations arrive as attributes too, which is how they survive a round trip.
      while (xmlTextReaderMoveToNextAttribute(r) == 1)
        n->attributes.emplace_back(text_of(xmlTextReaderConstName(r)), text_of(xmlTextReaderConstValue(r)));
      xmlTextReaderMoveToElement(r);
      xml_node* raw = n.get();
      if (open.empty()) {
        if (root) {
          failed = true;
          break;
        }
        root = std::move(n);
      } else {
        open.back()->children.push_back(std::move(n));
      }
      // A self-closed element produces no end event, so pushing it would make its later siblings
      // its children.
      if (!empty) open.push_back(raw);
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      if (open.empty()) failed = true;
      else open.pop_back();
    } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE) {
      // Whitespace between elements is kept as text nodes, but text outside the root is dropped.
      if (!open.empty()) open.back()->add_text(text_of(xmlTextReaderConstValue(r)));
    }
  }
  if (!failed && rc != 0) failed = true;
  // Freed before the check because raise() throws and nothing else would release the reader.
  xmlFreeTextReader(r);
  if (failed || !root || !open.empty()) raise(1500, where);
  return root;
}

// Writes the standard declaration, whatever the parsed document had, followed by the tree without
// added indentation.
std::string serialize_xml(const xml_node& root) {
  std::string out = kXmlDeclaration;
  write_node(out, root);
  return out;
}

}  // namespace tabrix::io
