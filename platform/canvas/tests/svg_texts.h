#pragma once
// The strings of an SVG document's text elements, for tests that check what a converter drew.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace canvas {

// The texts joined in document order, or false when the file does not parse. The encoding
// overrides the document's own (the WMF converter copies 8-bit text through unmarked).
inline bool SvgTexts(const std::string& path, const char* encoding, std::string* texts) {
  xmlDocPtr doc = xmlReadFile(path.c_str(), encoding, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  texts->clear();
  std::vector<xmlNodePtr> todo{xmlDocGetRootElement(doc)};
  while (!todo.empty()) {
    xmlNodePtr n = todo.back();
    todo.pop_back();
    for (xmlNodePtr c = n ? n->last : nullptr; c; c = c->prev) todo.push_back(c);
    if (n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "text") == 0) {
      xmlChar* t = xmlNodeGetContent(n);
      if (t) *texts += reinterpret_cast<const char*>(t);
      xmlFree(t);
    }
  }
  xmlFreeDoc(doc);
  return true;
}

}  // namespace canvas
