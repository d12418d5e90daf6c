/*
 * Guesses how lines of text are laid out. guess_delimiters chooses a separator by how often each
 * candidate occurs and how evenly it is spread over the lines, and find_column_breaks finds
 * fixed-width columns from positions that are blank in every line. infer_column_types takes rows
 * already split into fields and settles column types, the missing-value text and the number of
 * heading rows. These depend on each other, so it samples the rows again whenever one of them
 * changes.
 */
#include "libs/tabrixio/text/layout_guess.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tabrix::io {
namespace {

// Gathers one separator's counts per line. changes adds up the differences between neighbouring
// lines: counts 3, 3, 5 give sum 11 and changes 2, a variability of about 0.18.
struct count_stats {
  // previous is -1 until the first line, which has nothing to be compared with.
  double sum = 0, changes = 0, previous = -1;
  void add(double v) {
    if (previous >= 0) changes += std::fabs(v - previous);
    previous = v;
    sum += v;
  }
};

bool is_white_char(char c) { return c == ' ' || c == '\t'; }

// The first rule set of the guess: does the candidate (rate r2, variability v2) beat the current
// choice (r1, v1)? `min_variability` is 0.1 for blanks and double blanks, just above 0 for commas.
bool beats(double r1, double v1, double r2, double v2, bool strict_positive) {
  if (r1 == 0 && r2 > 0) return true;
  // A perfectly even candidate may be rarer: with r1 = 4 and v1 = 0.3, r2 = 2 and v2 = 0 wins
  // since 2 is at least 1.6.
  const bool stable = v2 == 0 && (strict_positive ? v1 > 0 : v1 >= 0.1) && r2 >= 0.4 * r1;
  // Otherwise it wins by being steadier at 70 percent of the rate or more, or by being more
  // frequent and at most a quarter more variable.
  return stable || (v1 > v2 && r2 >= 0.7 * r1) || (r2 > r1 && v2 <= 1.25 * v1);
}

}  // namespace

// Tallies the candidates line by line, then lets them challenge each other in turn: blanks against
// tabs, then double blanks, then semicolons or commas. The winner's rate and variability carry
// over to the next contest, so the order matters.
delimiter_guess guess_delimiters(const std::vector<std::string>& lines, uint32_t reclines, const std::string& quotes,
                                 bool decimal_comma) {
  count_stats commas, semicolons, tabs, blanks, doubles;
  double lines_tallied = 0, control = 0;
  (void)reclines;  // the statistics of all line positions are merged before they are used
  for (const std::string& line : lines) {
    int32_t c = 0, sc = 0, t = 0, s = 0, d = 0;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
      const unsigned char ch = static_cast<unsigned char>(line[i]);
      if (ch < 32 && ch != '\t' && ch != '\n' && ch != '\r' && ch != 26) ++control;
    }
    for (size_t i = 0; i < n; ++i) {
      const char ch = line[i];
      if (ch == '\0' || ch == '\n' || ch == '\r') break;
      // Separators inside quotes are not counted. A doubled quote stays inside the text, and an
      // unclosed one runs to the end of the line.
      if (quotes.find(ch) != std::string::npos) {
        size_t j = i + 1;
        while (j < n && line[j] != '\r' && line[j] != '\n') {
          if (line[j] == ch) {
            if (j + 1 < n && line[j + 1] == ch) {
              j += 2;
              continue;
            }
            break;
          }
          ++j;
        }
        i = j;
        continue;
      }
      if (ch == ',') ++c;
      if (ch == ';') ++sc;
      if (ch == '\t') ++t;
      // Counts runs of white space, not characters, and ignores a run at the start of the line. "a
      // b c" gives 2 runs here and 1 run of two or more below.
      if (is_white_char(ch) && i > 0 && !is_white_char(line[i - 1])) ++s;
      if (is_white_char(ch) && i > 1 && is_white_char(line[i - 1]) && !is_white_char(line[i - 2])) ++d;
    }
    if (n > 0 && is_white_char(line[n - 1])) {
      // A run at the end of the line separates nothing, so it is taken back.
      if (s > 0) --s;
      if (n > 1 && is_white_char(line[n - 2]) && d > 0) --d;
    }
    commas.add(c), semicolons.add(sc), tabs.add(t), blanks.add(s), doubles.add(d);
    ++lines_tallied;
  }
  delimiter_guess g;
  g.looks_binary = control > 0;
  const double T = std::max(lines_tallied, 1.0);
  // A separator that never occurs gets 1.0, so it cannot pass for a steady one.
  auto variability = [](const count_stats& x) { return x.sum > 0 ? x.changes / x.sum : 1.0; };
  const double rc = commas.sum / T, rt = tabs.sum / T, rs = blanks.sum / T, rd = doubles.sum / T;
  const double vc = variability(commas), vt = variability(tabs), vs = variability(blanks), vd = variability(doubles);
  double rate, var;
  // Tabs count as blanks too. A purely tab-separated text with no empty fields gives equal figures
  // on both sides, and the strict comparisons then leave tabs the winner.
  const bool blanks_win = tabs.sum == 0 || (vs == 0 && vt >= 0.1 && rs >= 0.4 * rt) || (vt > vs && rs >= 0.7 * rt) ||
                          (rs > rt && vs <= 1.25 * vt);
  if (blanks_win) {
    g.delimiters = rt > 0 ? " \t" : " ";
    g.white = " \t";
    rate = rs, var = vs;
  } else {
    g.delimiters = "\t";
    g.white = " ";
    rate = rt, var = vt;
  }
  // When runs of two or more are the better separator, a single blank can be part of a field, as
  // in "New York  12".
  if (beats(rate, var, rd, vd, false)) {
    g.delimiters = rt > 0 ? " \t" : " ";
    g.white = " \t";
    g.double_delimiters = true;
    rate = rd, var = vd;
  }
  const double rsc = semicolons.sum / T, vsc = variability(semicolons);
  // Semicolons compete only when the comma is the decimal sign, and commas are tried only if
  // semicolons did not win.
  if (decimal_comma && rsc > 0 && beats(rate, var, rsc, vsc, true)) {
    g.delimiters = ";";
    g.white = " \t";
    g.double_delimiters = false;
    rate = rsc, var = vsc;
  } else if (beats(rate, var, rc, vc, true)) {
    g.delimiters = ",";
    g.white = " \t";
    g.double_delimiters = false;
    rate = rc, var = vc;
  }
  // A text without any separator still counts as clean; only an uneven separator or control
  // characters spoil it.
  g.clean = !((rate > 0 && var > 0.5) || g.looks_binary);
  return g;
}

