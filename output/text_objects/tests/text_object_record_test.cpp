// A text object saved in a workbook, binary (".wf1") and keyed (".wf2"), comes back with its text and its display flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/data_records.h"
#include "data/workfile/page.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "output/text_objects/text_object.h"

namespace {

// The parameter is the file extension under which the workbook is saved, so both storage forms
// pass through the same assertions.
class TextObjectRecord : public ::testing::TestWithParam<const char*> {};

TEST_P(TextObjectRecord, RoundTripsThroughAWorkfile) {
  ClearError();
  register_data_record_readers();
  // The record reader for text objects is registered here, so this has to run before open_workbook
  // meets the stored records.
  register_text_object_kind();
  const auto folder = std::filesystem::temp_directory_path() / ("tabrix-textrec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto book = std::make_unique<workbook>();
  auto page = workfile_test::make_structured_page(workfile_test::Kind::Undated, "notes");
  auto text = std::make_unique<TextObject>(0, 0);
  // Quotes, a tab, a blank line and a last line without a terminator each have to survive
  // unchanged. The two-argument Append strips no quotes.
  text->Append(std::string("first line\r\n\tsecond \"quoted\"\r\n\r\nlast"), false);
  // Both flags are moved off their defaults (wrap on, fixed pitch off), so a form that lost them
  // would fail below.
  text->SetWordWrap(false);
  text->SetFixedPitch(true);
  workfile_test::add(*page, std::move(text), "NOTES");
  // An empty text has no characters to store, yet it must come back as an object of length 0 with
  // the default flags.
  auto empty = std::make_unique<TextObject>(0, 0);
  workfile_test::add(*page, std::move(empty), "EMPTY");
  book->AddPage(std::move(page));
  const std::string path = (folder / (std::string("texts.") + GetParam())).string();
  ASSERT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  auto* notes = dynamic_cast<TextObject*>(back->PageAt(0)->FindObject(vstring("NOTES")));
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->Text(), "first line\r\n\tsecond \"quoted\"\r\n\r\nlast");
  EXPECT_FALSE(notes->WordWrap());
  EXPECT_TRUE(notes->FixedPitch());
  auto* none = dynamic_cast<TextObject*>(back->PageAt(0)->FindObject(vstring("EMPTY")));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Length(), 0u);
  EXPECT_TRUE(none->WordWrap());
  set_current_workfile(nullptr);
  std::filesystem::remove_all(folder);
  ClearError();
}

INSTANTIATE_TEST_SUITE_P(BothForms, TextObjectRecord, ::testing::Values("wf1", "wf2"));

}  // namespace
