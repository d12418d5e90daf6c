// HTML pages read through the exported interface. The expected cells were read once with pandas
// (read_html, lxml): it agrees on every cell except the one a colspan covers, which pandas fills
// with the spanning cell's text and this library leaves empty (missing).
#include <gtest/gtest.h>

#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

const char kPage[] =
    "<html><head><title>Prices</title>\n"
    "<script language=\"javascript\">var s = \"</td></tr>\"; // </table>\n"
    "</script></head>\n"
    "<body>\n"
    "<table border=0><tr><td>\n"
    "<table>\n"
    "<caption>Fruit prices</caption>\n"
    "<tr><th>fruit</th><th>price</th><th>date</th></tr>\n"
    "<tr><td>apple &amp; pear</td><td>1.25</td><td>2024-03-01</td>\n"
    "<tr><td>&lt;td&gt; kiwi</td><td>NA</td><td>2024-03-02</td></tr>\n"
    "<tr><td colspan=2>melon</td><td>2024-03-03</td></tr>\n"
    "<tr><td>plum&#169;</td><td>3</td><td>2024-03-04</td></tr>\n"
    "</table>\n"
    "</td></tr></table>\n"
    "<!-- a comment <table> -->\n"
    "</body></html>\n";

TEST(Html, InnerTableMatchesPandas) {
  const std::string path = temp_path("page.html");
  write_file(path, kPage);
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, -1, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  int format = 0, tables = 0, best = -1;
  DsGetDatasetFormat(h, &format);
  DsGetTableCount(h, &tables);
  DsGetDefaultTable(h, &best);
  EXPECT_EQ(format, 117);
  EXPECT_EQ(tables, 1);  // the layout table around it holds a table and is left out
  EXPECT_EQ(best, 0);
  char name[64], caption[64];
  int kind = -1;
  ASSERT_EQ(DsGetTableInfo(h, name, sizeof name, caption, sizeof caption, &kind, 0), 0);
  EXPECT_STREQ(name, "Table01");
  EXPECT_STREQ(caption, "Fruit prices");
  DsCloseDataset(h);

  read_table t;
  ASSERT_TRUE(read_text_table(path, "table=Table01", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"fruit", "price", "date"}));
  EXPECT_EQ(t.classes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"apple & pear", "1.25", "2024-03-01"},
                                                          {"<td> kiwi", "NA", "2024-03-02"},
                                                          {"melon", "NA", "2024-03-03"},
                                                          {"plum\xC2\xA9", "3", "2024-03-04"}}));
  EXPECT_EQ(t.open_info, "table=Table01, colhead=1, na=\"NA\"");
}

TEST(Html, FailuresAndDeepNesting) {
  const std::string cut = temp_path("cut.html");
  write_file(cut, "<table><tr><td>1</td><td>2</td></tr><!-- never closed");
  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, -1, cut.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1500);

  // Thousands of unclosed elements must not overrun the scanner's element stack.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<ul><li>";
  deep += "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>";
  const std::string deep_path = temp_path("deep.html");
  write_file(deep_path, deep);
  ASSERT_EQ(DsOpenDataset(&h, -1, deep_path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
  EXPECT_EQ(DsOpenTable(h, "table=Table09", 0, 0), 1);
  EXPECT_EQ(last_error(), "1902: table 'Table09' does not exist");
  EXPECT_EQ(DsOpenTable(h, "table=Table01, colour=red", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1923);
  DsCloseDataset(h);
}

}  // namespace
}  // namespace tabrixio_test
