#pragma once
// What a workbook does with the sources of its objects as a whole: refreshing and breaking the
// links of a page, of listed objects or of every page (link series, database and dataset links,
// formulas), switching a single object's link off and on, and listing the data sources of a page.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class nobject;
class workbook;
class workfile;

inline constexpr int kLinkScopeAllPages = 0;
inline constexpr int kLinkScopePage = 1;
inline constexpr int kLinkScopeListed = 2;
inline constexpr size_t kMaxLinkScopeList = 65535;

struct LinkScope {
  bool linkObjects = true;
  bool databaseLinks = true;
  bool formulae = true;
  int scope = kLinkScopePage;
  vstring listed;  // names and patterns for the listed scope
  // A command asked for this refresh (a program refreshes file and database links only then).
  bool explicitRequest = true;

  // Defaults; with objects the names of those that are links or formulas become the listed scope.
  void Init(int scopeValue, const std::vector<nobject*>* objects);
  // Whether the scope's kind flags take the object.
  bool Applies(const nobject& obj) const;
};

// The source kinds of an object (current kind; saved kind for switched-off series).
bool object_is_formula(const nobject& obj);
bool object_is_external_link(const nobject& obj);
bool object_is_page_link(const nobject& obj);

// Refreshes every object of the scope in the book (the current page for scopes 1 and 2; every
// page for scope 0, coming back to the current one). Errors of single objects are cleared;
// failures of database and dataset links are collected and raised at the end as error 1788.
void refresh_links(workbook& book, const LinkScope& scope);
// Breaks the link of every object of the scope for good: links become series with their current
// values, formulas and external sources become ordinary data with a history line recording the
// former specification.
void break_links(workbook& book, const LinkScope& scope);
// Breaks one object's link; the object that now holds its name (a link is replaced).
nobject* break_object_link(workfile& page, nobject& obj);

// Refreshes one object, clearing any error it raised: false when it failed.
bool refresh_object_quietly(nobject& obj, bool explicitRequest);

// Per-object switches: off keeps the values and the link definition (a link series is broken for
// good); on applies the kept specification again; clear removes it.
void switch_link_off(workfile& page, nobject& obj);
void switch_link_on(workfile& page, nobject& obj);
void clear_link_information(workfile& page, nobject& obj, bool clearHistory);

// One data source of a page and the objects that use it.
struct LinkSource {
  vstring name;
  vstring type;  // "page", "file", "url", "server", "(unknown)", ...
  std::vector<nobject*> objects;
  std::vector<workfile*> pages;
  void AddObject(nobject* obj, workfile* page);
};
// The sources of one page appended to sources (names compared without case).
void list_page_sources(workfile& page, std::vector<LinkSource>& sources);

// "db::name" into source and name (lower-cased); without "::" the whole text is the source.
void split_database_link_spec(const vstring& spec, vstring& source, vstring& name);
// A dataset link's path and kept name (lower-cased), its import arguments and its format name.
void split_file_link_spec(const vstring& spec, vstring& path, vstring& name, vstring& options, vstring& format);
