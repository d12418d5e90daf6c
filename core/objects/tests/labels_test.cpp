// Labels, attributes and history of named objects, and the commands and members over them.
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/options/command_options.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"

namespace {

using Labels = ErrorClean;

TEST_F(Labels, HistoryLengthLimit) {
  TestObject obj;
  // 65535 characters are kept whole. With one more, the line is cut to 65531 characters plus three
  // dots, 65534 in all.
  obj.AddHistory(vstring(std::string(65535, 'h')), false);
  EXPECT_EQ(obj.LastHistoryLine().len(), 65535);
  obj.AddHistory(vstring(std::string(65536, 'h')), false);
  EXPECT_EQ(obj.LastHistoryLine().str(), std::string(65531, 'h') + "...");
  obj.AddHistory("", false);
  EXPECT_EQ(obj.GetLabel(false)->history.size(), 2u);
}

TEST_F(Labels, LogCommandKeepsSixLinesAndPairs) {
  TestObject obj;
  // Seven commands go into a log of six lines, so x=0 is the one pushed out.
  for (int i = 0; i < 7; ++i) obj.LogCommand(vstring("x=" + std::to_string(i)), "1990 2000");
  const TextLines& h = obj.GetLabel(false)->history;
  ASSERT_EQ(h.size(), 6u);
  EXPECT_EQ(h.front(), "Modified: 1990 2000 // x=1");
  EXPECT_EQ(h.back(), "Modified: 1990 2000 // x=6");
  // A long entry takes two lines and leaves as a pair.
  TestObject two;
  const vstring longCommand(std::string(45, 'c'));
  // Four entries of two lines make eight. The oldest pair is dropped whole, so the log still opens
  // with a header line ending in =>.
  for (int i = 0; i < 4; ++i) two.LogCommand(longCommand, "1990 2000");
  const TextLines& p = two.GetLabel(false)->history;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], "Modified: 1990 2000 =>");
  EXPECT_EQ(p[1], longCommand);
  TestObject plain;
  plain.LogCommand("y=1", "");
  EXPECT_EQ(plain.LastHistoryLine(), "Modified: y=1");
}

TEST_F(Labels, AttributesByName) {
  TestObject obj;
  obj.SetUnits("kg");
  // An attribute is stored as one line with its name in brackets, and lookups ignore the case of
  // that name.
  EXPECT_EQ(obj.GetLabel(false)->attributes, TextLines{"[Units] kg"});
  EXPECT_EQ(obj.AttributeText("units"), "kg");
  obj.SetUnits("");
  EXPECT_TRUE(obj.GetLabel(false)->attributes.empty());
  // Obs cannot be set, and the error state carries its name for the message.
  obj.SetAttribute(200, "Obs", "5", true, false, true);
  EXPECT_EQ(ErrorCode(), kErrAttributeFixed);
  EXPECT_EQ(CurrentErrorState().name, "Obs");
  ClearError();
  // The line feed is dropped from the text. The lookups after it show that other capitals, an
  // underscore for the blank and the short form display all find the same attribute.
  obj.SetDisplayName("a\nb");
  EXPECT_EQ(obj.AttributeText("DISPLAY NAME"), "ab");
  EXPECT_EQ(obj.AttributeText("display"), "ab");
  EXPECT_EQ(obj.AttributeText("Display_Name"), "ab");
  EXPECT_EQ(obj.GetDisplayName(), "ab");
}

TEST_F(Labels, ComputedAttributes) {
  TestObject obj;
  ASSERT_TRUE(obj.SetName("GDP", true));
  EXPECT_EQ(obj.AttributeText("name"), "GDP");
  EXPECT_EQ(obj.AttributeText("type"), "text");
  EXPECT_EQ(obj.AttributeText(""), "");
  EXPECT_EQ(reserved_attribute_id("last update"), -1002);
  EXPECT_EQ(reserved_attribute_id("Convert_Lohi"), -1009);
  EXPECT_EQ(reserved_attribute_id("units"), -1);
  EXPECT_TRUE(is_label_attribute_name("Display Name"));
  EXPECT_FALSE(is_label_attribute_name("units"));
}

TEST_F(Labels, ConversionWords) {
  EXPECT_EQ(conversion_word_high_to_low(0x0502), "sum");
  // One code carries a word for each direction: 0x0502 is sum from high to low and linear_f from
  // low to high.
  EXPECT_EQ(conversion_word_low_to_high(0x0502), "linear_f");
  EXPECT_EQ(conversion_word_low_to_high(0x1700), "none");
  // A code without a word gives an empty text, which is distinct from the real word none.
  EXPECT_EQ(conversion_word_low_to_high(0x1400), "");
  EXPECT_EQ(conversion_word_high_to_low(0x000A), "");
}

