/*
 * Supplies the checks, text helpers and statistics report that workfile commands lean on. A
 * command first asks for an open workbook and stops on a nonzero answer. Code about to delete a
 * page or book has the running programs forget their bindings into it first. The report walks the
 * book page by page, tallying visible objects by kind before it prints them.
 */
#include "app/command/workfile_command_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>

#include "core/base/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"

// The error is already set when this answers 1, so a caller only has to return, as wfdir_command
// does.
int require_open_workbook() {
  if (require_workfile(true, true)) return 1;
  if (!current_workbook()) {
    SetError(20);
    return 1;
  }
  return 0;
}

// Walks from the innermost running handler out through its callers, because each keeps its own
// symbol table. A binding left in any of them would refer to an object that dies with the page.
void release_program_bindings(const workfile& page) {
  // Inside subroutines the bindings go through the program page: those are dropped too, and
  // are made again on next use.
  for (ExecutionHandler* h = ExecutionHandler::Current(); h; h = h->Outer()) {
    h->Symbols().ClearBindingsInto(&page);
    h->Symbols().ClearBindingsInto(&h->Context().Page());
  }
}

void release_program_bindings(const workbook& book) {
  for (int i = 0; i < book.PageCount(); ++i) release_program_bindings(*book.PageAt(i));
}

std::string upper_text(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each double quote flips the state, so x="aB"+c becomes X="aB"+C. A doubled quote flips it twice
// and changes nothing, and after an unclosed quote the rest keeps its case.
std::string upper_outside_quotes(std::string text) {
  bool quoted = false;
  for (char& c : text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes above 127.
    if (c == '"') quoted = !quoted;
    else if (!quoted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string trimmed_text(const std::string& text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  // A non-blank character exists here, so the second search succeeds. For "  a b " the bounds are
  // 2 and 4, which gives length 3 and "a b".
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

bool same_file_path(const vstring& a, const vstring& b) {
  std::error_code ec;
  // Asks the file system, so links to one file match. It fails through ec when a file is missing,
  // and the comparison of absolute, normalised spellings then decides: "x/../b.csv" equals
  // "b.csv".
  if (std::filesystem::equivalent(a.str(), b.str(), ec)) return true;
  return std::filesystem::absolute(a.str(), ec).lexically_normal() ==
         std::filesystem::absolute(b.str(), ec).lexically_normal();
}

namespace {

// The statistics' name of a frequency code.
std::string frequency_name(int code) {
  // The position is the code itself: 10 is Annual, 13 Monthly, 39 Undated. Inserting or reordering
  // a name would mislabel the codes after it.
  static const char* const kNames[] = {
      "20Year",   "10Year",   "9Year",    "8Year",    "7Year",    "6Year",    "5Year",    "4Year",
      "3Year",    "2Year",    "Annual",   "Semiannual", "Quarterly", "Monthly", "Bimonthly", "Fortnight",
      "Ten-day",  "Weekly",   "Daily5",   "Daily",    "12Hour",   "8Hour",    "6Hour",    "4Hour",
      "3Hour",    "2Hour",    "Hour",     "30Minute", "20Minute", "15Minute", "10Minute", "5Minute",
      "2Minute",  "Minute",   "30Second", "15Second", "10Second", "5Second",  "Second",   "Undated"};
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : std::string();
}

std::string lower_text(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void write_workfile_statistics(std::ostream& out, workbook& book) {
  out << "Workfile Statistics\n";
  out << "Name: " << open_workbook_name(&book).str() << "\n";
  out << "Number of pages: " << book.PageCount() << "\n";
  for (int i = 0; i < book.PageCount(); ++i) {
    workfile& page = *book.PageAt(i);
    const WFStructure* st = page.Structure();
    // A page without structure is left out here, though the page count above still includes it.
    if (!st) continue;
    out << "\nPage: " << page.Name().str() << "\n";
    std::string structure;
    // Code 39 covers two cases that only the structure object can tell apart, so the table's
    // "Undated" is not used here.
    if (page.FrequencyCode() == 39) structure = st->IsUnstructured() ? "Unstructured/Undated" : "Integer dates";
    else structure = frequency_name(page.FrequencyCode());
    if (st->IsPanel()) structure = "Panel - " + structure;
    out << "Workfile structure: " << structure << "\n";
    out << "Range: " << st->Describe().str() << "   --   " << page.ObsCount() << " obs\n";
    std::map<std::string, std::pair<int, double>> kinds;
    int total = 0;
    double points = 0;
    for (const auto& obj : page.Objects()) {
      // Hidden objects and the page's built-in ones stay out of both the rows and the totals.
      if (!obj->IsUserVisible() || page.BuiltinIndex(*obj) >= 0) continue;
      const std::string word = lower_text(obj->TypeWord().str());
      double data = 0;
      // With 100 observations, two series and one scalar the page totals 3 objects and 201 data
      // points.
      if (obj->IsSeries()) data = page.ObsCount();
      else if (word == "scalar") data = 1;
      auto& entry = kinds[word];
      ++entry.first;
      entry.second += data;
      ++total;
      points += data;
    }
    out << "Object\tCount\tData Points\n";
    // The data kinds first, in this order, then every other kind.
    for (const char* word : {"series", "alpha", "coef", "vector", "matrix", "sym", "scalar", "rowvector"}) {
      auto it = kinds.find(word);
      if (it == kinds.end()) continue;
      out << word << "\t" << it->second.first << "\t" << it->second.second << "\n";
      // Erasing a printed kind leaves only the others for the loop below, which the map yields in
      // alphabetical order.
      kinds.erase(it);
    }
    for (const auto& [word, entry] : kinds) out << word << "\t" << entry.first << "\n";
    out << "Total\t" << total << "\t" << points << "\n";
  }
}
