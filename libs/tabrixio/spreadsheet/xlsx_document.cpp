/*
 * Holds an Excel workbook as a package of named parts and edits it in place: sheets, cells,
 * styles, merges, sizes. A part lives as source bytes, as new text in new_parts_, or as a parsed
 * tree in trees_; part_tree moves it to the last form on first use, and save picks the form to
 * write in part_order_ sequence. Sheets are addressed by their index in sheets_, which list_sheets
 * rebuilds from the workbook and its relationships after a change of structure. Cell work goes
 * through sheet_tree, which indexes a sheet's rows in sheet_trees_, and find_cell, which looks up
 * or creates the element. Because that index is keyed by sheet position, adding, moving or
 * deleting a sheet clears it.
 */
#include "libs/tabrixio/spreadsheet/xlsx_document.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <tuple>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/sheet_range.h"
#include "libs/tabrixio/spreadsheet/xlsx_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"

namespace tabrix::io {
namespace {

constexpr const char* kContentTypesPart = "[Content_Types].xml";

// Reads a whole attribute as an integer. A missing attribute, empty text, trailing characters or
// an overflow give the fallback, so "12" is 12 while "12a" and " 12" are not numbers here. v has
// no initial value but is read only after a successful parse.
int32_t int_of(const std::string* s, int32_t fallback) {
  if (!s) return fallback;
  int32_t v;
  const auto r = std::from_chars(s->data(), s->data() + s->size(), v);
  return r.ec == std::errc() && r.ptr == s->data() + s->size() ? v : fallback;
}

// to_chars without a precision gives the shortest text that reads back as the same double, with a
// point whatever the locale: 0.1 becomes "0.1" and 3.0 becomes "3". The longest such text fits
// well within 32 characters, so the error code is not looked at.
std::string number_text(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// The result keeps its slash, so "xl/workbook.xml" gives "xl/" and a file name can be appended
// directly. A part at the package root gives an empty string, which works as a prefix in the same
// way.
std::string folder_of(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Gives an element's text for comparison by intern in style_index. It cuts off as many characters
// as the XML declaration has, so it relies on serialize_xml starting with exactly that
// declaration.
std::string serialized(const xml_node& n) {
  std::string s = serialize_xml(n);
  return s.substr(std::char_traits<char>::length(kXmlDeclaration));
}

// The column of a cell element's reference, or -1.
int32_t cell_column(const xml_node& c) {
  // The parse must consume the full text, so "B3" gives column 1, counted from zero, while a range
  // such as "A1:B2" or a reference with trailing characters gives -1. The row is parsed as well
  // but not returned.
  const std::string* r = c.attribute("r");
  int32_t row, column;
  if (!r || parse_a1_cell(r->c_str(), row, column, true) != static_cast<int32_t>(r->size())) return -1;
  return column;
}

// The prefix the element's ancestors bind to a namespace, from its xmlns attributes.
std::string prefix_for(const xml_node& root, const char* uri) {
  // A default xmlns binding does not count, because an attribute without a prefix belongs to no
  // namespace and the caller needs a prefix for the sheet's id attribute. The six characters cut
  // off are "xmlns:"; an empty result means that no prefix is bound.
  for (const auto& [name, value] : root.attributes)
    if (value == uri && name.rfind("xmlns:", 0) == 0) return name.substr(6);
  return std::string();
}

}  // namespace

// Orders styles as keys of style_cache_. A field added to xlsx_style must join both tuples, or two
// styles that differ in that field alone would count as equal and share one cell format.
bool xlsx_style::operator<(const xlsx_style& o) const {
  return std::tie(fill_argb, font_argb, font_name, font_size, horizontal, border, number_format) <
         std::tie(o.fill_argb, o.font_argb, o.font_name, o.font_size, o.horizontal, o.border, o.number_format);
}

// Builds the smallest workbook that can be saved, with one empty sheet "Sheet1", and leaves
// source_ null. The parts refer to one another by text: rId1 in the workbook is the worksheet
// relationship, and the content types name the same paths with a leading slash. A change to one
// path has to be made in each of these places.
xlsx_document::xlsx_document() {
  workbook_part_ = "xl/workbook.xml";
  workbook_rels_part_ = "xl/_rels/workbook.xml.rels";
  styles_part_ = "xl/styles.xml";
  new_parts_[kContentTypesPart] =
      std::string(kXmlDeclaration) + "<Types xmlns=\"" + kContentTypesNamespace + "\"><Default Extension=\"rels\" ContentType=\"" +
      kRelationshipsContentType + "\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
      "PartName=\"/xl/workbook.xml\" ContentType=\"" + kWorkbookContentType + "\"/><Override "
      "PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kWorksheetContentType + "\"/><Override "
      "PartName=\"/xl/styles.xml\" ContentType=\"" + kStylesContentType + "\"/></Types>";
  new_parts_["_rels/.rels"] = package_relationships_part();
  new_parts_[workbook_part_] = std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
                               kRelationshipsNamespace + "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/>"
                               "</bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  new_parts_[workbook_rels_part_] = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                                    kPackageRelationshipsNamespace + "\"><Relationship Id=\"rId1\" Type=\"" +
                                    kWorksheetType + "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                                    "Type=\"" + kStylesType + "\" Target=\"styles.xml\"/></Relationships>";
  new_parts_[styles_part_] = styles_part();
  new_parts_["xl/worksheets/sheet1.xml"] = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace +
                                           "\" xmlns:r=\"" + kRelationshipsNamespace +
                                           "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
  // The names must be collected before list_sheets runs. That call parses the workbook and its
  // relationships, which takes them out of new_parts_; collected later, they would be absent from
  // part_order_ and so from the saved package.
  for (const auto& [name, bytes] : new_parts_) part_order_.push_back(name);
  list_sheets();
}

// Opens an existing package. Entries ending in a slash are folders and are left out of
// part_order_; the rest keep the archive's order for save.
xlsx_document::xlsx_document(const std::string& path) : source_(std::make_unique<zip_reader>(path)) {
  for (const std::string& n : source_->entry_names())
    if (!n.empty() && n.back() != '/') part_order_.push_back(n);
  if (!has_part(kContentTypesPart)) raise(104, path + "!" + kContentTypesPart);
  xml_node& types = part_tree(source_->find_entry(kContentTypesPart));
  // A content types part in another namespace is refused with 1501, before its overrides are used
  // to find the workbook.
  if (!types.attribute("xmlns") || *types.attribute("xmlns") != kContentTypesNamespace) raise(1501, path);
  for (xml_node* o : types.children_named("Override")) {
    const std::string* type = o->attribute("ContentType");
    const std::string* name = o->attribute("PartName");
    // The workbook is found by its content type, not by a fixed path, so packages with another
    // layout open too, as do macro workbooks. If several overrides match, the last one wins; if
    // none does, the check below raises 1500.
    if (type && name && (*type == kWorkbookContentType || *type == kMacroWorkbookContentType))
      workbook_part_ = resolve_part_name("", *name);
  }
  if (workbook_part_.empty() || !has_part(workbook_part_)) raise(1500, path);
  // Relationships of a part sit in a _rels folder beside it, under the part's name plus ".rels":
  // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels".
  const std::string file = workbook_part_.substr(folder_of(workbook_part_).size());
  workbook_rels_part_ = folder_of(workbook_part_) + "_rels/" + file + ".rels";
  if (!has_part(workbook_rels_part_)) raise(104, path + "!" + workbook_rels_part_);
  for (xml_node* r : part_tree(workbook_rels_part_).children_named("Relationship")) {
    const std::string* type = r->attribute("Type");
    const std::string* target = r->attribute("Target");
    // Targets are resolved against the workbook's folder. A workbook without a styles relationship
    // leaves styles_part_ empty, and styles() creates the part when a style is first needed.
    if (type && target && *type == kStylesType) styles_part_ = resolve_part_name(folder_of(workbook_part_), *target);
  }
  list_sheets();
}

// Part names are compared without regard to case, as the package format asks. The two exact
// lookups first are a shortcut and also find a part that has not yet been entered in part_order_.
bool xlsx_document::has_part(const std::string& part) const {
  if (trees_.count(part) || new_parts_.count(part)) return true;
  for (const std::string& p : part_order_)
    if (common::equal_ignoring_case(p, part)) return true;
  return false;
}

// Returns the editable tree of a part and parses it on first use. The name is first changed to the
// spelling in part_order_, so that two spellings do not produce two trees and save finds the tree
// under the listed name. The tree is held by pointer, so the returned reference stays valid while
// other parts are parsed, until remove_part drops this one. An unknown part raises 104.
xml_node& xlsx_document::part_tree(const std::string& raw) {
  std::string part = raw;
  for (const std::string& p : part_order_)
    if (common::equal_ignoring_case(p, raw)) part = p;
  auto it = trees_.find(part);
  if (it != trees_.end()) return *it->second;
  const std::string where = (source_ ? source_->archive() : std::string("workbook")) + "!" + part;
  std::string bytes;
  const auto made = new_parts_.find(part);
  if (made != new_parts_.end()) {
    bytes = made->second;
    // The text is dropped once it is to be parsed, so that the tree becomes the one form of the
    // part and later edits cannot be overlooked in favour of old text.
    new_parts_.erase(made);
  } else if (source_ && !source_->find_entry(part).empty()) {
    bytes = source_->read_entry(source_->find_entry(part));
  } else {
    raise(104, where);
  }
  auto tree = parse_xml_tree(bytes, where);
  xml_node& ref = *tree;
  trees_[part] = std::move(tree);
  return ref;
}

// Rebuilds sheets_ in the order of the workbook's sheet elements, joining each to its part through
// the relationship id. An index into sheets_ is therefore the tab position, and it is the number
// that localSheetId and activeTab use. Call it after the trees are edited, since old entries are
// discarded.
void xlsx_document::list_sheets() {
  sheets_.clear();
  xml_node& book = part_tree(workbook_part_);
  std::map<std::string, std::pair<std::string, std::string>> rels;
  for (xml_node* r : part_tree(workbook_rels_part_).children_named("Relationship")) {
    const std::string* id = r->attribute("Id");
    const std::string* type = r->attribute("Type");
    const std::string* target = r->attribute("Target");
    if (id && type && target) rels[*id] = {*type, resolve_part_name(folder_of(workbook_part_), *target)};
  }
  xml_node* list = book.child("sheets");
  if (!list) return;
  for (xml_node* s : list->children_named("sheet")) {
    sheet_entry e;
    if (const std::string* n = s->attribute("name")) e.name = *n;
    // The prefix of the relationship attribute is chosen by the file ("r:id" is merely usual), so
    // the attribute is recognised by its ":id" ending. "sheetId" has no colon and does not match.
    for (const auto& [name, value] : s->attributes)
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ":id") == 0) e.relationship_id = value;
    const auto it = rels.find(e.relationship_id);
    if (it != rels.end()) {
      e.part = it->second.second;
      // Whatever is not a worksheet is marked as a chart, whatever its exact type. sheet_tree
      // refuses such entries, while they can still be moved and deleted like other sheets.
      e.chart = it->second.first != kWorksheetType;
    } else {
      e.chart = true;  // no part to hold cells
    }
    sheets_.push_back(e);
  }
}

// Sheet names are compared without regard to case, as Excel treats them, so "data" finds "Data".
// -1 means no such sheet.
int32_t xlsx_document::find_sheet(const std::string& name) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (common::equal_ignoring_case(sheets_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

// Takes the highest number in use plus one, so "rId2" and "rId12" give "rId13"; gaps are not
// filled. Ids of another shape count as 0 and cannot clash with the result. The id is not
// reserved: a second call before it is stored in the relationships returns the same one.
std::string xlsx_document::new_relationship_id() {
  int32_t top = 0;
  for (xml_node* r : part_tree(workbook_rels_part_).children_named("Relationship"))
    if (const std::string* id = r->attribute("Id"); id && id->rfind("rId", 0) == 0) {
      const std::string digits = id->substr(3);
      top = std::max(top, int_of(&digits, 0));
    }
  return "rId" + std::to_string(top + 1);
}

// Adds an empty sheet at the end and returns its index. An empty, unacceptable or already used
// name raises 1902 before anything is changed. The sheet has to be entered in four places: the
// relationships, the content types, the workbook's sheet list and part_order_, from which save
// takes the parts to write.
int32_t xlsx_document::add_worksheet(const std::string& name) {
  SheetRange check;
  if (!check.set_sheet_name(name.c_str()) || name.empty() || find_sheet(name) >= 0) raise(1902, name);
  // The part number is the first free one and is independent of the tab position or sheet name:
  // with sheet1.xml and sheet3.xml present, the new part is sheet2.xml.
  int32_t n = 1;
  while (has_part("xl/worksheets/sheet" + std::to_string(n) + ".xml")) ++n;
  const std::string part = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
  const std::string id = new_relationship_id();
  xml_node* rel = part_tree(workbook_rels_part_).add_child("Relationship");
  rel->set_attribute("Id", id);
  rel->set_attribute("Type", kWorksheetType);
  const std::string base = folder_of(workbook_part_);
  // A target under the workbook's folder is written relative to it, "xl/worksheets/sheet2.xml"
  // becoming "worksheets/sheet2.xml". Outside that folder it needs the leading slash, which makes
  // it absolute in the package.
  rel->set_attribute("Target", part.rfind(base, 0) == 0 ? part.substr(base.size()) : "/" + part);
  xml_node* o = part_tree(source_ ? source_->find_entry(kContentTypesPart) : kContentTypesPart).add_child("Override");
  o->set_attribute("PartName", "/" + part);
  o->set_attribute("ContentType", kWorksheetContentType);
  xml_node& book = part_tree(workbook_part_);
  // The sheet's id attribute needs a prefix bound to the relationships namespace. The one the
  // workbook declares is reused; otherwise "r" is declared on the root.
  std::string prefix = prefix_for(book, kRelationshipsNamespace);
  if (prefix.empty()) {
    prefix = "r";
    book.set_attribute("xmlns:r", kRelationshipsNamespace);
  }
  xml_node* list = book.child("sheets");
  if (!list) list = book.add_child("sheets");
  // sheetId identifies a sheet independently of its position and must be unique, so it is taken as
  // the highest present plus one.
  int32_t sheet_id = 0;
  for (xml_node* s : list->children_named("sheet")) sheet_id = std::max(sheet_id, int_of(s->attribute("sheetId"), 0));
  // The element name is copied from the last one in the list, so a workbook that writes its
  // elements with a namespace prefix gets the new sheet with the same prefix.
  xml_node* s = list->add_child(list->children.empty() ? "sheet" : list->children.back()->name);
  s->set_attribute("name", name);
  s->set_attribute("sheetId", std::to_string(sheet_id + 1));
  s->set_attribute(prefix + ":id", id);
  new_parts_[part] = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
                     kRelationshipsNamespace + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
  part_order_.push_back(part);
  sheet_trees_.clear();
  list_sheets();
  return static_cast<int32_t>(sheets_.size()) - 1;
}

// Rewrites the places where the workbook refers to sheets by position. old_to_new holds the new
// position for each old one, or -1 for a deleted sheet: deleting the middle of three sheets gives
// {0, -1, 1}. Callers change the sheet list first and call list_sheets afterwards.
void xlsx_document::remap_local_sheet_ids(const std::vector<int32_t>& old_to_new) {
  xml_node& book = part_tree(workbook_part_);
  if (xml_node* names = book.child("definedNames")) {
    // Walking backwards keeps the remaining indices right when an element is erased. Names without
    // localSheetId belong to the whole workbook and are kept as they are.
    for (size_t i = names->children.size(); i-- > 0;) {
      xml_node& n = *names->children[i];
      const std::string* local = n.attribute("localSheetId");
      if (n.is_text || !local) continue;
      const int32_t old = int_of(local, -1);
      const int32_t now = old >= 0 && old < static_cast<int32_t>(old_to_new.size()) ? old_to_new[static_cast<size_t>(old)] : -1;
      // A name local to a deleted sheet goes with it; keeping its old number would attach it to
      // whichever sheet takes that position.
      if (now < 0) names->children.erase(names->children.begin() + static_cast<std::ptrdiff_t>(i));
      else n.set_attribute("localSheetId", std::to_string(now));
    }
    // The schema does not allow an empty definedNames element.
    if (names->children.empty()) book.remove_children("definedNames");
  }
  if (xml_node* views = book.child("bookViews"))
    for (xml_node* v : views->children_named("workbookView")) {
      const int32_t old = int_of(v->attribute("activeTab"), 0);
      int32_t now = old < static_cast<int32_t>(old_to_new.size()) ? old_to_new[static_cast<size_t>(old)] : -1;
      // When the active sheet was deleted, the first sheet becomes active. firstSheet, the
      // leftmost visible tab, is also a position; it is dropped below instead of being translated,
      // so it falls back to its default.
      if (now < 0) now = 0;
      v->set_attribute("activeTab", std::to_string(now));
      v->remove_attribute("firstSheet");
    }
  // The row indexes are keyed by old sheet positions, and after a deletion they can point into a
  // freed tree. sheet_tree builds them again on demand.
  sheet_trees_.clear();
}

// Moves a sheet so that it ends up at the given index, which is clamped to the existing positions.
// An unknown name raises 1902.
void xlsx_document::move_sheet(const std::string& name, int32_t index) {
  const int32_t from = find_sheet(name);
  if (from < 0) raise(1902, name);
  xml_node* list = part_tree(workbook_part_).child("sheets");
  std::vector<std::unique_ptr<xml_node>> sheets;
  // Text between the sheet elements is dropped, so that positions in this vector equal indices in
  // sheets_.
  for (auto& c : list->children)
    if (!c->is_text) sheets.push_back(std::move(c));
  list->children.clear();
  const int32_t n = static_cast<int32_t>(sheets.size());
  const int32_t to = std::clamp(index, 0, n - 1);
  auto moved = std::move(sheets[static_cast<size_t>(from)]);
  sheets.erase(sheets.begin() + from);
  sheets.insert(sheets.begin() + to, std::move(moved));
  list->children = std::move(sheets);
  // The same move is applied to a list of old positions, which is then inverted. Moving sheet 0 of
  // three to index 2 gives the order {1, 2, 0}, and so old_to_new is {2, 0, 1}.
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, from);
  std::vector<int32_t> old_to_new(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) old_to_new[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  remap_local_sheet_ids(old_to_new);
  list_sheets();
}

// Takes a part out of the package. Leaving part_order_ is what keeps an entry of the source
// archive out of the saved file, since save writes just the names listed there. Its content type
// override goes too, because it would name a part that no longer exists; relationships to the part
// are left to the caller.
void xlsx_document::remove_part(const std::string& part) {
  trees_.erase(part);
  new_parts_.erase(part);
  part_order_.erase(std::remove_if(part_order_.begin(), part_order_.end(),
                                   [&](const std::string& p) { return common::equal_ignoring_case(p, part); }),
                    part_order_.end());
  xml_node& types = part_tree(source_ ? source_->find_entry(kContentTypesPart) : kContentTypesPart);
  for (size_t i = types.children.size(); i-- > 0;) {
    const std::string* name = types.children[i]->attribute("PartName");
    if (name && common::equal_ignoring_case(resolve_part_name("", *name), part))
      types.children.erase(types.children.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Removes a sheet with its relationship, its part and the part's own relationships. Parts that the
// sheet itself referred to, such as drawings, stay in the package. An unknown name and the last
// remaining sheet are passed over without an error.
void xlsx_document::delete_sheet(const std::string& name) {
  const int32_t index = find_sheet(name);
  // A workbook keeps at least one sheet.
  if (index < 0 || sheets_.size() < 2) return;
  const sheet_entry e = sheets_[static_cast<size_t>(index)];
  xml_node* list = part_tree(workbook_part_).child("sheets");
  // k counts elements while i counts children including text, so the sheet's index can be matched
  // in an indented workbook.
  size_t k = 0;
  for (size_t i = 0; i < list->children.size(); ++i) {
    if (list->children[i]->is_text) continue;
    if (k++ == static_cast<size_t>(index)) {
      list->children.erase(list->children.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  xml_node& rels = part_tree(workbook_rels_part_);
  for (size_t i = rels.children.size(); i-- > 0;) {
    const std::string* id = rels.children[i]->attribute("Id");
    if (id && *id == e.relationship_id) rels.children.erase(rels.children.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!e.part.empty()) {
    remove_part(e.part);
    const std::string own_rels = folder_of(e.part) + "_rels/" + e.part.substr(folder_of(e.part).size()) + ".rels";
    if (has_part(own_rels)) remove_part(own_rels);
  }
  // Built from the old sheets_, so it has to come before list_sheets. Sheets after the deleted one
  // move down by one.
  std::vector<int32_t> old_to_new;
  for (int32_t i = 0; i < static_cast<int32_t>(sheets_.size()); ++i)
    old_to_new.push_back(i < index ? i : i == index ? -1 : i - 1);
  remap_local_sheet_ids(old_to_new);
  list_sheets();
}

// Gives pairs of name and defining text. Being const it cannot parse, so it reads the workbook
// tree that list_sheets has already put in trees_ during construction.
std::vector<std::pair<std::string, std::string>> xlsx_document::defined_names() const {
  std::vector<std::pair<std::string, std::string>> out;
  const auto it = trees_.find(workbook_part_);
  if (it == trees_.end()) return out;
  if (const xml_node* names = it->second->child("definedNames"))
    for (const auto& n : names->children)
      if (!n->is_text && n->local_name() == "definedName" && n->attribute("name"))
        out.emplace_back(*n->attribute("name"), n->inner_text());
  return out;
}

// Returns the row index of a sheet, building it on first use; an index out of range or a sheet
// without cells raises 1902. While building, it writes a reference on each row and cell, so
// find_cell and save can rely on ascending, explicit positions.
xlsx_document::sheet_cache& xlsx_document::sheet_tree(int32_t sheet) {
  auto it = sheet_trees_.find(sheet);
  if (it != sheet_trees_.end()) return it->second;
  if (sheet < 0 || sheet >= sheet_count() || sheets_[static_cast<size_t>(sheet)].chart) raise(1902, std::to_string(sheet));
  xml_node& root = part_tree(sheets_[static_cast<size_t>(sheet)].part);
  sheet_cache& cache = sheet_trees_[sheet];
  xml_node* data = root.child("sheetData");
  if (!data) {
    // sheetData comes after the sheet's properties, views and column widths.
    size_t at = root.children.size();
    for (size_t i = 0; i < root.children.size(); ++i) {
      const std::string n = root.children[i]->local_name();
      if (n != "sheetPr" && n != "dimension" && n != "sheetViews" && n != "sheetFormatPr" && n != "cols") {
        at = i;
        break;
      }
    }
    // In a document whose elements carry a namespace prefix, the new element takes the prefix of
    // the root.
    data = root.insert_child(at, root.name.find(':') == std::string::npos ? "sheetData"
                                                                              : root.name.substr(0, root.name.find(':') + 1) + "sheetData");
  }
  int32_t previous = -1;
  for (xml_node* row : data->children_named("row")) {
    // Row numbers are optional in the format. Rows numbered 3, none, 2 become 3, 4, 5: a number
    // that does not go beyond the one before is replaced by the next, so a repeated number cannot
    // overwrite an entry of the index.
    int32_t r = int_of(row->attribute("r"), 0) - 1;
    if (r <= previous) r = previous + 1;  // a missing or out-of-order number follows the row before
    row->set_attribute("r", std::to_string(r + 1));
    int32_t column = -1;
    for (xml_node* c : row->children_named("c")) {
      int32_t col = cell_column(*c);
      // The same rule within a row: cells A, none, E become A, B, E. The row part is rewritten
      // from the row element, whatever the cell's own reference said.
      if (col <= column) col = column + 1;
      c->set_attribute("r", format_cell_reference(r, col, false));
      column = col;
    }
    cache.rows[r] = row;
    previous = r;
  }
  cache.root.reset();
  return cache;
}

// Finds the element of a cell, with row and column counted from zero. With create it inserts a
// missing row and cell at their sorted places, as the format requires ascending order; without it
// a missing cell gives null and the sheet gains no elements.
xml_node* xlsx_document::find_cell(int32_t sheet, int32_t row, int32_t column, bool create) {
  sheet_cache& cache = sheet_tree(sheet);
  xml_node& root = part_tree(sheets_[static_cast<size_t>(sheet)].part);
  xml_node* data = root.child("sheetData");
  auto it = cache.rows.find(row);
  xml_node* r;
  if (it != cache.rows.end()) {
    r = it->second;
  } else {
    if (!create) return nullptr;
    // The next higher row in the index shows where to insert. Its place is looked up among the
    // children because text nodes may lie between rows. The new row must be entered in the index,
    // or a second call would insert it twice.
    const auto next = cache.rows.upper_bound(row);
    const size_t at = next == cache.rows.end() ? data->children.size() : data->index_of(next->second);
    const std::string prefix = data->name.find(':') == std::string::npos ? "" : data->name.substr(0, data->name.find(':') + 1);
    r = data->insert_child(at, prefix + "row");
    r->set_attribute("r", std::to_string(row + 1));
    cache.rows[row] = r;
  }
  // Searching from the right makes writing a row from left to right cheap, since the first
  // comparison ends the search. at keeps the place of the leftmost cell seen beyond the column:
  // for D in a row with A, C, F it stops at C with at = 2, between C and F.
  size_t at = r->children.size();
  for (size_t i = r->children.size(); i-- > 0;) {
    xml_node& c = *r->children[i];
    if (c.is_text || c.local_name() != "c") continue;
    const int32_t col = cell_column(c);
    if (col == column) return &c;
    if (col < column) break;
    at = i;
  }
  if (!create) return nullptr;
  const std::string prefix = r->name.find(':') == std::string::npos ? "" : r->name.substr(0, r->name.find(':') + 1);
  xml_node* c = r->insert_child(at, prefix + "c");
  c->set_attribute("r", format_cell_reference(row, column, false));
  return c;
}

bool xlsx_document::has_formula(int32_t sheet, int32_t row, int32_t column) {
  xml_node* c = find_cell(sheet, row, column, false);
  return c && c->child("f");
}

// Turns a formula cell into a plain one that keeps its last result. Numbers, booleans and errors
// can stay in v as they are; a text result needs another form, because type "str" is meant for
// formulas.
void xlsx_document::clear_formula(int32_t sheet, int32_t row, int32_t column) {
  xml_node* c = find_cell(sheet, row, column, false);
  if (!c) return;
  c->remove_children("f");
  if (const std::string* t = c->attribute("t"); t && *t == "str") {
    // A formula's text result stays as an ordinary text.
    const std::string text = c->child("v") ? c->child("v")->inner_text() : std::string();
    c->remove_children("v");
    c->set_attribute("t", "inlineStr");
    c->add_child("is")->add_child("t")->add_text(text);
  }
  // The calculation chain lists the cells that have formulas and would still name this one.
  // Removing the part together with its relationship is enough, since Excel builds the chain
  // again.
  xml_node& rels = part_tree(workbook_rels_part_);
  for (size_t i = rels.children.size(); i-- > 0;) {
    const std::string* type = rels.children[i]->attribute("Type");
    const std::string* target = rels.children[i]->attribute("Target");
    if (!type || *type != kCalcChainType) continue;
    if (target) {
      const std::string part = resolve_part_name(folder_of(workbook_part_), *target);
      if (has_part(part)) remove_part(part);
    }
    rels.children.erase(rels.children.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Replaces a cell's value, creating the cell if needed. The old value and type are removed first,
// since a leftover t would make the new content be read as another type. A formula element is not
// touched here; clear_formula removes it. A negative style keeps the cell's present format.
void xlsx_document::set_cell(int32_t sheet, int32_t row, int32_t column, const xlsx_cell_value& value, int32_t style) {
  xml_node* c = find_cell(sheet, row, column, true);
  c->remove_children("v");
  c->remove_children("is");
  c->remove_attribute("t");
  if (style >= 0) c->set_attribute("s", std::to_string(style));
  switch (value.kind) {
    case xlsx_cell_value::kEmpty: break;
    case xlsx_cell_value::kText: {
      // Text is stored in the cell itself, so the shared strings table needs no change.
      c->set_attribute("t", "inlineStr");
      xml_node* t = c->add_child("is")->add_child("t");
      // Without xml:space a reader may drop spaces at either end or alter line breaks. The empty
      // test comes first because front() and back() need a character.
      if (!value.text.empty() && (value.text.front() == ' ' || value.text.back() == ' ' ||
                                  value.text.find('\n') != std::string::npos))
        t->set_attribute("xml:space", "preserve");
      t->add_text(value.text);
      break;
    }
    case xlsx_cell_value::kBoolean:
      c->set_attribute("t", "b");
      c->add_child("v")->add_text(value.number != 0 ? "1" : "0");
      break;
    case xlsx_cell_value::kInteger:
    case xlsx_cell_value::kNumber: c->add_child("v")->add_text(number_text(value.number)); break;
    // An error cell is written as #N/A; the value's own text and number are not used.
    case xlsx_cell_value::kError:
      c->set_attribute("t", "e");
      c->add_child("v")->add_text("#N/A");
      break;
  }
}

// Returns the style sheet, creating it for a workbook that has none. The new part goes beside the
// workbook, so the plain target "styles.xml" resolves to it. The relationship element is added
// before its id is asked for, which is harmless because the search skips elements without an Id.
xml_node& xlsx_document::styles() {
  if (styles_part_.empty() || !has_part(styles_part_)) {
    styles_part_ = folder_of(workbook_part_) + "styles.xml";
    new_parts_[styles_part_] = styles_part();
    part_order_.push_back(styles_part_);
    xml_node* rel = part_tree(workbook_rels_part_).add_child("Relationship");
    rel->set_attribute("Id", new_relationship_id());
    rel->set_attribute("Type", kStylesType);
    rel->set_attribute("Target", "styles.xml");
    xml_node* o = part_tree(source_ ? source_->find_entry(kContentTypesPart) : kContentTypesPart).add_child("Override");
    o->set_attribute("PartName", "/" + styles_part_);
    o->set_attribute("ContentType", kStylesContentType);
  }
  return part_tree(styles_part_);
}

// Returns the cellXfs index for a style, the number that set_cell writes as s. It first finds or
// adds the number format, font, fill and border, then a cell format that combines their indices.
// Equal styles share one entry, and style_cache_ spares repeated searches.
int32_t xlsx_document::style_index(const xlsx_style& style) {
  const auto cached = style_cache_.find(style);
  if (cached != style_cache_.end()) return cached->second;
  xml_node& sheet = styles();
  // order is the section's own place in kOrder. A missing section goes after the last child that
  // belongs before it: fills, with order 2, follows numFmts and fonts. If neither is there, it
  // becomes the first child.
  auto section = [&](const char* name, size_t order) -> xml_node& {
    if (xml_node* s = sheet.child(name)) return *s;
    // numFmts, fonts, fills, borders, cellStyleXfs, cellXfs keep the schema's order.
    static const char* const kOrder[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs"};
    size_t at = 0;
    for (size_t i = 0; i < sheet.children.size(); ++i)
      for (size_t k = 0; k < order; ++k)
        if (sheet.children[i]->local_name() == kOrder[k]) at = i + 1;
    return *sheet.insert_child(at, name);
  };
  // The index of an element among the section's, added when no equal one is there.
  auto intern = [&](xml_node& list, std::unique_ptr<xml_node> element) -> int32_t {
    const std::string text = serialized(*element);
    int32_t i = 0;
    for (auto& c : list.children) {
      if (c->is_text) continue;
      if (serialized(*c) == text) return i;
      ++i;
    }
    list.children.push_back(std::move(element));
    list.set_attribute("count", std::to_string(i + 1));
    return i;
  };
  auto element = [](const char* name) {
    auto n = std::make_unique<xml_node>();
    n->name = name;
    return n;
  };
  int32_t format_id = 0;
  if (!style.number_format.empty()) {
    // A number format made of digits alone is taken as a format id, so "14" means id 14 and adds
    // nothing to numFmts. Other text is a format code and needs an entry.
    if (style.number_format.find_first_not_of("0123456789") == std::string::npos) {
      format_id = std::stoi(style.number_format);
    } else {
      xml_node& formats = section("numFmts", 0);
      format_id = -1;
      // Custom formats start at 164, the ids below being reserved for built-in ones. Starting from
      // 163 gives the first custom code 164, and later ones follow the highest id present.
      int32_t top = 163;
      for (xml_node* f : formats.children_named("numFmt")) {
        const int32_t id = int_of(f->attribute("numFmtId"), 0);
        top = std::max(top, id);
        if (f->attribute("formatCode") && *f->attribute("formatCode") == style.number_format) format_id = id;
      }
      if (format_id < 0) {
        format_id = top + 1;
        xml_node* f = formats.add_child("numFmt");
        f->set_attribute("numFmtId", std::to_string(format_id));
        f->set_attribute("formatCode", style.number_format);
        formats.set_attribute("count", std::to_string(formats.children_named("numFmt").size()));
      }
    }
  }
  // Index 0 stays for whatever the style leaves open and refers to the first entry of the section,
  // which is the default. The apply attributes below are therefore written for nonzero indices.
  int32_t font_id = 0, fill_id = 0, border_id = 0;
  // One given property is enough to need a complete font element, so the others are filled in:
  // size 11 and Calibri.
  if (!style.font_argb.empty() || !style.font_name.empty() || style.font_size > 0) {
    auto f = element("font");
    f->add_child("sz")->set_attribute("val", number_text(style.font_size > 0 ? style.font_size : 11));
    if (!style.font_argb.empty()) f->add_child("color")->set_attribute("rgb", style.font_argb);
    f->add_child("name")->set_attribute("val", style.font_name.empty() ? "Calibri" : style.font_name);
    font_id = intern(section("fonts", 1), std::move(f));
  }
  if (!style.fill_argb.empty()) {
    auto f = element("fill");
    xml_node* p = f->add_child("patternFill");
    p->set_attribute("patternType", "solid");
    // In a solid pattern the foreground colour is the one that fills the cell.
    p->add_child("fgColor")->set_attribute("rgb", style.fill_argb);
    p->add_child("bgColor")->set_attribute("indexed", "64");
    fill_id = intern(section("fills", 2), std::move(f));
  }
  if (style.border != 0) {
    auto b = element("border");
    // Bit k of border stands for sides[k]: 1 left, 2 right, 4 top, 8 bottom, so 12 draws top and
    // bottom. Sides without a line are still written as empty elements, in the order the schema
    // sets.
    const char* sides[] = {"left", "right", "top", "bottom"};
    for (int k = 0; k < 4; ++k) {
      xml_node* side = b->add_child(sides[k]);
      if (style.border & (1 << k)) {
        side->set_attribute("style", "thin");
        side->add_child("color")->set_attribute("indexed", "64");
      }
    }
    b->add_child("diagonal");
    border_id = intern(section("borders", 3), std::move(b));
  }
  auto xf = element("xf");
  xf->set_attribute("numFmtId", std::to_string(format_id));
  xf->set_attribute("fontId", std::to_string(font_id));
  xf->set_attribute("fillId", std::to_string(fill_id));
  xf->set_attribute("borderId", std::to_string(border_id));
  xf->set_attribute("xfId", "0");
  if (format_id) xf->set_attribute("applyNumberFormat", "1");
  if (font_id) xf->set_attribute("applyFont", "1");
  if (fill_id) xf->set_attribute("applyFill", "1");
  if (border_id) xf->set_attribute("applyBorder", "1");
  if (!style.horizontal.empty()) {
    xf->set_attribute("applyAlignment", "1");
    xf->add_child("alignment")->set_attribute("horizontal", style.horizontal);
  }
  const int32_t index = intern(section("cellXfs", 5), std::move(xf));
  style_cache_[style] = index;
  return index;
}

// Records a merged range. sheet_tree is called for its check, so a chart or a wrong index raises
// 1902 before the part is touched. A range already listed under the same text is not added again.
void xlsx_document::add_merge(int32_t sheet, const std::string& a1_range) {
  sheet_tree(sheet);
  xml_node& root = part_tree(sheets_[static_cast<size_t>(sheet)].part);
  xml_node* merges = root.child("mergeCells");
  if (!merges) {
    // mergeCells has a fixed place in a worksheet: after these elements and before the rest, such
    // as page setup. The last of them that is present decides the position.
    static const char* const kBefore[] = {"sheetData", "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios",
                                          "autoFilter", "sortState", "dataConsolidate", "customSheetViews"};
    size_t at = 0;
    for (size_t i = 0; i < root.children.size(); ++i)
      for (const char* b : kBefore)
        if (root.children[i]->local_name() == b) at = i + 1;
    merges = root.insert_child(at, "mergeCells");
  }
  for (xml_node* m : merges->children_named("mergeCell"))
    if (m->attribute("ref") && *m->attribute("ref") == a1_range) return;
  merges->add_child("mergeCell")->set_attribute("ref", a1_range);
  merges->set_attribute("count", std::to_string(merges->children_named("mergeCell").size()));
}

void xlsx_document::set_row_height(int32_t sheet, int32_t row, double height) {
  sheet_cache& cache = sheet_tree(sheet);
  xml_node* r;
  const auto it = cache.rows.find(row);
  if (it != cache.rows.end()) {
    r = it->second;
  } else {
    // find_cell creates the row at its sorted place and enters it in the index, but it also adds a
    // cell in the first column, which is then cleared away.
    find_cell(sheet, row, 0, true);
    r = cache.rows[row];
    r->children.clear();  // the row only carries its height
  }
  r->set_attribute("ht", number_text(height));
  r->set_attribute("customHeight", "1");
}

// Sets the width of one column, counted from zero, while the col elements use ranges counted from
// one with both ends included. The format requires cols to stand before sheetData.
void xlsx_document::set_column_width(int32_t sheet, int32_t column, double width) {
  sheet_tree(sheet);
  xml_node& root = part_tree(sheets_[static_cast<size_t>(sheet)].part);
  xml_node* cols = root.child("cols");
  if (!cols) {
    xml_node* data = root.child("sheetData");
    cols = root.insert_child(data ? root.index_of(data) : root.children.size(), "cols");
  }
  const int32_t c = column + 1;
  std::vector<std::unique_ptr<xml_node>> kept;
  for (auto& n : cols->children) {
    if (n->is_text) continue;
    // A col that does not cover the column is kept unchanged. Setting column 3 within a range 1 to
    // 5 leaves 1 to 2 and 4 to 5 with the old settings; the new entry for 3 carries just the
    // width, not other settings of the old range.
    const int32_t lo = int_of(n->attribute("min"), 0), hi = int_of(n->attribute("max"), 0);
    if (c < lo || c > hi) {
      kept.push_back(std::move(n));
      continue;
    }
    // Split a range that holds the column: the parts on either side keep their settings.
    if (lo < c) {
      auto left = n->clone();
      left->set_attribute("max", std::to_string(c - 1));
      kept.push_back(std::move(left));
    }
    if (hi > c) {
      auto right = n->clone();
      right->set_attribute("min", std::to_string(c + 1));
      kept.push_back(std::move(right));
    }
  }
  auto col = std::make_unique<xml_node>();
  col->name = "col";
  col->set_attribute("min", std::to_string(c));
  col->set_attribute("max", std::to_string(c));
  col->set_attribute("width", number_text(width));
  col->set_attribute("customWidth", "1");
  kept.push_back(std::move(col));
  // The new entry was appended last, and the ranges have to be in ascending order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return int_of(a->attribute("min"), 0) < int_of(b->attribute("min"), 0);
  });
  cols->children = std::move(kept);
}

// Brings the dimensions up to date and writes the package. Sheets without a row index are left out
// of the first step, so a sheet whose tree was not needed keeps its source bytes.
void xlsx_document::save(const std::string& path) {
  // The dimension of every sheet that was changed names the cells it holds.
  for (auto& [index, cache] : sheet_trees_) {
    xml_node& root = part_tree(sheets_[static_cast<size_t>(index)].part);
    int32_t fr = -1, lr = -1, fc = -1, lc = -1;
    for (const auto& [r, row] : cache.rows)
      for (xml_node* c : row->children_named("c")) {
        const int32_t col = cell_column(*c);
        if (col < 0) continue;
        if (fr < 0) fr = r;
        // The index is walked in ascending row order, so the first row with a cell gives the top
        // and the latest one the bottom; columns need a minimum and maximum. Cells B2 and D5 give
        // "B2:D5" once the dollar signs are removed. A sheet without cells keeps "A1".
        lr = r;
        fc = fc < 0 ? col : std::min(fc, col);
        lc = std::max(lc, col);
      }
    std::string ref = "A1";
    if (fr >= 0) {
      format_range_reference(ref, fr, fc, lr, lc, false);
      ref.erase(std::remove(ref.begin(), ref.end(), '$'), ref.end());
    }
    xml_node* d = root.child("dimension");
    if (!d) {
      // The schema lets just sheetPr come before dimension.
      const size_t at = root.child("sheetPr") ? root.index_of(root.child("sheetPr")) + 1 : 0;
      d = root.insert_child(at, "dimension");
    }
    d->set_attribute("ref", ref);
  }
  write_zip_replacing(path, true, [&](zip_writer& zip) {
    for (const std::string& part : part_order_) {
      // The tree is looked up first because it holds the edits. A part with neither tree nor new
      // text comes from the source archive and is passed on raw, without parsing. In a workbook
      // built from nothing, the listed parts have one of the first two forms, so source_ is not
      // reached while null.
      const auto tree = trees_.find(part);
      if (tree != trees_.end()) {
        zip.add(part, serialize_xml(*tree->second));
        continue;
      }
      const auto made = new_parts_.find(part);
      if (made != new_parts_.end()) {
        zip.add(part, made->second);
        continue;
      }
      zip.add_raw(source_->read_raw(part));
    }
  });
}

}  // namespace tabrix::io