TEST_F(Labels, LabelTextRoundTrip) {
  TestObject obj;
  obj.SetDisplayName("Output");
  obj.AddRemark("from the survey");
  EXPECT_EQ(obj.LabelText(true), "[Display Name] Output\t[Remarks] from the survey");
  const vstring text = obj.LabelText(true);
  TestObject back;
  back.ParseLabelText(text);
  EXPECT_EQ(back.AttributeText("display"), "Output");
  EXPECT_EQ(back.GetLabel(false)->remarks, TextLines{"from the survey"});
}

TEST_F(Labels, LabelTextOfEveryPart) {
  TestObject obj;
  obj.SetDescription("A description");
  obj.SetUnits("kg");
  obj.AddRemark("r1");
  obj.AddRemark("r2");
  obj.AddHistory("Modified: 1990 2000 =>", false);
  obj.AddHistory("long command", false);
  obj.GetLabel(false)->linkId = "L7";
  const vstring text = obj.LabelText(true);
  EXPECT_EQ(text, "[Description] A description\t[Units] kg\t[Remarks] r1\tr2\t[History] Modified: 1990 2000 =>"
                  "\tlong command\t[LinkId] L7");
  // The parser stays in a section until the next bracketed name, which is how r2 and the second
  // history line find their place without a tag of their own.
  TestObject back;
  back.ParseLabelText(text);
  const nobLabel* l = back.GetLabel(false);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->description, "A description");
  EXPECT_EQ(l->attributes, TextLines{"[Units] kg"});
  EXPECT_EQ(l->remarks, (TextLines{"r1", "r2"}));
  EXPECT_EQ(l->history, (TextLines{"Modified: 1990 2000 =>", "long command"}));
  EXPECT_EQ(l->linkId, "L7");
  // Untagged older texts: a plain first field is the description, "Modified:" lines history.
  TestObject old;
  old.ParseLabelText("\tFirst line\tModified: 2001 // x=1\tanother");
  // Without any tag the three fields all become remarks in their order, and the leading tab adds
  // no empty line.
  EXPECT_EQ(old.GetLabel(false)->remarks, (TextLines{"First line", "Modified: 2001 // x=1", "another"}));
}

TEST_F(Labels, NumberedLines) {
  TestObject obj;
  obj.AddRemark("r0");
  obj.AddRemark("r1");
  obj.AddHistory("h0", false);
  EXPECT_EQ(obj.LabelLineAt(0), "r0");
  EXPECT_EQ(obj.LabelLineAt(2), "");
  EXPECT_EQ(obj.LabelLineAt(3), "h0");
  // An empty text deletes the line, so r1 moves up to 0.
  obj.SetLabelLineAt(0, "");
  EXPECT_EQ(obj.LabelLineAt(0), "r1");
  obj.SetLabelLineAt(10, "appended");
  EXPECT_EQ(obj.GetLabel(false)->remarks.back(), "appended");
  MemberResult r;
  obj.GetAttribute(r, "@REMARKS", "", 1351);
  EXPECT_EQ(r.text, "r1 appended ");
}

TEST_F(Labels, ConditionalAndRenamedAttributes) {
  TestObject obj;
  // Mode 8 fills in a missing attribute only, mode 1 overwrites, and with mode 1 an empty text
  // deletes the attribute. The result tells whether anything was changed.
  EXPECT_TRUE(obj.SetAttributeIf("source", "IMF", 8));
  EXPECT_FALSE(obj.SetAttributeIf("source", "OECD", 8));  // a fill never overwrites
  EXPECT_EQ(obj.AttributeText("Source"), "IMF");
  EXPECT_TRUE(obj.SetAttributeIf("source", "OECD", 1));
  EXPECT_EQ(obj.AttributeText("Source"), "OECD");
  EXPECT_TRUE(obj.SetAttributeIf("source", "", 1));
  EXPECT_EQ(obj.AttributeId("source"), -1);
  EXPECT_FALSE(obj.SetAttributeIf("remarks", "x", 1));
  EXPECT_TRUE(obj.SetAttributeIf("description", "d", 8));
  // The replacement happens only when the current text equals the second argument. Here d is
  // stored, so other does not match.
  EXPECT_FALSE(obj.ReplaceAttributeIf("description", "other", "new"));
  EXPECT_TRUE(obj.ReplaceAttributeIf("description", "d", "new"));
  EXPECT_EQ(obj.AttributeText("description"), "new");

  obj.SetUnits("kg");
  EXPECT_TRUE(obj.RenameAttribute("units", "measure"));
  EXPECT_EQ(obj.AttributeText("measure"), "kg");
  EXPECT_EQ(obj.AttributeText("units"), "");
  // Renaming a built-in part moves its text to a custom attribute and leaves the description
  // empty. The new attribute comes after measure in the order of names.
  EXPECT_TRUE(obj.RenameAttribute("description", "note"));
  EXPECT_EQ(obj.AttributeText("Note"), "new");
  EXPECT_EQ(obj.AttributeText("description"), "");
  EXPECT_EQ(obj.CompareAttributes("note", "measure"), 1 | 2 | 4);
  EXPECT_EQ(obj.CustomAttributeNames(","), "measure,Note");
  vstring name, value;
  obj.CustomAttributeAt(1, name, value);
  EXPECT_EQ(name, "Note");
  EXPECT_EQ(value, "new");
  EXPECT_TRUE(obj.RemoveAttribute("note"));
  EXPECT_FALSE(obj.RemoveAttribute("note"));
}

