// Graph records: a graph written and read back is the same graph, and writing it again gives the
// same bytes; series codes travel as 16-bit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "output/graph/attributes/gr_attributes_record.h"
#include "output/graph/objects/fill_obj.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph/records/graph_record_fields.h"
#include "output/graph/records/graph_records.h"
#include "core/base/date_pair.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

// Writes graphs and their single records into an in-memory work file, reads them back and compares
// the results. For whole graphs, RoundTrip writes into a MemoryFile, attaches a buffer to the
// entry that Write filled and reads a new graph, which the tests then compare by fields, by
// rewritten bytes or by drawing. The later tests leave RoundTrip out and call the sample, series
// and attribute record functions directly, so a failure there points to one record kind. The error
// code is shared by all of these calls, so it has to be zero before a test that expects success.
struct MemoryFile {
  MemoryFile()
      : stream(std::make_shared<MemoryByteStream>()),
        file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0) {}
  // Must stay declared before file: members are initialized in declaration order, and the file is
  // constructed from this stream. It is also kept so that tests can compare or patch the stored
  // bytes.
  std::shared_ptr<MemoryByteStream> stream;
  workIOFile file;
};

// The order matters: Write fills the entry, and Attach finds the record through it. The checks are
// EXPECT because the fatal ASSERT forms cannot be used in a function that returns a value, so the
// result may be null and callers must test it before use. The caller owns the graph returned.
std::unique_ptr<Graph> RoundTrip(Graph& graph, MemoryFile& out, ObjEntry* entry) {
  graph.Write(out.file, *entry);
  EXPECT_EQ(ErrorCode(), 0);
  diskBuffer in;
  EXPECT_TRUE(in.Attach(*entry, out.file));
  std::unique_ptr<Graph> back(ReadGraphRecord(in, out.file));
  EXPECT_EQ(ErrorCode(), 0);
  return back;
}

// The round trip test counts on exactly these objects: the title and the note give two text
// children, the axis line and the shaded band give two shade-line children, and there is one fill.
// Anything added here changes those counts. The last value of the first column is missing, to show
// that it stays out of the range.
void MakeRich(RecordedGraph& g) {
  g.Add({Column({4, -1, 3, dNA}), Column({2, 2, 5, 1})}, {"A", "B"});
  g.graph->SetTitle("Title", 0, 1);
  g.graph->AddText("note\nsecond line", "B", 8, 0, 0, 1);
  g.graph->AddLineObj(kAxisLeft, 2.5, 0x0000FF, 2, 1.0f);
  g.graph->AddShadeObj(kAxisBottom, 1, 2, 0xEAEAEA);
  auto* fill = new FillObj(g.graph.get(), 0, 1);
  fill->displayName = "band";
  g.graph->AddChild(fill);
  GrAttributes& a = *g.graph->GetAttributes();
  a.frame.height = 400;
  a.legend.posType = 4;
  a.axes[kAxisLeft].userMax = 12.5;
  a.axes[kAxisLeft].gridMode = 2;
  a.axes[kAxisLeft].gridCount = 3;
  a.GetElem(1, true)->SetLineOpacity(0.5f);
  a.GetElem(1, true)->lineOpacityMode = kOpacityAlways;
  a.obsLabelSeries = "NAMES";
  g.graph->obsLabels = {"a", "b", "c", "d"};
  g.graph->liveSpec = "bar(s) x y";
}

