// The calendar sub-record and the frequency specification as record fields, binary and keyed.
#include <algorithm>

#include "core/objects/disk_buffer.h"
#include "core/objects/tests/keyed_spec_fake.h"
#include "core/objects/tests/test_support.h"
#include "libs/common/calendar/freq_grid.h"
#include "libs/common/calendar/period_arith.h"

namespace {

namespace cal = tabrix::cal;

class FrequencyFields : public ErrorClean {
protected:
  // Ownership goes to the file with the move, and fake points at the specification of the latest
  // call. A second call in one test therefore redirects fake to the new file's members.
  std::unique_ptr<workIOFile> KeyedFile(bool reading) {
    auto spec = std::make_unique<KeyedSpecFake>();
    fake = spec.get();
    return std::make_unique<workIOFile>(std::move(spec), reading ? workIOFile::kRead : workIOFile::kCreate, 1,
                                        nullptr, false, true);
  }
  static FreqSpecRecord Quarterly() {
    FreqSpecRecord r;
    r.anchor = cal::kDay20010101;
    r.unit = cal::FreqQuarterly;
    r.multiplier = 1;
    return r;
  }
  KeyedSpecFake* fake = nullptr;
};

TEST_F(FrequencyFields, BinaryRecordsKeepTheirSizesAndValues) {
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  FreqV4Record v4;
  v4.freqV4 = 1;
  v4.cycle = 4;
  v4.colons = 1;
  v4.base[0] = 1990;
  v4.base[1] = 3;
  FreqSpecRecord spec = Quarterly();
  // The half added to the anchor would be lost if the field were stored as a whole number.
  spec.anchor += 0.5;
  spec.words[0] = -2;
  spec.words[4] = 7;
  // The calendar part takes 18 bytes and the specification 32, so the cursor must stand at 18 and
  // then at 50.
  diskBuffer out(file, 33, 18 + 32);
  out.PutFreqV4(v4, "base date");
  EXPECT_EQ(out.Cursor(), 18);
  out.PutFreqSpec(spec, "frequency");
  EXPECT_EQ(out.Cursor(), 50);
  ObjEntry entry;
  file.WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);

  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  // The binary record is read by position, so the reads follow the order of the writes.
  const FreqV4Record v4In = in.GetFreqV4("base date");
  EXPECT_EQ(v4In.freqV4, 1);
  EXPECT_EQ(v4In.cycle, 4);
  EXPECT_EQ(v4In.colons, 1);
  EXPECT_EQ(v4In.base[0], 1990);
  EXPECT_EQ(v4In.base[1], 3);
  EXPECT_EQ(v4In.base[2], 0);
  const FreqSpecRecord specIn = in.GetFreqSpec("frequency");
  EXPECT_EQ(specIn.anchor, spec.anchor);
  EXPECT_EQ(specIn.unit, cal::FreqQuarterly);
  EXPECT_EQ(specIn.multiplier, 1);
  EXPECT_EQ(specIn.words[0], -2);
  EXPECT_EQ(specIn.words[4], 7);
  EXPECT_EQ(ErrorCode(), 0);
  // A record too short for another specification is an error, not a silent value.
  in.GetFreqSpec("frequency");
  EXPECT_NE(ErrorCode(), 0);
}

TEST_F(FrequencyFields, KeyedWriteGivesNamedObjects) {
  auto file = KeyedFile(false);
  diskBuffer out(*file, 33, 0);
  FreqV4Record v4;
  v4.freqV4 = 2;
  v4.cycle = 12;
  v4.colons = 1;
  v4.base[0] = 2001;
  out.PutFreqV4(v4, "base date");
  EXPECT_EQ(fake->log.front(), "begin object base date");
  EXPECT_EQ(fake->written["freqV4"], 2);
  EXPECT_EQ(fake->written["cycle"], 12);
  EXPECT_EQ(fake->written["colons"], 1);
  // The fake keeps only the first element of an array write, so base appears as 2001 alone.
  EXPECT_EQ(fake->written["base"], 2001);

  fake->log.clear();
  out.PutFreqSpec(Quarterly(), "frequency");
  ASSERT_GE(fake->log.size(), 2u);
  EXPECT_EQ(fake->log[0], "begin object frequency");
  // The multiplier of 1 is left out of the text, whereas 2Q in the reading test carries its
  // multiplier.
  EXPECT_EQ(fake->log[1], "text value=Q");
  // Period 0 of a quarterly grid anchored at 2001-01-01 starts on that day.
  EXPECT_EQ(fake->written["start"], cal::kDay20010101);
}

TEST_F(FrequencyFields, KeyedReadParsesTheFrequencyText) {
  auto file = KeyedFile(true);
  diskBuffer in;
  ObjEntry entry;
  entry.type = 33;
  in.Attach(entry, *file);
  // Absent members give the empty specification.
  EXPECT_EQ(in.GetFreqSpec("frequency").unit, cal::FreqNone);
  // The fake is still empty here, and the calendar record comes back with a zero cycle and no
  // error, as the last check confirms.
  EXPECT_EQ(in.GetFreqV4("base date").cycle, 0);

  fake->objects = {"frequency", "base date"};
  fake->texts["value"] = "2Q";
  const FreqSpecRecord r = in.GetFreqSpec("frequency");
  EXPECT_EQ(r.unit, cal::FreqQuarterly);
  EXPECT_EQ(r.multiplier, 2);
  fake->texts["value"] = "M(Jan)";
  // A text that is not accepted gives the empty specification again and raises no error, so a
  // caller has to look at the unit.
  EXPECT_EQ(in.GetFreqSpec("frequency").unit, cal::FreqNone);

  fake->numbers["freqV4"] = {5};
  fake->numbers["cycle"] = {7};
  fake->numbers["base"] = {2020, 1, 6};
  const FreqV4Record v4 = in.GetFreqV4("base date");
  EXPECT_EQ(v4.freqV4, 5);
  EXPECT_EQ(v4.cycle, 7);
  // colons was never put into numbers, so it reads as 0 while the members around it keep their
  // values.
  EXPECT_EQ(v4.colons, 0);
  EXPECT_EQ(v4.base[2], 6);
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace

namespace {

TEST_F(FrequencyFields, KeyedFileHeaderKeepsThePageFrequency) {
  auto out = KeyedFile(false);
  out->Header().freqSpec = Quarterly();
  ASSERT_TRUE(out->WriteHeader(HeaderForm::Choose));
  // The header may write other members first, so the search finds the object wherever it stands,
  // and the text must come directly after it.
  const auto begin = std::find(fake->log.begin(), fake->log.end(), "begin object frequency");
  ASSERT_NE(begin, fake->log.end());
  ASSERT_NE(begin + 1, fake->log.end());
  EXPECT_EQ(*(begin + 1), "text value=Q");

  // From here on fake belongs to the reading file, so the members set below cannot come from the
  // header written above.
  auto in = KeyedFile(true);
  fake->objects = {"frequency"};
  fake->texts["value"] = "M";
  ASSERT_TRUE(in->ReadHeader());
  EXPECT_EQ(in->Header().freqSpec.unit, cal::FreqMonthly);
  EXPECT_EQ(in->Header().freqSpec.multiplier, 1);
}

}  // namespace