TEST_F(Labels, MergeAndLines) {
  nobLabel target, source;
  target.attributes = {"[Units] kg", "[Source] A"};
  target.remarks = {"Old"};
  source.attributes = {"[units] t", "[Freq] q", "[Source] "};
  source.description = "D";
  source.remarks = {"old", "new"};
  nobject::MergeLabel(target, source);
  // Units matches without regard to case and is replaced in its place with the new spelling. The
  // empty Source does not overwrite A, and Freq has no match, so it goes to the end.
  EXPECT_EQ(target.attributes, (TextLines{"[units] t", "[Source] A", "[Freq] q"}));
  EXPECT_EQ(target.description, "D");
  // old is a duplicate of Old when case is ignored, so only new is added.
  EXPECT_EQ(target.remarks, (TextLines{"Old", "new"}));
  EXPECT_TRUE(target.HasLine("[FREQ]"));
  target.RemoveLines("freq");
  EXPECT_FALSE(target.HasLine("Freq"));
}

TEST_F(Labels, LabelCommand) {
  TestObject obj;
  int code = 1000;
  // The lambda sets the outer code before each call, because run_object_method takes it by
  // reference and may change it. The checks on code read the changed value.
  auto run = [&](int c, const char* method, std::vector<std::string> options, const char* text) {
    code = c;
    return run_object_method(obj, code, method, options, vstring(text));
  };
  run(1000, "LABEL", {"d"}, "the description");
  EXPECT_EQ(obj.AttributeText("description"), "the description");
  run(1000, "LABEL", {"R"}, "a remark");
  run(1000, "LABEL", {"r"}, "");
  EXPECT_TRUE(obj.GetLabel(false)->remarks.empty());
  EXPECT_EQ(run(1001, "SETATTR", {}, "ignored"), nullptr);
  EXPECT_EQ(obj.AttributeText("ignored"), "");
  run(1001, "SETATTR", {"units"}, "kg");
  // Setting an attribute turns code 1001 into 1000, the one LABEL uses.
  EXPECT_EQ(code, 1000);
  EXPECT_EQ(obj.GetLabel(false)->attributes, TextLines{"[Units] kg"});
  run(1000, "LABEL", {}, "[Source] the bank");
  EXPECT_EQ(obj.AttributeText("source"), "the bank");
  // Any other word names the attribute; the first letter option written wins over it.
  run(1000, "LABEL", {"\"Region\""}, "north");
  EXPECT_EQ(obj.AttributeText("region"), "north");
  run(1000, "LABEL", {"region", "u"}, "t");
  EXPECT_EQ(obj.AttributeText("units"), "t");
  run(1000, "LABEL", {"C"}, "");
  // C removes the whole label, so there is no label object left to return.
  EXPECT_EQ(obj.GetLabel(false), nullptr);
  run(1000, "LABEL", {}, "");
  // With neither option nor text the code becomes 199, one that HandleCommand accepts without an
  // error in a later test.
  EXPECT_EQ(code, 199);
  // The text keeps the case typed even when the processor upper-cased its copy.
  obj.SetTypedCommandLine("gdp.label(d) Gross Domestic Product");
  run(1000, "LABEL", {"D"}, "GROSS DOMESTIC PRODUCT");
  EXPECT_EQ(obj.AttributeText("description"), "Gross Domestic Product");
  EXPECT_EQ(ErrorCode(), 0);
}