TEST(GraphRecords, RoundTripKeepsTheGraphAndRewritesTheSameBytes) {
  RecordedGraph g(kTypeBar | kTypeStackedBit);
  MakeRich(g);
  // Recorded before the graph is written, as the reference for the drawing of the copy at the end.
  const std::string before = g.Draw();
  MemoryFile first;
  ObjEntry entry;
  std::unique_ptr<Graph> back = RoundTrip(*g.graph, first, &entry);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->TypeWordAt(0), g.graph->TypeWordAt(0));
  ASSERT_EQ(back->LayerCount(), 1);
  const GraphLayer& layer = *back->Layer(0);
  ASSERT_EQ(layer.series.size(), 2u);
  EXPECT_EQ(layer.rows, 4);
  EXPECT_EQ(layer.series[0]->Min(), -1);
  EXPECT_EQ(layer.series[0]->Max(), 4);
  EXPECT_TRUE(layer.series[0]->IsMissing(3));
  // The value 3 lies four fifths of the way from -1 to 4 and travels as a 16-bit code, so it comes
  // back only to the nearest step. The two ends of the range are compared exactly.
  EXPECT_NEAR(layer.series[0]->RawValue(2), 3, 1e-3);
  EXPECT_EQ(layer.LegendText(1), "B");
  const GrAttributes& a = *back->GetAttributes();
  EXPECT_EQ(a.frame.height, 400);
  EXPECT_EQ(a.legend.posType, 4);
  EXPECT_EQ(a.axes[kAxisLeft].userMax, 12.5);
  EXPECT_EQ(a.axes[kAxisLeft].gridMode, 2);
  EXPECT_EQ(a.axes[kAxisLeft].gridCount, 3);
  EXPECT_FLOAT_EQ(a.GetElem(1)->lineOpacity, 0.5f);
  EXPECT_EQ(a.GetElem(1)->lineOpacityMode, kOpacityAlways);
  EXPECT_EQ(a.obsLabelSeries, "NAMES");
  EXPECT_EQ(back->obsLabels, g.graph->obsLabels);
  EXPECT_EQ(back->liveSpec, "bar(s) x y");
  ASSERT_NE(back->TitleObject(), nullptr);
  EXPECT_EQ(back->TitleObject()->text, "Title");
  int texts = 0, lines = 0;
  const FillObj* fillBack = nullptr;
  for (GraphObject* c : back->children) {
    // A place among the children can be empty, hence the null test. The kind is checked before the
    // cast, and fillBack stays owned by the graph.
    if (c && c->GetKind() == kKindText) ++texts;
    if (c && c->GetKind() == kKindShadeLine) ++lines;
    if (c && c->GetKind() == kKindFill) fillBack = static_cast<const FillObj*>(c);
  }
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(lines, 2);
  ASSERT_NE(fillBack, nullptr);
  EXPECT_EQ(fillBack->secondSeries, 1);
  EXPECT_EQ(fillBack->displayName, "band");
  // Fixed places stay places: the legend is rebuilt, not stored.
  EXPECT_EQ(back->GetChild(kPlaceLegend), nullptr);

  // A fresh file makes both records start from the same state, so whole streams can be compared.
  // This has to happen before back is moved away below.
  MemoryFile second;
  ObjEntry again;
  back->Write(second.file, again);
  const auto& x = first.stream->bytes();
  const auto& y = second.stream->bytes();
  // The sizes must match first, because this form of std::mismatch walks the second range as far
  // as the first one reaches and would run past a shorter one.
  ASSERT_EQ(x.size(), y.size());
  const auto diff = std::mismatch(x.begin(), x.end(), y.begin());
  EXPECT_TRUE(diff.first == x.end()) << "first difference at byte " << (diff.first - x.begin());

  // The copy draws exactly as the original.
  RecordedGraph view(kTypeLine);
  // The copy replaces the graph that view was built with, and back is null from here on.
  view.graph = std::move(back);
  EXPECT_EQ(view.Draw(), before);
}

// The observations of a dated graph come back with their dates, so the date axis survives.
TEST(GraphRecords, DatedSampleKeepsItsDates) {
  ClearError();
  for (const char* code : {"Q", "A", "M"}) {
    SCOPED_TRACE(code);
    FreqSpec spec;
    int end = 0;
    ASSERT_TRUE(spec.Parse(code, 1, &end, nullptr, 0, true, 0));
    DatePair a(0, 0), b(0, 0);
    date_from_ymd(a, 1990, 1, 1, false);
    date_from_ymd(b, 1999, 1, 1, false);
    const vsample dated(spec, a, b);
    // With more than one observation the first and last dates differ, so the checks below cover
    // both ends as well as the count.
    ASSERT_GT(dated.Obs(), 1);
    MemoryFile out;
    ObjEntry entry;
    graph_records::WriteSampleRecord(dated, out.file, entry);
    diskBuffer in;
    ASSERT_TRUE(in.Attach(entry, out.file));
    std::unique_ptr<vsample> back = graph_records::ReadSampleRecord(in);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsUndated());
    EXPECT_EQ(back->Obs(), dated.Obs());
    EXPECT_EQ(back->ObsDate(0, false).day, dated.ObsDate(0, false).day);
    EXPECT_EQ(back->ObsDate(back->Obs() - 1, false).day, dated.ObsDate(dated.Obs() - 1, false).day);
  }
}

