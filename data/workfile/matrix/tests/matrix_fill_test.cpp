// FILL: the list fills by columns, by rows, from a start position and in a loop; symmetric
// matrices take their packed lower triangle; the errors of the options and the count.
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/objects/object_method.h"
#include "core/options/command_options.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

class MatrixFillTest : public MatrixTest {};

// FILL's options ("b=r, l"), filled as the object command fills them.
CommandOptions fill_options(const char* text) {
  std::string method;
  std::vector<std::string> words;
  split_method_call(std::string("FILL(") + text + ")", method, words);
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kMatrixFillOptions, method)) << text;
  return options;
}

struct FillCase {
  const char* list;
  const char* options;
  Rows want;
};

TEST_F(MatrixFillTest, ByColumnsRowsStartAndLoop) {
  const FillCase cases[] = {
      {"1,2,3,4,5,6", "", {{1, 3, 5}, {2, 4, 6}}},
      {"1,2,3,4,5,6", "b=r", {{1, 2, 3}, {4, 5, 6}}},
      {"1, 6", "o=5", {{0, 0, 1}, {0, 0, 6}}},
      {"7,8", "l", {{7, 7, 7}, {8, 8, 8}}},
      {"7,8", "b=rows, l", {{7, 8, 7}, {8, 7, 8}}},
      {"9", "", {{9, 0, 0}, {0, 0, 0}}},
  };
  for (const FillCase& c : cases) {
    Matrix m(3, 2);
    m.Fill(0);
    EXPECT_TRUE(m.FillFromList(vstring(c.list), fill_options(c.options))) << c.list << " " << c.options;
    EXPECT_EQ(rows_of(m), c.want) << c.list << " (" << c.options << ")";
    ClearError();
  }
}

TEST_F(MatrixFillTest, SymmetricTakesItsLowerTriangle) {
  TriangularMatrix s(2);
  ASSERT_TRUE(s.FillFromList(vstring("1,2,3"), CommandOptions()));
  EXPECT_EQ(rows_of(s), (Rows{{1, 2}, {2, 3}}));
  EXPECT_FALSE(s.FillFromList(vstring("1"), fill_options("b=r")));
  EXPECT_EQ(ErrorCode(), 285);
}

struct ErrorCase {
  const char* list;
  const char* options;
  int error;
};

TEST_F(MatrixFillTest, Errors) {
  const ErrorCase cases[] = {
      {"1,2,3,4,5,6,7", "", 282}, {"", "", 282},       {"1", "b=x", 285}, {"1", "s", 285},
      {"1", "o=1.5", 286},        {"1", "o=7", 33},    {"1", "o=0", 33},
  };
  for (const ErrorCase& c : cases) {
    Matrix m(3, 2);
    m.Fill(0);
    EXPECT_FALSE(m.FillFromList(vstring(c.list), fill_options(c.options)));
    EXPECT_EQ(ErrorCode(), c.error) << c.list << " (" << c.options << ")";
    ClearError();
  }
  // Values written before the list ran past the end stay.
  Matrix m(1, 2);
  m.FillFromList(vstring("4,5,6"), CommandOptions());
  EXPECT_EQ(rows_of(m), (Rows{{4}, {5}}));
}

// Words whose first letter FILL does not read, and its letters in a form it does not take, are
// refused before anything is written.
TEST_F(MatrixFillTest, RefusedOptionsWriteNothing) {
  for (const char* word : {"x", "rows", "b", "o", "l=1", "s=smpl"}) {
    ClearError();
    Matrix m(1, 2);
    m.Fill(0);
    int code = kMatrixProcFill;
    run_object_method(m, code, "FILL", {word}, vstring("4,5"));
    EXPECT_EQ(ErrorCode(), kErrUnknownOption) << word;
    EXPECT_EQ(rows_of(m), (Rows{{0}, {0}})) << word;
  }
  ClearError();
}

}  // namespace
