// Printing a spool: members reach the installed member printer in list order, child spools and
// folders in place, and the PRINT and SAVE procs as the command layer runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "output/spool/spool_printing.h"
#include "output/spool/tests/spool_test_support.h"

namespace {

using Names = std::vector<std::string>;

// OUT holds T1, INNER (A, B), folder F (C), T2.
class SpoolPrinting : public SpoolOnPage {
protected:
  void SetUp() override {
    // The base fixture is set up before its spool is filled, and TearDown undoes the two in
    // reverse order.
    SpoolOnPage::SetUp();
    Add(*spool, named_sheet("T1"));
    // The lambda is called on the spot to build the vector, as an initializer list would have to
    // copy the unique_ptrs.
    AddChild(*spool, "INNER", [] {
      std::vector<std::unique_ptr<nobject>> v;
      v.push_back(named_sheet("A"));
      v.push_back(named_sheet("B"));
      return v;
    }());
    SpoolFolder* folder = spool->AddFolder(-1);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(spool->RenameMember(spool->IndexOfMember(folder), "F", true));
    Add(*folder, named_sheet("C"));
    Add(*spool, named_sheet("T2"));
    // The printer only records names, so the tests see what arrives and in which order. It holds a
    // pointer to this fixture, which is why TearDown must take it out again.
    set_spool_member_printer([this](nobject& m) {
      printed.push_back(m.GetName().str());
      return true;
    });
  }
  void TearDown() override {
    set_spool_member_printer(nullptr);
    SpoolOnPage::TearDown();
  }

  // Clearing the record first lets each call be compared with its own names alone. The result is
  // the error code from Run.
  int RunPrint(const char* word, const char* arguments) {
    printed.clear();
    return Run(word, "", arguments);
  }

  Names printed;
};

TEST_F(SpoolPrinting, PrintsEveryMemberInListOrderWithChildrenInPlace) {
  ASSERT_TRUE(PrintSpool(*spool));
  // INNER and F are missing here: the printer gets their members, never the containers themselves.
  EXPECT_EQ(printed, (Names{"T1", "A", "B", "C", "T2"}));
  SpoolViewObject empty("EMPTY");
  printed.clear();
  EXPECT_TRUE(PrintSpool(empty));
  EXPECT_TRUE(printed.empty());
}

TEST_F(SpoolPrinting, MembersAddedWhilePrintingAreNotPrintedAgain) {
  // A redirection into the spool being printed appends each printed member to it.
  set_spool_member_printer([this](nobject& m) {
    printed.push_back(m.GetName().str());
    std::unique_ptr<nobject> copy = named_sheet("COPY");
    return spool->AddMember(copy);
  });
  ASSERT_TRUE(PrintSpool(*spool));
  EXPECT_EQ(printed, (Names{"T1", "A", "B", "C", "T2"}));
  // The five entries are T1, INNER, F, C and T2, and each of the five printed members added one
  // copy. A walk that read the count anew at each step would go on into the copies and never end.
  EXPECT_EQ(spool->Count(), 5 + 5);
}

TEST_F(SpoolPrinting, FailuresStopThePrint) {
  set_spool_member_printer([this](nobject& m) {
    printed.push_back(m.GetName().str());
    if (m.GetName().str() == "A") SetError(46);
    return ErrorCode() == 0;
  });
  EXPECT_FALSE(PrintSpool(*spool));
  EXPECT_EQ(ErrorCode(), 46);
  // A is inside INNER, so its failure must pass up through the child spool and stop the outer
  // print before B, C and T2.
  EXPECT_EQ(printed, (Names{"T1", "A"}));
  ClearError();
  set_spool_member_printer(nullptr);
  // The error was cleared before this call, so the code checked next comes from the missing
  // printer.
  EXPECT_FALSE(PrintSpool(*spool));
  EXPECT_EQ(ErrorCode(), kErrNoPrinter);
}

TEST_F(SpoolPrinting, PrintProcPrintsTheNamedMembersInTheOrderGiven) {
  // Members print in the order of the arguments, not of the list, and the same one may print
  // twice. Each is printed before a later name fails: in "T1 NOSUCH T2" T1 has been printed when
  // the error comes, and T2 is not reached.
  struct Case {
    const char* arguments;
    int error;
    Names printed;
  };
  const Case cases[] = {
      {"t2 inner/a 1", 0, {"T2", "A", "T1"}},
      {"INNER", 0, {"A", "B"}},
      {"f", 0, {"C"}},          // a folder prints its children
      {"\"F/C\" 4", 0, {"C", "C"}},  // entry 4 is the folder's child
      {"T1 NOSUCH T2", 1548, {"T1"}},
      {"", 2004, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunPrint("PRINT", c.arguments), c.error) << c.arguments;
    EXPECT_EQ(printed, c.printed) << c.arguments;
  }
}

TEST_F(SpoolPrinting, SaveProcWritesTheFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tabrix_spool_printing_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "saved.txt";
  // Removing an older file first makes sure that the text read below was written by this save.
  std::filesystem::remove(file);
  // The path is quoted and has no extension; the file then read is saved.txt, so text is the type
  // used when none is given.
  ASSERT_EQ(Run("SAVE", "", ("\"" + (dir / "saved").string() + "\"").c_str()), 0);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("T1"), std::string::npos);
  EXPECT_NE(text.find("C"), std::string::npos);
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
  // "x" is a relative name outside the test's folder, so nothing here would clean it up if the bad
  // mode were let through.
  EXPECT_EQ(Run("SAVE", "mode=x", "x"), 2047);
  std::filesystem::remove_all(dir);
}

}  // namespace