// The procedures every object has refuse what they do not read, naming the word and the method,
// and do nothing then.
TEST_F(Labels, CommonProceduresRefuseOptionsTheyDoNotTake) {
  struct Case {
    int code;
    const char* method;
    std::vector<std::string> options;
    const char* message;
  };
  // The rows hold one word too many, a value on a plain letter, or a near miss such as errs for
  // err.
  const Case cases[] = {
      {1000, "LABEL", {"region", "north"}, "north is an unrecognized option for LABEL."},
      {1000, "LABEL", {"d=x"}, "d=x is an unrecognized option for LABEL."},
      {1001, "SETATTR", {"a", "b"}, "b is an unrecognized option for SETATTR."},
      {1002, "OLEPUSH", {"errs"}, "errs is an unrecognized option for OLEPUSH."},
      {281, "COPY", {"x"}, "x is an unrecognized option for COPY."},
      {5200, "CLEARHIST", {"all"}, "all is an unrecognized option for CLEARHIST."},
  };
  for (const Case& c : cases) {
    ClearError();
    TestObject obj;
    obj.SetDescription("kept");
    const TextLines before = obj.GetLabel(false)->attributes;
    int code = c.code;
    EXPECT_EQ(run_object_method(obj, code, c.method, c.options, vstring("text")), nullptr) << c.message;
    EXPECT_EQ(ErrorCode(), kErrUnknownOption) << c.message;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    EXPECT_EQ(obj.AttributeText("description"), "kept") << c.message;
    // The description and attributes are compared with their state before the call, so a command
    // that acted first and complained later would fail.
    EXPECT_EQ(obj.GetLabel(false)->attributes, before) << c.message;
  }
  ClearError();
  TestObject obj;
  int code = 1002;
  run_object_method(obj, code, "OLEPUSH", {"err"}, vstring());
  // The correctly written option gets past the check, so the failure now concerns the missing
  // link.
  EXPECT_EQ(ErrorCode(), kErrNoActiveLink);
}

// A view code nothing carries out is "not yet implemented", never a silent fall-back to the
// default view.
TEST_F(Labels, UnhandledViewCodesAreReported) {
  TestObject obj;
  for (int code : {37, 150, 259}) {
    // A copy, because HandleCommand can change the code and the failure message needs the one
    // tried.
    int c = code;
    EXPECT_EQ(obj.HandleCommand(c, CommandOptions(), vstring()), nullptr);
    EXPECT_EQ(ErrorCode(), 400) << code;
    ClearError();
  }
  for (int code : {0, 199, 200}) {
    int c = code;
    obj.HandleCommand(c, CommandOptions(), vstring());
    EXPECT_EQ(ErrorCode(), 0) << code;
  }
}

TEST_F(Labels, Members) {
  TestObject obj(kTypeLink);
  ASSERT_TRUE(obj.SetName("L1", true));
  obj.SetUnits("kg");
  MemberResult r;
  obj.GetAttribute(r, "@NAME", "", 1343);
  EXPECT_EQ(r.text, "L1");
  obj.GetAttribute(r, "@DETAILEDTYPE", "", 1347);
  EXPECT_EQ(r.text, "LINK");
  obj.GetAttribute(r, "@ATTR", "\"units\"", 1353);
  EXPECT_EQ(r.text, "kg");
  obj.GetAttribute(r, "@HASMEMBER", "units", 1370);
  EXPECT_EQ(r.number, 1);
  // HASMEMBER answers 0 for an unknown name without an error, whereas asking for an unknown member
  // itself sets one that names the member and the object.
  obj.GetAttribute(r, "@HASMEMBER", "\"@nosuch\"", 1370);
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(ErrorCode(), 0);
  obj.GetAttribute(r, "@BOGUS", "", 9999);
  EXPECT_EQ(ErrorCode(), kErrNotMember);
  EXPECT_EQ(CurrentErrorState().name, "@BOGUS");
  EXPECT_EQ(CurrentErrorState().detail, "L1");
  ClearError();
  EXPECT_EQ(obj.CommandName(), "l1");
  TestObject unnamed;
  // Without a name the command form falls back to a placeholder made of the type in braces.
  EXPECT_EQ(unnamed.CommandName(), "{%text}");
  EXPECT_EQ(obj.ListColumnText(0), "l1");
  EXPECT_EQ(obj.ListColumnText(7), "kg");
  EXPECT_EQ(obj.AttributeNames(";", true),
            "Name;Last_update;Type;Deptype;Depspec;Start;End;Obs;Freq;Convert_hilo;Convert_lohi;Description;"
            "Display_name;Remarks;History;Units");
}