// A column ends where a used position is followed by one that is blank in every line. Blanks
// before a column belong to it: "ab  1" and "c  22" give 0 to 2 and 2 to the end. Lines with
// nothing but white space give no columns.
std::vector<column_range> find_column_breaks(const std::vector<std::string>& lines) {
  size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  std::vector<bool> used(width, false);
  for (const std::string& l : lines)
    for (size_t i = 0; i < l.size(); ++i)
      if (!is_white_char(l[i])) used[i] = true;
  std::vector<column_range> out;
  int32_t start = 0;
  for (size_t i = 0; i < width; ++i) {
    if (used[i] && (i + 1 == width || !used[i + 1])) {
      column_range r;
      r.start = start;
      r.end = static_cast<int32_t>(i) + 1;
      out.push_back(r);
      start = r.end;
    }
  }
  // -1 leaves the last column open, so longer lines are not cut.
  if (!out.empty()) out.back().end = -1;
  return out;
}

// Quoted fields are never missing, even when empty. Otherwise blank text is missing, and so is
// text that equals na_text exactly, case included, once outer blanks are removed.
bool is_missing_field(const text_field& f, const std::string& na_text) {
  if (f.quoted) return false;
  size_t a = 0, b = f.text.size();
  while (a < b && is_white_char(f.text[a])) ++a;
  while (b > a && is_white_char(f.text[b - 1])) --b;
  if (a == b) return true;
  return !na_text.empty() && f.text.compare(a, b - a, na_text) == 0;
}

