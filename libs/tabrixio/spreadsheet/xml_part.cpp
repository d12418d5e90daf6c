/*
 * Wraps the libxml2 streaming reader around one zip entry and offers forward-only navigation over
 * it. Bytes flow from the zip reader through a callback into libxml2, and read() is the one place
 * that advances to a new node and turns parse errors into exceptions. Searches leave the reader on
 * the node they found or on the end tag that stopped them, and the next call carries on from
 * there. Attribute access moves a cursor within the element, so several methods first move it back
 * to the element itself.
 */
#include "libs/tabrixio/spreadsheet/xml_part.h"

#include <libxml/xmlreader.h>

#include <cstring>
#include <mutex>

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

xmlTextReaderPtr as_reader(void* p) { return static_cast<xmlTextReaderPtr>(p); }

int read_callback(void* context, char* buffer, int length) {
  return static_cast<zip_reader*>(context)->read(buffer, length);
}

// There is nothing to close here, because the zip reader belongs to the xml_part and is destroyed
// in release().
int close_callback(void*) { return 0; }

// Errors are reported through the failing read, never printed.
void silent_errors(void*, xmlErrorPtr) {}

std::string text_of(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

xml_part::xml_part(const std::string& package, const std::string& part)
    : package_(package), part_(part), path_(package + "!" + part) {
  // The destructor does not run for a constructor that throws: the reader is released here.
  try {
    open();
    if (ends_with(part_, ".xml") || ends_with(part_, ".rels")) {
      // The declaration is read with the first node; a part without one counts as version 1.0.
      if (!read()) {
        reset();
        return;
      }
      // The version is known only once a node has been read, hence the trial read; the reset
      // afterwards gives that node back to the caller. A part declaring 1.1 raises 1500.
      const std::string version = text_of(xmlTextReaderConstXmlVersion(as_reader(reader_)));
      if (!version.empty() && version != "1.0") raise(1500, path_);
      reset();
    }
  } catch (...) {
    release();
    throw;
  }
}

xml_part::~xml_part() { release(); }

// The XML reader goes first because it holds a raw pointer to the zip reader. Calling this twice
// does no harm.
void xml_part::release() {
  if (reader_) xmlFreeTextReader(as_reader(reader_));
  reader_ = nullptr;
  zip_.reset();
}

void init_xml_library() {
  // The library's global state is set up once, before any two threads could race on it.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Drops any earlier reader and starts the entry from its first byte, so it serves the constructor,
// reset() and a read after release() alike.
void xml_part::open() {
  init_xml_library();
  release();
  zip_ = std::make_unique<zip_reader>(package_);
  if (!zip_->open_entry(part_)) raise(104, path_);
  // No network, no DTD loading, no entity substitution; a DTD in the part is refused below.
  reader_ = xmlReaderForIO(read_callback, close_callback, zip_.get(), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
  if (!reader_) raise(1605, "libxml2\tError setting input for reader");
  xmlTextReaderSetStructuredErrorHandler(as_reader(reader_), silent_errors, nullptr);
}

void xml_part::reset() { open(); }

bool xml_part::read() {
  // A released part is reopened on demand and begins again at its first node.
  if (!reader_) open();
  const int rc = xmlTextReaderRead(as_reader(reader_));
  // libxml2 returns 1 for a node, 0 at the end of the document and a negative value on error.
  if (rc == 1) {
    const int type = xmlTextReaderNodeType(as_reader(reader_));
    if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE) raise(1500, path_);
    return true;
  }
  if (rc == 0) return false;
  raise(1500, path_);
}

// The stop tag is matched by local name at any depth, and it is consumed when the search fails. A
// null or empty stop searches to the end of the part.
bool xml_part::next_node(int32_t type, const char* stop) {
  while (read()) {
    const int t = xmlTextReaderNodeType(as_reader(reader_));
    if (t == type) return true;
    if (t == kXmlEndElement && stop && *stop && is_named(stop)) return false;
  }
  return false;
}

bool xml_part::is_named(const char* name) const {
  const xmlChar* local = reader_ ? xmlTextReaderConstLocalName(as_reader(reader_)) : nullptr;
  return local && std::strcmp(reinterpret_cast<const char*>(local), name) == 0;
}

// Matches descendants at any depth, not just direct children of the parent.
bool xml_part::find_element(const char* name, const char* parent) {
  while (next_node(kXmlElement, parent))
    if (is_named(name)) return true;
  return false;
}

bool xml_part::first_attribute(std::string& prefix, std::string& name, std::string& value) {
  if (!reader_ || xmlTextReaderMoveToFirstAttribute(as_reader(reader_)) != 1) return false;
  prefix = text_of(xmlTextReaderConstPrefix(as_reader(reader_)));
  name = text_of(xmlTextReaderConstLocalName(as_reader(reader_)));
  value = text_of(xmlTextReaderConstValue(as_reader(reader_)));
  return true;
}

bool xml_part::next_attribute(std::string& prefix, std::string& name, std::string& value) {
  if (!reader_ || xmlTextReaderMoveToNextAttribute(as_reader(reader_)) != 1) return false;
  prefix = text_of(xmlTextReaderConstPrefix(as_reader(reader_)));
  name = text_of(xmlTextReaderConstLocalName(as_reader(reader_)));
  value = text_of(xmlTextReaderConstValue(as_reader(reader_)));
  return true;
}

bool xml_part::first_attribute(const char*& name, const char*& value) {
  if (!reader_ || xmlTextReaderMoveToFirstAttribute(as_reader(reader_)) != 1) return false;
  name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(as_reader(reader_)));
  value = reinterpret_cast<const char*>(xmlTextReaderConstValue(as_reader(reader_)));
  // Null texts become empty strings so that callers can pass both pointers straight to strcmp.
  if (!name) name = "";
  if (!value) value = "";
  return true;
}

bool xml_part::next_attribute(const char*& name, const char*& value) {
  if (!reader_ || xmlTextReaderMoveToNextAttribute(as_reader(reader_)) != 1) return false;
  name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(as_reader(reader_)));
  value = reinterpret_cast<const char*>(xmlTextReaderConstValue(as_reader(reader_)));
  if (!name) name = "";
  if (!value) value = "";
  return true;
}

