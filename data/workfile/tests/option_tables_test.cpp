// The option tables of FETCH, IMPORTATTR and the workfile writer, and what their readers
// make of the words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/attribute_import_options.h"
#include "data/workfile/page_fetch.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/workfile_io.h"

namespace {

struct Refused {
  const char* word;
  const char* message;
};

// Tries each word alone against the table with fresh options, expecting Fill to fail with exactly
// the given message. The error is cleared once more at the end, so the refusals do not leak into
// the code that follows.
void expect_refused(const OptionTable& table, const char* command, const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    ClearError();
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, table, command)) << c.word;
    EXPECT_EQ(ErrorMessage().str(), c.message);
  }
  ClearError();
}

// One-letter method words of the conversion table (the table itself is the shell's).
int letter_methods(std::string_view word, int code) { return word == "S" ? (code & 0x1F00) | 2 : code; }

TEST(OptionTables, FetchReadsItsSourceAndConversion) {
  set_freq_method_word_reader(letter_methods);
  struct Case {
    std::vector<std::string> words;
    int code;
    int error;
  } cases[] = {
      {{}, 0, 0},
      {{"d=other", "c=s"}, 2, 0},
      // A method word that names nothing used to fetch without a conversion.
      {{"c=zz"}, 0, kErrFreqConvOption},
  };
  for (const Case& c : cases) {
    ClearError();
    CommandOptions options;
    // Even "c=zz" must pass here: the table accepts any text after c=, and only
    // fetch_conversion_of judges the method.
    ASSERT_TRUE(options.Fill(c.words, kFetchOptions, "FETCH"));
    // Starting from -1 shows that the 0 expected without options was really written.
    int code = -1;
    EXPECT_EQ(fetch_conversion_of(options, code), c.error == 0);
    EXPECT_EQ(ErrorCode(), c.error);
    if (!c.error) {
      EXPECT_EQ(code, c.code);
    }
  }
  set_freq_method_word_reader(nullptr);
  expect_refused(kFetchOptions, "FETCH",
                 {{"link", "link is an unrecognized option for FETCH."},
                  {"d", "d is an unrecognized option for FETCH."}});
}

TEST(OptionTables, WorkfileSaveTakesItsFormWordsAndCreateOnly) {
  CommandOptions all;
  // Opposites such as gzip and NOGZIP are accepted together, because Fill checks each word against
  // the table without comparing them; letter case is ignored as well.
  EXPECT_TRUE(all.Fill({"1", "2", "C", "nojf", "JF", "gzip", "NOGZIP", "mode=CREATE"}, kWorkfileSaveOptions, "WFSAVE"))
      << ErrorMessage().str();
  // The message depends on what failed: a word the table does not have in that form, like gzip
  // with a value, is unrecognized, while a known option with a bad value is invalid and quoted
  // whole.
  expect_refused(kWorkfileSaveOptions, "WFSAVE",
                 {{"bogus", "bogus is an unrecognized option for WFSAVE."},
                  {"gzip=1", "gzip=1 is an unrecognized option for WFSAVE."},
                  {"mode=replace", "'mode=replace' is an invalid option for WFSAVE."}});
}

TEST(OptionTables, AttributeImportReadsNameTrimAndMode) {
  // Without options the name series is "name", nothing is trimmed and the mode is 1, the same as
  // mode=u. The name is put in lower case, a bare trim means ":", quotes around a trim value are
  // removed, and merge and ms both give 2.
  struct Case {
    std::vector<std::string> words;
    const char* name;
    const char* trim;
    int mode;
  } cases[] = {
      {{}, "name", "", 1},
      {{"name=CODE", "trim"}, "code", ":", 1},
      {{"trim=\"-_\"", "mode=O"}, "name", "-_", 0},
      {{"mode=overwrite"}, "name", "", 0},
      {{"mode=u"}, "name", "", 1},
      {{"mode=merge"}, "name", "", 2},
      {{"mode=ms"}, "name", "", 2},
      {{"mode=md"}, "name", "", 3},
  };
  for (const Case& c : cases) {
    CommandOptions options;
    ASSERT_TRUE(options.Fill(c.words, kAttributeImportOptions, "IMPORTATTR"));
    AttributeImportOptions read;
    read.Read(options);
    EXPECT_EQ(read.nameSeries, c.name);
    EXPECT_EQ(read.trim, c.trim);
    EXPECT_EQ(read.mode, c.mode);
  }
  // A misspelt mode used to update.
  expect_refused(kAttributeImportOptions, "IMPORTATTR",
                 {{"mode=overwrit", "'mode=overwrit' is an invalid option for IMPORTATTR."},
                  {"keep=x", "keep=x is an unrecognized option for IMPORTATTR."}});
}

}  // namespace
