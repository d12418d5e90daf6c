/*
 * Writes matrix objects of several kinds into an in-memory workfile page, reads them back and
 * checks that type, shape and values survive. The readers are registered before each test,
 * RoundTrip does the writing and reading, and the tests compare what comes back through as_matrix.
 */
#include <memory>
#include <vector>

#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "data/workfile/matrix/matrix_records.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

class MatrixRecordTest : public MatrixTest {
protected:
  void SetUp() override {
    MatrixTest::SetUp();
    // Runs once per test, so registration has to stand being repeated within one process.
    register_matrix_record_readers();
  }

  // Writes the objects as one page and reads each back.
  std::vector<std::unique_ptr<object>> RoundTrip(const std::vector<BaseMatrix*>& objects) {
    auto stream = std::make_shared<MemoryByteStream>();
    {
      // The writer lives in its own block, so it is destroyed before the bytes are read. The
      // object count is fixed here, ahead of the first write.
      workIOFile file(stream, workIOFile::kCreate, static_cast<int32_t>(objects.size()), 0, nullptr, nullptr, 0);
      for (BaseMatrix* m : objects) EXPECT_GT(m->WriteObject(file), 0);
      EXPECT_TRUE(file.WriteTable());
      EXPECT_TRUE(file.Finish());
    }
    EXPECT_EQ(ErrorCode(), 0);
    std::vector<std::unique_ptr<object>> out;
    // Reads from a new stream over a copy of the bytes, so no position or state of the writer's
    // stream carries over. Object numbers start at 1.
    workIOFile file(std::make_shared<MemoryByteStream>(stream->bytes()), workIOFile::kRead, 0, 0, nullptr, nullptr, 0);
    for (int32_t i = 1; i <= static_cast<int32_t>(objects.size()); ++i) out.emplace_back(file.ReadObject(i, false));
    return out;
  }
};

TEST_F(MatrixRecordTest, EveryKindRoundTrips) {
  auto m = matrix_of({{1, dNA}, {3, 4}, {5, 6}});
  m->SetNameRaw("M");
  auto row = vector_of({7, 8}, false);
  row->SetNameRaw("R");
  coefficient c(2);
  c.SetNameRaw("C1");
  c[1] = -2.5;
  TriangularMatrix s(2);
  s.SetNameRaw("S");
  // Only the lower element is set; the 9 must come back in both halves, as {0, 9} and {9, 0}.
  s.At(1, 0) = 9;
  const auto back = RoundTrip({m.get(), row.get(), &c, &s});
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(back.size(), 4u);
  auto* m2 = as_matrix(back[0].get());
  ASSERT_TRUE(m2);
  EXPECT_EQ(m2->TypeCode(), kObjMatrix);
  EXPECT_EQ(m2->Rows(), 3);
  EXPECT_EQ(*m2->Element(0, 2), 5);
  EXPECT_TRUE(IsNA(*m2->Element(1, 0)));
  EXPECT_EQ(back[1]->TypeCode(), kObjRowVector);
  EXPECT_EQ(rows_of(*as_matrix(back[1].get())), (Rows{{7, 8}}));
  EXPECT_EQ(back[2]->TypeCode(), kObjCoef);
  EXPECT_EQ(as_matrix(back[2].get())->Payload()[1], -2.5);
  EXPECT_EQ(back[3]->TypeCode(), kObjSym);
  EXPECT_EQ(rows_of(*as_matrix(back[3].get())), (Rows{{0, 9}, {9, 0}}));
  EXPECT_TRUE(IsNA(*m->Element(1, 0)));  // writing leaves the object's own NA in place
}

TEST_F(MatrixRecordTest, StoredNAMarkerIsReadAsNA) {
  auto v = vector_of({kStoredNA, 2});
  v->SetNameRaw("V");
  const auto back = RoundTrip({v.get()});
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(as_matrix(back[0].get())->Payload()[0]));
  EXPECT_EQ(as_matrix(back[0].get())->Payload()[1], 2);
}

}  // namespace
