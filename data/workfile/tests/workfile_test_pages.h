/*
 * Provides the pages and raw file access that the workbook file tests share. make_structured_page
 * turns a Kind into a named twelve-observation page, and add hands a page further objects while
 * leaving the caller a plain pointer. save_words, read_all and write_all cover save options and
 * file bytes. Checks inside save_words and make_structured_page use EXPECT, so a failure marks the
 * running test but the helper still returns.
 */
#pragma once
// Shared fixture for the workbook file tests: a page of twelve observations in every structure
// the files store (undated, each regular frequency, intraday, and a dated panel), plus byte helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_pair.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workfile_io.h"

namespace workfile_test {

// The save words of a blank- or comma-separated text ("gzip,nojf"), filled as WFSAVE fills them.
inline CommandOptions save_words(const std::string& text) {
  // Starts with one empty word so that back() is valid from the first character. Adjacent
  // separators leave an empty word between them: "a, b" gives "a", "" and "b".
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ' || c == ',') words.emplace_back();
    else words.back() += c;
  }
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kWorkfileSaveOptions, "WFSAVE")) << text;
  return options;
}

inline std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline double day_of(int y, int m, int d) {
  DatePair p;
  date_from_ymd(p, y, m, d, false);
  return p.day;
}

enum class Kind { Undated, Annual, Quarterly, Monthly, Weekly, Daily5, Daily7, Intraday, Panel };

struct PageCase {
  Kind kind;
  const char* name;
};

// Holds one entry per Kind. A new Kind also needs a case in make_structured_page, whose switch has
// no default.
inline const PageCase kPages[] = {
    {Kind::Undated, "undated"}, {Kind::Annual, "annual"},   {Kind::Quarterly, "quarterly"},
    {Kind::Monthly, "monthly"}, {Kind::Weekly, "weekly"},   {Kind::Daily5, "daily5"},
    {Kind::Daily7, "daily7"},   {Kind::Intraday, "intraday"}, {Kind::Panel, "panel"},
};

template <typename T>
T* add(workfile& page, std::unique_ptr<T> obj, const char* name) {
  obj->SetName(name, false);
  // Taken before the move, which leaves obj null; the pointer is good only while the object lives.
  T* raw = obj.get();
  page.AddObject(std::move(obj));
  return raw;
}

// An empty named page of twelve observations with the structure of `kind`.
inline std::unique_ptr<workfile> make_structured_page(Kind kind, const char* name) {
  auto page = std::make_unique<workfile>();
  const int n = 12;
  switch (kind) {
    case Kind::Undated: page->InitializeUndated(n); break;
    case Kind::Annual: page->InitializeDated(10, "1990", n); break;
    // Starts inside a year, so the twelve quarters run to 1993Q1 and cross year ends.
    case Kind::Quarterly: page->InitializeDated(12, "1990Q2", n); break;
    case Kind::Monthly: page->InitializeDated(13, "2000M11", n); break;
    case Kind::Weekly: page->InitializeDated(17, "1/1/2001", n); break;
    case Kind::Daily5: page->InitializeDated(18, "1/5/2001", n); break;
    case Kind::Daily7: page->InitializeDated(19, "1/5/2001", n); break;
    case Kind::Intraday: page->InitializeDated(20, "1/1/2001", n); break;
    case Kind::Panel: {
      // The id series need observations to hold their values, so the page begins undated and is
      // restructured afterwards.
      page->InitializeUndated(n);
      auto ids = std::make_unique<series>(*page);
      auto dates = std::make_unique<series>(*page);
      for (int i = 0; i < n; ++i) {
        ids->SetValue(i, i < 6 ? 1 : 2);
        // Each id gets the years 2000 to 2005 once: observation 7 is id 2 in 2001, so no id and
        // date pair repeats.
        dates->SetValue(i, day_of(2000 + i % 6, 1, 1));
      }
      series* a = add(*page, std::move(ids), "CROSSID");
      series* b = add(*page, std::move(dates), "DATEID");
      FreqSpec annual;
      freq_spec_for_code(annual, 10, DatePair());
      EXPECT_TRUE(page->StructureByIds({{a, "CROSSID"}, {b, "DATEID"}}, true, &annual));
      break;
    }
  }
  // The initializers' results are not looked at above; the error state shows whether one failed.
  EXPECT_EQ(ErrorCode(), 0);
  page->SetName(name);
  return page;
}

}  // namespace workfile_test