// The observations a layer leaves out travel with its sample, so a saved graph keeps its gaps.
TEST(GraphRecords, LayerSampleKeepsItsMask) {
  ClearError();
  RecordedGraph g(kTypeLine);
  GraphData data;
  data.columns = {{1, 2, 3, 4, 5, 6}};
  // The third observation is left out: the sample still spans 6 observations but counts 5, and
  // index 2 is the one not included.
  data.included = {1, 1, 0, 1, 1, 1};
  g.graph->AddDataLayers(data);
  g.graph->InitElementDefaults(false, true);
  g.graph->GetAttributes()->dates.sampleBreaks = 0x04;
  const std::string before = g.Draw();
  MemoryFile out;
  ObjEntry entry;
  std::unique_ptr<Graph> back = RoundTrip(*g.graph, out, &entry);
  ASSERT_NE(back, nullptr);
  const GraphLayer& layer = *back->Layer(0);
  EXPECT_EQ(layer.sample->Obs(), 6);
  EXPECT_EQ(layer.sample->Count(), 5);
  EXPECT_FALSE(layer.sample->IsIncluded(2));
  EXPECT_EQ(layer.series[0]->rows, 5);
  EXPECT_NEAR(layer.series[0]->RawValue(3), 4, 1e-3);
  g.graph = std::move(back);
  EXPECT_EQ(g.Draw(), before);
}

// A sample record of a file written before masks were kept reads as a full range, and a mask of
// the wrong length is ignored.
TEST(GraphRecords, SampleRecordWithoutOrWithABadMask) {
  ClearError();
  MemoryFile out;
  ObjEntry plain;
  graph_records::WriteSampleRecord(vsample(4), out.file, plain);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(plain, out.file));
  std::unique_ptr<vsample> back = graph_records::ReadSampleRecord(in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Count(), 4);
  EXPECT_EQ(ErrorCode(), 0);
  // An old record: the fixed fields only.
  diskBuffer old(out.file, graph_records::kRecGraphSample, 64 + 5 * 4);
  const char freq[64] = {};
  old.PutChars(freq, 64, "freq", "");
  // The leading 3 comes back as the number of observations, and with no mask all three count as
  // included.
  for (int v : {3, 0, 0, 0, 0}) old.PutInt(v);
  ObjEntry oldEntry;
  out.file.WriteEntry(&oldEntry, graph_records::kRecGraphSample, &old, old.RecordSize(), nullptr, 0, 0, false);
  diskBuffer oldIn;
  ASSERT_TRUE(oldIn.Attach(oldEntry, out.file));
  back = graph_records::ReadSampleRecord(oldIn);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Obs(), 3);
  EXPECT_EQ(back->Count(), 3);
  EXPECT_EQ(ErrorCode(), 0);
}

// A value is scaled between the minimum and maximum to a code from 0 to kCode16Max, which widens
// to a 64-bit code on reading. Missing has a code of its own in both widths and must never turn
// into a value.
TEST(GraphRecords, SeriesCodes) {
  EXPECT_EQ(Code16FromValue(dNA, 0, 1), kCode16Missing);
  EXPECT_EQ(Code16FromValue(5, 5, 5), 0);  // a constant series codes every value as 0
  EXPECT_EQ(Code16FromValue(10, 0, 10), kCode16Max);
  EXPECT_EQ(CodeFromCode16(kCode16Max), 0x7000000000000000ULL);
  EXPECT_EQ(CodeFromCode16(kCode16Missing), kCodeMissing);
  EXPECT_EQ(Code16FromCode(kCodeMissing), kCode16Missing);
  EXPECT_EQ(Code16FromCode(0x7000000000000000ULL), kCode16Max);
  // Every stored code survives being read and stored again (graphs are saved many times).
  for (int k = 0; k <= kCode16Max; ++k) ASSERT_EQ(Code16FromCode(CodeFromCode16(static_cast<std::uint16_t>(k))), k);

  GrSeries s(nullptr, nullptr, 0);
  // With nothing but missing values there is no range, so the minimum itself stays missing.
  const double none[] = {dNA, dNA};
  s.FillFromValues(none, 2, false);
  EXPECT_TRUE(IsNA(s.min));
  EXPECT_EQ(s.codes[0], kCodeMissing);
  // The missing value is skipped: the mean is 7.5 / 3 = 2.5, and the squared deviations 2.25, 0
  // and 2.25 give 4.5 / 2 = 2.25, whose root is 1.5. The fraction in 2.5 makes isInt 0.
  const double values[] = {1, 2.5, dNA, 4};
  s.FillFromValues(values, 4, false);
  EXPECT_EQ(s.min, 1);
  EXPECT_EQ(s.max, 4);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  EXPECT_DOUBLE_EQ(s.stdDeviation, 1.5);  // divisor n - 1 over 1, 2.5, 4
  EXPECT_EQ(s.isInt, 0);
  EXPECT_EQ(s.codes[3], 0x7000000000000000ULL);
  EXPECT_DOUBLE_EQ(s.RawValue(3), 4);
  // Halfway through the range, (2.5 - 1) / 3 = 0.5, so the code gives the value back.
  EXPECT_DOUBLE_EQ(s.RawValue(1), 2.5);
}

