/*
 * Presents a parsed SAS program as a read-only dataset. The constructor parses the whole program,
 * so table names, variables and value sets are known before a table is opened. open_table builds
 * one cell per column in row_cells_; get_var takes column types from those cells, and read_row
 * refills them, from the record reader for the data table or from the parsed pairs for a value
 * set. One table is open at a time, and close_table must come before the next open_table.
 */
#include "libs/tabrixio/stats/sas_program_file.h"

#include <algorithm>
#include <cstring>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/sas_informats.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;

namespace tabrix::io {

sas_program_file::sas_program_file(const std::string& name, int32_t create_mode, int32_t writable) {
  if (create_mode != 0 || writable != 0) raise(1900, "SAS program file");
  const size_t slash = name.find_last_of("/\\");
  // The slash stays in folder_ so that open_table can append a file name directly; a program named
  // without a slash gives an empty folder.
  folder_ = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  file_ = std::make_unique<stat_stream>(name, 0, 0);
  lexer_ = std::make_unique<SasFileLexer>(*file_);
  program_ = std::make_unique<sas_program>(*lexer_);
  program_->parse();
  // The parse results live in program_, so the lexer can go, before the stream it was built on.
  // program_ keeps its pointers to the lexer, hence parse() must not be called again.
  lexer_.reset();
  file_.reset();
}

sas_program_file::~sas_program_file() = default;

void sas_program_file::raise_read_only() { raise(1900, "SAS program file"); }

void sas_program_file::require_table() const {
  if (open_ == -1) raise(1905);
}

bool sas_program_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  const auto& sets = program_->value_sets();
  if (index < 0 || index > static_cast<int32_t>(sets.size())) return false;
  if (index == 0) {
    name = program_->output_set().empty() ? std::string(kDataTableName) : program_->output_set();
    description = kDataTableDescription;
    *kind = 0;
  } else {
    name = sets[static_cast<size_t>(index - 1)].name;
    description.clear();
    *kind = 1;
  }
  return true;
}

void sas_program_file::open_table(const std::string& table, int32_t, int32_t) {
  if (open_ != -1) raise(1904);
  const std::string name = trim_spaces(table);
  // The data table is matched before the value sets, so it wins when both have the same name.
  if (name.empty() || is_data_table_name(name) ||
      (!program_->output_set().empty() && equal_ignoring_case(name, program_->output_set()))) {
    const sas_infile_settings& s = program_->infile();
    if (s.record_format != 0 && s.record_format != 1 && s.record_format != 2) raise(1920, "specified recfm option");
    if (s.source.empty()) raise(1902, name);
    if (s.source.rfind("__datalines", 0) == 0) raise(1920, "data lines inside the program");
    std::string path = s.source;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Only a bare file name is looked up beside the program: raw.dat gets folder_ in front, while
    // data/raw.dat is used as it stands.
    if (path.find('/') == std::string::npos) path = folder_ + path;
    reader_ = std::make_unique<sas_record_reader>(path, *program_);
    const auto& vars = program_->variables();
    row_cells_.clear();
    for (const auto& v : vars) {
      // Cells must follow the order of variables(), because a decode operation finds its cell by
      // variable index. A kind still unknown is treated as numeric.
      row_cells_.push_back(std::make_unique<ds_cell>());
      if (v.kind == 2) row_cells_.back()->set_type(1, std::max<int16_t>(v.length, 1), 0, "");
      else row_cells_.back()->set_type(is_date_informat(v.informat.code) ? 31 : 20, 0, 0, "");
    }
    // Set only after the reader exists, so a data file that cannot be opened leaves no table
    // marked as open.
    open_ = 0;
    row_ = 0;
    return;
  }
  const auto& sets = program_->value_sets();
  for (size_t i = 0; i < sets.size(); ++i) {
    if (!equal_ignoring_case(sets[i].name, name)) continue;
    row_cells_.clear();
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_.push_back(std::make_unique<ds_cell>());
    if (sets[i].character) row_cells_[0]->set_type(2, sets[i].longest_key, 0, "");
    else row_cells_[0]->set_type(20, 0, 0, "");
    row_cells_[1]->set_type(2, sets[i].longest_label, 0, "");
    open_ = static_cast<int32_t>(i) + 1;
    row_ = 0;
    return;
  }
  raise(1902, name);
}

void sas_program_file::close_table() {
  reader_.reset();
  row_cells_.clear();
  open_ = -1;
}

int32_t sas_program_file::get_var_count() {
  require_table();
  return open_ == 0 ? static_cast<int32_t>(program_->variables().size()) : 2;
}

void sas_program_file::get_var(ds_variable& out, int32_t index) {
  require_table();
  out.reset();
  if (index < 0 || index >= static_cast<int32_t>(row_cells_.size())) raise(1911);
  out.spec = row_cells_[static_cast<size_t>(index)]->spec();
  if (open_ > 0) {
    out.name = index == 0 ? "Value" : "Label";
    return;
  }
  const sas_variable& v = program_->variables()[static_cast<size_t>(index)];
  out.name = v.name;
  out.label = v.label;
  if (v.format.code == 0 && !v.format.name.empty()) out.value_map = v.format.name;
}

int32_t sas_program_file::get_row_count() {
  require_table();
  if (open_ == 0) return -1;  // known only once the data are read
  const sas_value_set& s = program_->value_sets()[static_cast<size_t>(open_ - 1)];
  return static_cast<int32_t>(s.character ? s.texts.size() : s.numbers.size());
}

bool sas_program_file::read_row() {
  require_table();
  if (open_ == 0) {
    if (!reader_->read_row(row_cells_)) return false;
    ++row_;
    return true;
  }
  const sas_value_set& s = program_->value_sets()[static_cast<size_t>(open_ - 1)];
  const size_t n = s.character ? s.texts.size() : s.numbers.size();
  // row_ is the index of the next pair: with three pairs, calls at 0, 1 and 2 deliver a row and
  // the call at 3 returns false.
  if (static_cast<size_t>(row_) >= n) return false;
  if (s.character) {
    row_cells_[0]->set_text(s.texts[static_cast<size_t>(row_)].first);
    row_cells_[1]->set_text(s.texts[static_cast<size_t>(row_)].second);
  } else {
    row_cells_[0]->set_number(s.numbers[static_cast<size_t>(row_)].first);
    row_cells_[1]->set_text(s.numbers[static_cast<size_t>(row_)].second);
  }
  ++row_;
  return true;
}

}  // namespace tabrix::io
