// The object vocabulary tables through their searches: whole-word caseless matching, the
// 16-character limit, first match, the fall-back lists and the listing flags.
#include <gtest/gtest.h>

#include <string>

#include "lang/expr/object_vocabulary.h"

namespace {

// Different words can share an id, as FCASTEVAL and forceval share 50. The id 0 is a real answer,
// so a failed search has to be told by -1.
TEST(ObjectVocabularyTest, ViewLookupFollowsTheTypeListThenTheCommonList) {
  for (const char* word : {"sheet", "SHEET", "Sheet", "spreadsheet"}) EXPECT_EQ(vocabulary_view_id(&group_keywords, word, 0), 0) << word;
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "FCASTEVAL", 0), 50);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "forceval", 0), 50);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "plot", 0), 70);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "BP", 0), 86);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "UNSTACK", 0), 90);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "valmap", 0), 210);
  EXPECT_EQ(vocabulary_view_id(&alpha_keywords, "valmap", 0), 210);
  // Exactly 16 characters is found; 17 is in no table.
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "SETJUSTIFICATION", 0), 213);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "SETJUSTIFICATIONX", 0), -1);
  // The first letters of a word are not enough: SHEET is found and SHEE is not.
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "SHEE", 0), -1);
  // An empty keyword is "DEFAULT": 0 from the common list, 1 from an equation's own row.
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "", 0), 0);
  EXPECT_EQ(vocabulary_view_id(&group_keywords, "", 0), 0);
  EXPECT_EQ(vocabulary_view_id(&equation_keywords, "", 0), 1);
  // LAST has no fixed id. It gives back the third argument, 0 here and 7 in the next check.
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "LAST", 0), 0);
  EXPECT_EQ(vocabulary_view_id(&series_keywords, "last", 7), 7);
  // Without a type list the search still reaches the common list.
  EXPECT_EQ(vocabulary_view_id(nullptr, "LABEL", 0), 1000);
}

TEST(ObjectVocabularyTest, MemberSearchOrder) {
  // The start value is one that no check expects, so the first check of id passes only if the call
  // wrote to it.
  int id = -5;
  EXPECT_EQ(vocabulary_find_member(nullptr, &series_members, false, "@depends", &id), 263);
  EXPECT_EQ(id, 1752);
  EXPECT_EQ(vocabulary_find_member(nullptr, &sspace_members, false, "@SM_SIGNALERRSTD", &id), 264);
  EXPECT_EQ(id, 339);
  // An unknown member and @HASMEMBER both return 1401. Only the id tells them apart: 0 for the
  // unknown name, 1370 for the other.
  EXPECT_EQ(vocabulary_find_member(nullptr, &series_members, false, "@NOSUCHMEMBER", &id), 1401);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(vocabulary_find_member(nullptr, &series_members, false, "@HASMEMBER", &id), 1401);
  EXPECT_EQ(id, 1370);
  EXPECT_EQ(vocabulary_find_member(nullptr, &series_members, false, "@name", &id), 264);
  EXPECT_EQ(id, 1343);
  // A pool finds what only the equation table holds, after its own table.
  EXPECT_EQ(vocabulary_find_member(&estimation_stat_members, &pool_members, true, "@ARDLCOINT", &id), 264);
  EXPECT_EQ(id, 365);
  // The same call with the flag off misses the name although the first table is still passed, so
  // the flag is what opens that table.
  EXPECT_EQ(vocabulary_find_member(&estimation_stat_members, &pool_members, false, "@ARDLCOINT", &id), 1401);
  // A bare object answers nothing.
  EXPECT_EQ(vocabulary_member(empty_members, "@NAME", &id), 0);
}

TEST(ObjectVocabularyTest, ListingsLeaveOutUnlistedRowsAndMarkGraphTypes) {
  std::string words;
  vocabulary_list(words, series_keywords, "", true);
  // The leading space ties the match to the start of a listed word. With the last argument true, a
  // graph type is followed by # and its number.
  EXPECT_NE(words.find(" line#12"), std::string::npos);
  EXPECT_NE(words.find(" sheet"), std::string::npos);
  // The lookup test above finds plot and fcasteval in this same table, so a word can be usable and
  // still not be listed.
  EXPECT_EQ(words.find(" plot"), std::string::npos);
  EXPECT_EQ(words.find(" fcasteval"), std::string::npos);
  EXPECT_EQ(words.find(" spreadsheet"), std::string::npos);
  std::string plain;
  // The pattern ignores case, since "L*" keeps line, and it drops sheet.
  vocabulary_list(plain, series_keywords, "L*", false);
  EXPECT_NE(plain.find(" line"), std::string::npos);
  EXPECT_EQ(plain.find("#12"), std::string::npos);
  EXPECT_EQ(plain.find(" sheet"), std::string::npos);
  std::string members;
  vocabulary_list(members, common_members, "", false);
  EXPECT_NE(members.find(" @name"), std::string::npos);
  EXPECT_EQ(members.find("@hasmember"), std::string::npos);
}

// These counts catch a row lost or doubled by accident. A deliberate change to a table must change
// its number here too.
TEST(ObjectVocabularyTest, TablesHoldTheirRowCounts) {
  EXPECT_EQ(series_keywords.count, 98);
  EXPECT_EQ(group_keywords.count, 86);
  EXPECT_EQ(equation_keywords.count, 184);
  EXPECT_EQ(equation_members.count, 61);
  EXPECT_EQ(estimation_stat_members.count, 63);
  EXPECT_EQ(var_members.count, 72);
  EXPECT_EQ(sspace_members.count, 80);
  EXPECT_EQ(common_members.count, 15);
  EXPECT_EQ(empty_members.count, 0);
}

}  // namespace