TEST(GraphRecords, SeriesWithRawDataKeepsItsValues) {
  RecordedGraph g(kTypeLine);
  GraphLayer* layer = g.Add({Column({0.1, 0.2, 0.30000000000000004})}, {"X"});
  const double raw[] = {0.1, 0.2, 0.30000000000000004};
  // Passing true keeps the doubles beside the codes. The last value differs from 0.3 only in its
  // final bit, so the exact comparison below would fail if it were rebuilt from a rounded code.
  layer->series[0]->FillFromValues(raw, 3, true);
  MemoryFile out;
  ObjEntry entry;
  auto back = RoundTrip(*g.graph, out, &entry);
  ASSERT_NE(back, nullptr);
  const GrSeries& s = *back->Layer(0)->series[0];
  ASSERT_EQ(s.rawData.size(), 3u);
  EXPECT_EQ(s.rawData[2], 0.30000000000000004);
}

TEST(GraphRecords, AttributeRecordReadsEveryStyle) {
  MemoryFile out;
  GrAttributes a(3, false, 0, false, false, false);
  // Two type words for three series: the lengths differ, so neither count can stand in for the
  // other when reading.
  a.typeWords = {kTypeLine, kTypeBar};
  a.GetElem(2, false)->pattern = 0x8C;  // pattern 12 with the hidden bit
  a.GetElem(2, false)->displayName = "third";
  a.dates.step = 0;
  ObjEntry entry;
  WriteAttributesRecord(a, out.file, entry);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, out.file));
  // Built without a series count, so the 3 checked below has to come from the record.
  GrAttributes back;
  ReadAttributesRecord(back, in, out.file);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(back.SeriesCount(), 3);
  EXPECT_EQ(back.typeWords, a.typeWords);
  EXPECT_EQ(back.GetElem(2)->pattern, 0x81);  // bit 7 kept, 12 mod 11 = 1
  EXPECT_EQ(back.GetElem(2)->displayName, "third");
  EXPECT_EQ(back.dates.step, 1);  // a step of 0 reads as 1
  EXPECT_EQ(back.legend.font.faceName, "Arial");
}

}  // namespace

namespace {

// A series record whose row count the data block cannot hold is a damaged record, not a huge
// allocation.
TEST(GraphRecords, DamagedSeriesCountIsAnError) {
  ClearError();
  MemoryFile out;
  GrSeries s(nullptr, nullptr, 0);
  const double values[] = {1, 2, 3};
  s.FillFromValues(values, 3, false);
  ObjEntry entry;
  s.WriteRecord(out.file, entry);
  // Patch "rows" (the second int of the field block) to two billion.
  const std::int32_t huge = 2000000000;
  int64_t at = 0;
  // The offset of 4 skips the first integer. The stored bytes are changed before the buffer is
  // attached, so the reader sees the patched count.
  ASSERT_TRUE(out.stream->Seek(static_cast<int64_t>(entry.position) + 4, SeekOrigin::Start, &at));
  ASSERT_EQ(out.stream->Write(&huge, 4), 4);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, out.file));
  GrSeries back(nullptr, nullptr, 0);
  EXPECT_FALSE(back.ReadRecord(in, out.file));
  EXPECT_NE(ErrorCode(), 0);
  // A failed read must leave no codes behind, not a partly filled series.
  EXPECT_TRUE(back.codes.empty());
  // The error was provoked on purpose and would otherwise carry over into whatever test runs next.
  ClearError();
}

}  // namespace