// Learns the column types from rows below the possible headings, then tests the top rows against
// those types to find where the data begin.
table_guess infer_column_types(const std::vector<text_row>& rows, int32_t ncols, int32_t heading_rows, bool guess_heading,
                               const std::string& given_na, bool guess_na, bool emptylines, bool decimal_comma) {
  table_guess g;
  g.na_text = guess_na ? std::string() : given_na;
  // Up to eight top rows are held out while guessing, so that headings do not influence the types.
  int32_t h = guess_heading ? 8 : heading_rows;
  const int32_t nrows = static_cast<int32_t>(rows.size());
  auto sample = [&](int32_t from, int32_t to) {
    for (int32_t r = std::max(from, 0); r < std::min(to, nrows); ++r) {
      for (int32_t c = 0; c < ncols; ++c) {
        const text_row& row = rows[static_cast<size_t>(r)];
        // Cells beyond the end of a short row count as missing.
        const bool present = c < static_cast<int32_t>(row.size()) && !is_missing_field(row[static_cast<size_t>(c)], g.na_text);
        if (present) {
          const std::string& t = row[static_cast<size_t>(c)].text;
          g.columns[static_cast<size_t>(c)].add_text(t.data(), static_cast<int32_t>(t.size()), true, false);
        } else {
          g.columns[static_cast<size_t>(c)].add_text(nullptr, 0, true, false);
        }
      }
    }
  };
  auto decide_all = [&] {
    for (auto& s : g.columns) s.decide(0.9, false, false, g.na_text.empty() ? nullptr : g.na_text.c_str());
  };
  auto restart = [&](int32_t from) {
    // Starts from empty statistics, since earlier samples used another first row or missing-value
    // text.
    g.columns.assign(static_cast<size_t>(ncols), common::column_stats(decimal_comma));
    sample(from, nrows);
  };
  restart(h);
  // With eight rows or fewer nothing would be left to sample, so only the first row is held out.
  if (nrows <= h && guess_heading) {
    h = 1;
    restart(h);
  }
  decide_all();
  if (guess_na) {
    std::map<std::string, int32_t> totals;
    std::string best;
    int32_t best_total = 0;
    std::vector<std::string> order;
    for (const auto& s : g.columns) {
      int32_t length = 0, count = 0;
      const char* t = s.missing_text(&length, &count);
      if (!t) continue;
      const std::string key(t, static_cast<size_t>(length));
      // Remembers the order of first appearance, so that a tie goes to the leftmost column's text.
      if (!totals.count(key)) order.push_back(key);
      totals[key] += count;
    }
    for (const std::string& k : order)
      if (totals[k] > best_total) best = k, best_total = totals[k];
    const int32_t sampled = std::max(0, nrows - h);
    // Three occurrences are enough, or two in a sample of at most 40 cells, such as 10 rows of 4
    // columns.
    if (best_total > 2 || (best_total > 1 && sampled * ncols <= 40)) {
      g.na_text = best;
      restart(h);
      decide_all();
    } else {
      // No convincing candidate: the caller's text applies after all, and the columns are sampled
      // again with it.
      g.na_text = given_na;
      restart(h);
      decide_all();
    }
  }
  if (!guess_heading) {
    g.heading_rows = heading_rows;
    return g;
  }
  // The first row that reads as data ends the heading rows.
  int32_t found = std::min(h, nrows);
  int32_t last_nonempty = -1;
  for (int32_t r = 0; r < std::min(h, nrows); ++r) {
    const text_row& row = rows[static_cast<size_t>(r)];
    int32_t empty = 0, text_cells = 0, parsed = 0, cells = 0;
    bool all_ok = true;
    for (int32_t c = 0; c < ncols; ++c) {
      ++cells;
      if (c >= static_cast<int32_t>(row.size()) || is_missing_field(row[static_cast<size_t>(c)], g.na_text)) {
        ++empty;
        continue;
      }
      const common::column_stats& s = g.columns[static_cast<size_t>(c)];
      int32_t type = 0;
      const int32_t cls = s.result(&type, nullptr, nullptr);
      const std::string& t = row[static_cast<size_t>(c)].text;
      // A text column accepts anything, so its cells neither spoil the row nor count as parsed.
      if (cls == 1) {
        ++text_cells;
      } else if (!std::isnan(s.parse_value(t.data(), static_cast<int32_t>(t.size())))) {
        ++parsed;
      } else {
        all_ok = false;
      }
    }
    // Over two numeric columns, "Year" and "Sales" both fail to parse and stay a heading, while
    // 1999 and 12 make a data row. One parsed cell is enough when there are two columns.
    const bool data_row = (empty < cells && all_ok) || parsed >= 2 || (ncols == 2 && parsed == 1);
    if (data_row) {
      found = r;
      break;
    }
    if (empty < cells) last_nonempty = r;
  }
  // Empty rows between headings and data then belong to the data: a heading in row 0, an empty row
  // 1 and data in row 2 give 1 heading row, not 2.
  if (emptylines) found = std::min(found, last_nonempty + 1);
  g.heading_rows = found;
  // Rows that were held out but proved to be data now take part in the types.
  if (found != h) {
    restart(found);
    decide_all();
  }
  return g;
}

}  // namespace tabrix::io
