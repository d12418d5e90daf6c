#pragma once
// The vocabulary of every object type: its keyword list (views below id 200, procedures from
// 200) and its member tables (@-members with their token class and id). The tables are generated
// at build time from lang/command/data/objects/*.tsv and never change while the program runs.
// Words are upper case, at most 16 characters, matched whole; the first row in table order wins.
#include <string>

#include "core/objects/object.h"

extern const KeywordTable common_members;
extern const KeywordTable common_keywords;
extern const KeywordTable directed_graph_keywords;
extern const KeywordTable shapefile_keywords;
extern const KeywordTable shapefile_members;
extern const KeywordTable series_keywords;
extern const KeywordTable series_members;
extern const KeywordTable alpha_keywords;
extern const KeywordTable valmap_keywords;
extern const KeywordTable group_keywords;
extern const KeywordTable group_members;
extern const KeywordTable sample_keywords;
extern const KeywordTable sample_members;
extern const KeywordTable matrix_keywords;
extern const KeywordTable vector_keywords;
extern const KeywordTable scalar_keywords;
extern const KeywordTable string_keywords;
extern const KeywordTable svector_keywords;
extern const KeywordTable matrix_members;
extern const KeywordTable sym_members;
extern const KeywordTable colvector_members;
extern const KeywordTable rowvector_members;
extern const KeywordTable coef_members;
extern const KeywordTable svector_members;
extern const KeywordTable equation_keywords;
extern const KeywordTable equation_members;
extern const KeywordTable estimation_stat_members;
extern const KeywordTable system_keywords;
extern const KeywordTable system_members;
extern const KeywordTable pool_keywords;
extern const KeywordTable pool_members;
extern const KeywordTable var_keywords;
extern const KeywordTable var_members;
extern const KeywordTable sspace_keywords;
extern const KeywordTable sspace_members;
extern const KeywordTable logl_keywords;
extern const KeywordTable logl_members;
extern const KeywordTable model_keywords;
extern const KeywordTable model_members;
extern const KeywordTable graph_keywords;
extern const KeywordTable livegraph_keywords;
extern const KeywordTable graph_members;
extern const KeywordTable table_keywords;
extern const KeywordTable table_members;
extern const KeywordTable text_keywords;
extern const KeywordTable text_members;
extern const KeywordTable spool_keywords;
extern const KeywordTable spool_members;
extern const KeywordTable factor_keywords;
extern const KeywordTable factor_members;
extern const KeywordTable database_keywords;
// A table with no rows: what a bare object answers for its members.
extern const KeywordTable empty_members;

// Searches. A keyword list yields the row's id, or -1 when no row holds the word; a member table
// yields the row's token class with its id in *id, or 0 when no row holds the name.
int vocabulary_keyword(const KeywordTable& list, const std::string& word);
int vocabulary_member(const KeywordTable& table, const std::string& name, int* id);

// The view or procedure id of a keyword for an object whose type has the keyword list `list`
// (null when it has none): an empty keyword means "DEFAULT"; the type's list is searched, then the
// common list; "LAST" gives lastView. -1 when no list holds the keyword.
int vocabulary_view_id(const KeywordTable* list, const std::string& keyword, int lastView);

// The token class and id of a member: the extra table, the class's own table, the equation table
// for pools, then the common table; the first that holds the name decides. 1401 with id 0 when
// none does (the object's member evaluation then decides).
int vocabulary_find_member(const KeywordTable* extra, const KeywordTable* own, bool pool, const std::string& name,
                           int* id);

// The listed words of a table in lower case, each after one blank; rows with flags 1 or 2 are left
// out, pattern ("*" any run, "?" one character, case ignored; empty: all) selects, and with marks
// a graph-type row is followed by "#12".
void vocabulary_list(std::string& out, const KeywordTable& table, const std::string& pattern, bool marks);