TEST_F(Labels, ListEntryTextReplacesControlCharacters) {
  TestObject obj;
  obj.SetDescription("d");
  obj.AddRemark("r");
  char buffer[200];
  vstring name;
  int type = 0;
  obj.ListEntryText(name, type, buffer, sizeof buffer);
  const std::string text(buffer);
  // The tab that LabelText puts between parts appears here as three blanks.
  EXPECT_NE(text.find("[Description] d   [Remarks] r"), std::string::npos) << text;
  obj.ListEntryText(name, type, buffer, 10);
  // A buffer of 10 holds 9 characters and the terminating zero.
  EXPECT_EQ(std::strlen(buffer), 9u);
}

}  // namespace

namespace {

// Answers true to IsSeries, so the option parser applies the series rules.
struct ViewSeries : TestObject {
  ViewSeries() : TestObject(44) {}
  bool IsSeries() const override { return true; }
};

// Fill checks the words against the sheet options first, and ParseViewOptions then makes the flag
// byte from them.
uint8_t sheet_flags(nobject& obj, const std::vector<std::string>& words) {
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kSheetViewOptions, "SHEET"));
  return ParseViewOptions(obj, options);
}

TEST_F(Labels, ViewOptionFlags) {
  TestObject group(38);
  EXPECT_EQ(sheet_flags(group, {}), 0x01);
  // The word a takes away the default 0x01 and nl adds 0x04.
  EXPECT_EQ(sheet_flags(group, {"a", "nl"}), 0x04);
  EXPECT_EQ(sheet_flags(group, {"t", "compare"}), 0x01 | 0x08 | 0x10);
  EXPECT_EQ(sheet_flags(group, {"transpose", "tform=pch"}), 0x01 | 0x08);
  group.SetFlagByte(0, 0xC6);  // kept bits 1, 6, 7; bit 2 is not kept
  // 0xC6 without bit 2 is 0xC2, and the default 0x01 makes it 0xC3.
  EXPECT_EQ(sheet_flags(group, {}), 0xC3);
  ViewSeries series;
  EXPECT_EQ(sheet_flags(series, {"t"}), 0x01);  // transpose alone is not honoured for a series
  EXPECT_EQ(sheet_flags(series, {"w"}), 0x01 | 0x08);  // no page: the wide test is false
  CommandOptions refused;
  EXPECT_FALSE(refused.Fill({"tform=sqrt"}, kSheetViewOptions, "SHEET"));
  EXPECT_EQ(ErrorCode(), kErrInvalidOption);
  ClearError();
  // Bit 0x01 is the default and has no word of its own; its absence is written as A.
  EXPECT_EQ(ViewOptionsText(0x01 | 0x04 | 0x10, false, false), "NL,C");
  EXPECT_EQ(ViewOptionsText(0x00, false, false), "A");
  EXPECT_EQ(ViewOptionsText(0x01 | 0x08, true, false), "W");
  EXPECT_EQ(ViewOptionsText(0x01 | 0x08, false, false), "T");
}

}  // namespace

namespace {

// Keeps the members in a vector, so the test can check their order as well as their values.
struct MapRecord : AttributeRecord {
  std::vector<std::pair<std::string, std::string>> members;
  void Clear() override { members.clear(); }
  void Set(const vstring& m, const vstring& v) override { members.emplace_back(m.str(), v.str()); }
};

TEST_F(Labels, KeyedAttributes) {
  TestObject obj;
  ASSERT_TRUE(obj.SetName("GDP", true));
  obj.SetDescription("output");
  obj.SetUnits("bn");
  MapRecord record;
  // The stale member proves that WriteAttributes clears the record before filling it.
  record.members.emplace_back("stale", "x");
  EXPECT_TRUE(obj.WriteAttributes(record, AttributeWriteOptions{}));
  EXPECT_EQ(record.members, (std::vector<std::pair<std::string, std::string>>{{"_name", "GDP"}, {"_type", "TEXT"}}));
  AttributeWriteOptions all;
  all.withAttributes = true;
  EXPECT_TRUE(obj.WriteAttributes(record, all));
  // The three built-in members come before the two stored ones, Description and Units.
  ASSERT_EQ(record.members.size(), 5u);
  EXPECT_EQ(record.members[2].first, "_last_update");
  EXPECT_EQ(record.members[3], (std::pair<std::string, std::string>{"Description", "output"}));
  EXPECT_EQ(record.members[4], (std::pair<std::string, std::string>{"Units", "bn"}));
}

}  // namespace
