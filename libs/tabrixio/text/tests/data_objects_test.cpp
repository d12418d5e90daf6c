// Data handed over inside the process (the clipboard and data objects) read as text tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/text/data_objects.h"
#include "libs/tabrixio/text/formatted_file.h"

namespace tabrix::io {
namespace {

using rows_t = std::vector<std::vector<std::string>>;

// The heading and the rows of the data table of a named source.
rows_t read_source(const std::string& name) {
  open_request r;
  r.name = name;
  std::unique_ptr<Dataset> d = dataset_open(r);
  d->open_table("", 0, 0);
  // Row 0 is kept for the column names, so a table without rows still gives one entry.
  rows_t out(1);
  const int32_t n = d->get_var_count();
  for (int32_t i = 0; i < n; ++i) {
    ds_variable v;
    d->get_var(v, i);
    out[0].push_back(v.name);
  }
  while (d->read_row()) {
    out.emplace_back();
    for (const auto& cell : d->row_cells()) {
      std::string text;
      cell->format_text(text);
      out.back().push_back(text);
    }
  }
  return out;
}

int32_t open_error(const std::string& name) {
  // 0 means that the source opened and was read to its end; an exception of another type is not
  // caught and fails the test.
  try {
    read_source(name);
  } catch (const db_exception& e) {
    return e.code();
  }
  return 0;
}

class DataObjects : public ::testing::Test {
 protected:
  void SetUp() override { register_text_formats(); }
  // The clipboard data outlives a test, so it is cleared here; ClipboardWithCsvOnly starts by
  // expecting an empty one.
  void TearDown() override { set_clipboard_data(nullptr); }
};

TEST_F(DataObjects, TextIsPreferredOverCsv) {
  auto object = std::make_shared<data_object>();
  // CSV is set first and holds other values, so the result shows which format was read and that
  // the order of setting does not decide.
  object->set_data("CSV", "a,b\n9,9\n");
  object->set_data("text", "a\tb\n1\t2\n3\t4\n");
  const std::string name = register_data_object(object);
  ASSERT_EQ(name.size(), 29u);  // the form the format table accepts
  EXPECT_EQ(read_source(name), (rows_t{{"a", "b"}, {"1", "2"}, {"3", "4"}}));
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(read_source(upper), (rows_t{{"a", "b"}, {"1", "2"}, {"3", "4"}}));
  unregister_data_object(name);
  EXPECT_EQ(open_error(name), 104);
}

TEST_F(DataObjects, ClipboardWithCsvOnly) {
  EXPECT_EQ(open_error("<clipboard>"), 104);  // empty
  auto csv = std::make_shared<data_object>();
  // The quoted comma must stay inside its cell, giving two columns rather than three.
  csv->set_data("CSV", "x,y\n\"p, q\",5\n");
  set_clipboard_data(csv);
  EXPECT_EQ(read_source("<CLIPBOARD>"), (rows_t{{"x", "y"}, {"p, q", "5"}}));
}

TEST_F(DataObjects, OnlyRegisteredAddressesBind) {
  // The name has the accepted 29 characters, but nothing is registered under it.
  EXPECT_EQ(bind_data_object("<dataobject:0000000000001234>"), nullptr);
  EXPECT_EQ(open_error("<dataobject:0000000000001234>"), 104);
  auto binary = std::make_shared<data_object>();
  // Binding needs just a registered name, while a usable format needs text, so the same object
  // binds and still reports -1.
  binary->set_data("Biff8", std::string("\x09\x08", 2));
  const std::string name = register_data_object(binary);
  EXPECT_NE(bind_data_object(name), nullptr);
  EXPECT_EQ(data_object_format(name), -1);  // no text to read
  unregister_data_object(name);
}

TEST(LinkNames, FilePart) {
  // The file part ends at the first exclamation mark outside quotes of either kind, and the quotes
  // are removed; without a mark the name comes back whole.
  const std::pair<const char*, const char*> cases[] = {
      {"book.xls!Sheet1!R1C1:R4C2", "book.xls"},
      {"\"my!book.xls\"!Sheet1", "my!book.xls"},
      {"'a b.xls'!x", "a b.xls"},
      {"plain.xls", "plain.xls"},
  };
  for (const auto& c : cases) EXPECT_EQ(link_name_file_part(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace tabrix::io