bool xml_part::attribute(const char* wanted, std::string& value) {
  std::string prefix, name;
  // Namespace declarations are passed over because xmlns:r has the local name "r" and would
  // otherwise be taken for the r attribute of a row or cell.
  for (bool ok = first_attribute(prefix, name, value); ok; ok = next_attribute(prefix, name, value))
    if (name == wanted && prefix != "xmlns") {
      // Back to the element, so that local_name() and is_named() speak of it and not of the
      // attribute.
      xmlTextReaderMoveToElement(as_reader(reader_));
      return true;
    }
  if (reader_) xmlTextReaderMoveToElement(as_reader(reader_));
  value.clear();
  return false;
}

std::string xml_part::local_name() const {
  return reader_ ? text_of(xmlTextReaderConstLocalName(as_reader(reader_))) : std::string();
}

// Advances to the next element, which is the root when called on a fresh part. A root that
// declares its namespace only under a prefix gives false.
bool xml_part::root_namespace(std::string& uri) {
  if (!next_node(kXmlElement, "")) return false;
  std::string prefix, name;
  for (bool ok = first_attribute(prefix, name, uri); ok; ok = next_attribute(prefix, name, uri))
    if (name == "xmlns" && prefix.empty()) {
      xmlTextReaderMoveToElement(as_reader(reader_));
      return true;
    }
  xmlTextReaderMoveToElement(as_reader(reader_));
  uri.clear();
  return false;
}

bool xml_part::is_empty_element() {
  if (!reader_) return true;
  // libxml2 answers "not empty" while the cursor is on an attribute, so it must return to the
  // element first.
  xmlTextReaderMoveToElement(as_reader(reader_));
  return xmlTextReaderIsEmptyElement(as_reader(reader_)) == 1;
}

void xml_part::skip_subtree() {
  if (!reader_ || is_empty_element()) return;
  // An end tag has the same depth as its start tag, so comparing depths keeps a nested element of
  // the same name from ending the skip early.
  const int depth = xmlTextReaderDepth(as_reader(reader_));
  while (read())
    if (xmlTextReaderNodeType(as_reader(reader_)) == kXmlEndElement && xmlTextReaderDepth(as_reader(reader_)) == depth)
      return;
}

// Stops on the element's own end tag, so a following next_node continues with the next sibling.
// Text made of blanks alone is kept.
std::string xml_part::element_text(const char* element) {
  std::string out;
  if (is_empty_element()) return out;
  while (read()) {
    const int t = xmlTextReaderNodeType(as_reader(reader_));
    if (t == kXmlText || t == kXmlCData || t == kXmlSignificantWhitespace)
      out += text_of(xmlTextReaderConstValue(as_reader(reader_)));
    else if (t == kXmlEndElement && local_name() == element)
      break;
  }
  return out;
}

}  // namespace tabrix::io
