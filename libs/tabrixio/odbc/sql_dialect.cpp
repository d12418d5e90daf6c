/*
 * Turns the properties of one ODBC driver into decisions about SQL text and column types. Names
 * are checked and quoted using the reserved words, quote character and catalog separator, so
 * set_reserved_words has to run before quoting can recognise a keyword. For reading, reading_map
 * turns a driver column description into a field type. For writing, writing_map picks a C type and
 * an SQL type, fall_back replaces the SQL type with one listed in type_info, and
 * column_declaration spells the column for CREATE TABLE. The writing half therefore needs
 * type_info filled first, since with an empty list it finds no type and returns false.
 */
#include "libs/tabrixio/odbc/sql_dialect.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::trim_blanks_and_line_ends;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

// The reserved keywords of the ODBC SQL grammar.
constexpr const char* kOdbcReservedWords =
    "ABSOLUTE,ACTION,ADA,ADD,ALL,ALLOCATE,ALTER,AND,ANY,ARE,AS,ASC,ASSERTION,AT,AUTHORIZATION,AVG,BEGIN,"
    "BETWEEN,BIT,BIT_LENGTH,BOTH,BY,CASCADE,CASCADED,CASE,CAST,CATALOG,CHAR,CHAR_LENGTH,CHARACTER,"
    "CHARACTER_LENGTH,CHECK,CLOSE,COALESCE,COLLATE,COLLATION,COLUMN,COMMIT,CONNECT,CONNECTION,CONSTRAINT,"
    "CONSTRAINTS,CONTINUE,CONVERT,CORRESPONDING,COUNT,CREATE,CROSS,CURRENT,CURRENT_DATE,CURRENT_TIME,"
    "CURRENT_TIMESTAMP,CURRENT_USER,CURSOR,DATE,DAY,DEALLOCATE,DEC,DECIMAL,DECLARE,DEFAULT,DEFERRABLE,"
    "DEFERRED,DELETE,DESC,DESCRIBE,DESCRIPTOR,DIAGNOSTICS,DISCONNECT,DISTINCT,DOMAIN,DOUBLE,DROP,ELSE,END,"
    "END-EXEC,ESCAPE,EXCEPT,EXCEPTION,EXEC,EXECUTE,EXISTS,EXTERNAL,EXTRACT,FALSE,FETCH,FIRST,FLOAT,FOR,"
    "FOREIGN,FORTRAN,FOUND,FROM,FULL,GET,GLOBAL,GO,GOTO,GRANT,GROUP,HAVING,HOUR,IDENTITY,IMMEDIATE,IN,"
    "INCLUDE,INDEX,INDICATOR,INITIALLY,INNER,INPUT,INSENSITIVE,INSERT,INT,INTEGER,INTERSECT,INTERVAL,INTO,"
    "IS,ISOLATION,JOIN,KEY,LANGUAGE,LAST,LEADING,LEFT,LEVEL,LIKE,LOCAL,LOWER,MATCH,MAX,MIN,MINUTE,MODULE,"
    "MONTH,NAMES,NATIONAL,NATURAL,NCHAR,NEXT,NO,NONE,NOT,NULL,NULLIF,NUMERIC,OCTET_LENGTH,OF,ON,ONLY,OPEN,"
    "OPTION,OR,ORDER,OUTER,OUTPUT,OVERLAPS,PAD,PARTIAL,PASCAL,POSITION,PRECISION,PREPARE,PRESERVE,PRIMARY,"
    "PRIOR,PRIVILEGES,PROCEDURE,PUBLIC,READ,REAL,REFERENCES,RELATIVE,RESTRICT,REVOKE,RIGHT,ROLLBACK,ROWS,"
    "SCHEMA,SCROLL,SECOND,SECTION,SELECT,SESSION,SESSION_USER,SET,SIZE,SMALLINT,SOME,SPACE,SQL,SQLCA,"
    "SQLCODE,SQLERROR,SQLSTATE,SQLWARNING,SUBSTRING,SUM,SYSTEM_USER,TABLE,TEMPORARY,THEN,TIME,TIMESTAMP,"
    "TIMEZONE_HOUR,TIMEZONE_MINUTE,TO,TRAILING,TRANSACTION,TRANSLATE,TRANSLATION,TRIM,TRUE,UNION,UNIQUE,"
    "UNKNOWN,UPDATE,UPPER,USAGE,USER,USING,VALUE,VALUES,VARCHAR,VARYING,VIEW,WHEN,WHENEVER,WHERE,WITH,WORK,"
    "WRITE,YEAR,ZONE";

// The cast matters: isalnum is undefined for negative values, which bytes from 0x80 up become
// where char is signed.
bool ascii_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Used both when words are stored and when they are looked up, so reserved words match regardless
// of ASCII case and surrounding blanks.
std::string upper_trimmed(const std::string& s) { return upper_ascii(trim_blanks_and_line_ends(s)); }

// A part that already is a well-formed double-quoted identifier: every quote inside is doubled.
bool is_quoted_identifier(const std::string& part) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (part.size() < 2 || part.front() != '"' || part.back() != '"') return false;
  for (size_t i = 1; i + 1 < part.size(); ++i) {
    if (part[i] != '"') continue;
    // A quote inside must be followed by another that is not the closing one. "a""b" passes, while
    // "a"b" fails, and so do three quotes in a row, because the middle one has only the closing
    // quote after it.
    if (i + 2 >= part.size() || part[i + 1] != '"') return false;
    ++i;
  }
  return true;
}

// Splits at '.' outside double quotes.
std::vector<std::string> split_parts(const std::string& text) {
  // Starting with one part means that empty text yields one empty part, not an empty list. The
  // quotes stay in the parts: a."b.c".d gives a, "b.c" and d, and quote_part can then recognise
  // the middle one as already quoted.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the flag twice, so it leaves the state as it was.
    if (c == '"') quoted = !quoted;
    if (c == '.' && !quoted) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// The wide character types are left out because neither writing_map nor fall_back produces them.
bool is_text_type(int t) { return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR; }

}  // namespace

// Does not return. Both texts travel as one string joined by the control character 0x1F, which is
// also passed along as the separator.
void raise_name_error(int32_t code, const std::string& name, const std::string& dbms) {
  throw db_exception(code, name + '\x1f' + dbms, '\x1f');
}

void sql_dialect::set_reserved_words(const std::string& driver_keywords) {
  // Clearing first lets the list be rebuilt for another driver without keeping the previous
  // driver's keywords.
  reserved_words_.clear();
  const std::string all = std::string(kOdbcReservedWords) + "," + driver_keywords;
  size_t start = 0;
  // When no comma is left, end becomes the text size and start moves one past it, which ends the
  // loop after the last word. An empty driver list leaves a trailing comma, whose empty word is
  // skipped.
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string word = upper_trimmed(all.substr(start, end - start));
    if (!word.empty()) reserved_words_.insert(word);
    start = end + 1;
  }
}

bool sql_dialect::is_reserved(const std::string& word) const { return reserved_words_.count(upper_trimmed(word)) != 0; }

// Tests characters only: a reserved word passes, since quoting can still make it usable. An empty
// name is refused.
bool sql_dialect::is_legal_name(const std::string& name) const {
  if (name.empty()) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of UTF-8 sequences count as letters.
    if (ascii_alnum(c) || u >= 0x80 || c == ' ' || c == '.' || c == '_') continue;
    if (catalog_separator.find(c) != std::string::npos || special_characters.find(c) != std::string::npos) continue;
    return false;
  }
  return true;
}

// Quotes one part of a name only when it needs it; whole and dbms serve the error text alone.
// ORDER is quoted as a reserved word, a name with a blank is quoted, and my_col stays plain unless
// quote_non_alphanumeric is set.
std::string sql_dialect::quote_part(const std::string& part, const std::string& whole, const std::string& dbms) const {
  if (part.size() >= 2 && part.front() == '"' && part.back() == '"' && is_quoted_identifier(part)) return part;
  bool needs = is_reserved(part);
  for (char c : part) {
    if (ascii_alnum(c)) continue;
    // Without the general rule only what the dialect's plain identifiers cannot hold is quoted;
    // anything else would change the statement.
    if (quote_non_alphanumeric || !(c == '_' || c == '$' || c == '#')) needs = true;
  }
  // An empty part has no characters for the loop to object to, so it is forced into quotes here.
  if (part.empty()) needs = true;
  if (!needs) return part;
  // ODBC drivers report a blank as the quote character when they do not support quoting. A name
  // that needs quotes then raises 1901 instead of going into the statement bare.
  const std::string q = quote_char == " " ? std::string() : quote_char;
  if (q.empty()) raise_name_error(1901, whole, dbms);
  // A quote character inside the name is written twice, so the name cannot end the quoting.
  std::string out = q;
  for (char c : part) {
    out += c;
    if (q.size() == 1 && c == q[0]) out += c;
  }
  return out + q;
}

// Quotes each part of a possibly qualified name separately, so that the dots between them keep
// their meaning. A catalog separator other than a dot is split off first; when it is a dot, the
// catalog is simply one more part.
std::string sql_dialect::quote_identifier(const std::string& name, const std::string& dbms) const {
  std::string rest = name, catalog;
  bool has_catalog = false;
  if (catalog_separator != "." && !catalog_separator.empty()) {
    // The search runs from the end where the catalog stands. With separator @ and the catalog
    // last, scott.emp@db splits into scott.emp and db.
    const size_t at = catalog_at_start ? name.find(catalog_separator) : name.rfind(catalog_separator);
    if (at != std::string::npos) {
      has_catalog = true;
      if (catalog_at_start) {
        catalog = name.substr(0, at);
        rest = name.substr(at + catalog_separator.size());
      } else {
        rest = name.substr(0, at);
        catalog = name.substr(at + catalog_separator.size());
      }
    }
  }
  std::string out;
  const std::vector<std::string> parts = split_parts(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ".";
    out += quote_part(parts[i], name, dbms);
  }
  if (!has_catalog) return out;
  // The catalog is quoted as a single part and not split at dots, so a catalog called my.db is
  // quoted whole.
  const std::string cat = quote_part(catalog, name, dbms);
  return catalog_at_start ? cat + catalog_separator + out : out + catalog_separator + cat;
}

value_spec sql_dialect::reading_map(int sql_type, bool is_unsigned, int64_t column_size, int digits) const {
  value_spec v;
  // A negative size or one of 65536 and more becomes -1, the value writing_map treats as an
  // unspecified width.
  const int32_t size = column_size >= 0 && column_size < 65536 ? static_cast<int32_t>(column_size) : -1;
  switch (sql_type) {
    case SQL_CHAR:
    case SQL_WCHAR: v.type = 1; v.width = size; break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR: v.type = 2; v.width = size; break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case -99: v.type = 3; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      // With keep_numeric, a column of size 10 and 2 digits becomes type 17 with width 10 and 2
      // decimals. With numeric38_as_double also set, size 38 with 0 digits is read as type 20
      // instead, as are all exact numerics when keep_numeric is off.
      if (keep_numeric && !(numeric38_as_double && column_size == 38 && digits == 0)) {
        v.type = 17;
        v.width = static_cast<int32_t>(column_size);
        v.decimals = digits;
      } else {
        v.type = 20;
      }
      break;
    case SQL_INTEGER: v.type = is_unsigned ? 12 : 11; break;
    case SQL_SMALLINT: v.type = is_unsigned ? 10 : 9; break;
    case SQL_FLOAT: v.type = column_size == 4 ? 19 : 20; break;
    case SQL_REAL: v.type = 19; break;
    case SQL_DOUBLE: v.type = 20; break;
    case SQL_BIT: v.type = 6; break;
    case SQL_TINYINT: v.type = is_unsigned ? 8 : 7; break;
    case SQL_BIGINT: v.type = is_unsigned ? 14 : 13; break;
    case SQL_BINARY: v.type = 33; v.width = size; break;
    case SQL_VARBINARY: v.type = 34; v.width = size; break;
    case SQL_LONGVARBINARY:
    case -98: v.type = 35; break;
    case SQL_GUID: v.type = 33; v.width = 16; break;
    // The widths 6, 6 and 16 here and in the next two cases equal the byte sizes of the ODBC date,
    // time and timestamp structures, which are the C types c_type_of gives for 27, 29 and 32.
    case SQL_TYPE_DATE: v.type = 27; v.width = 6; break;
    case SQL_TYPE_TIME: v.type = 29; v.width = 6; v.decimals = digits; break;
    case SQL_TYPE_TIMESTAMP: v.type = 32; v.width = 16; v.decimals = digits; break;
    default:
      // These are taken as 28 raw bytes, as c_type_of gives type 33 the binary C type. Any other
      // unlisted SQL type leaves the result at its defaults.
      if (sql_type >= 101 && sql_type <= 113) {
        v.type = 33;
        v.width = 28;
      }
      break;
  }
  return v;
}

// The unsigned flag must match exactly, so a signed row never satisfies an unsigned request;
// fall_back has to clear the flag itself. A negative column_size accepts any size.
bool sql_dialect::has_type(int sql_type, int unsigned_flag, int64_t column_size) const {
  for (const odbc_type_info& t : type_info)
    if (t.data_type == sql_type && t.unsigned_attribute == unsigned_flag &&
        (column_size < 0 || t.column_size == column_size))
      return true;
  return false;
}

// Replaces t and u by the first pair the driver offers, walking from the wanted type towards wider
// or more general ones, with text as the last resort. A type already offered is kept. The set of
// tried types lets pairs such as NUMERIC and DECIMAL, which name each other, move on instead of
// alternating. On false, t and u hold the last pair tried.
bool sql_dialect::fall_back(int& t, int& u) const {
  const int first = t;
  std::set<int> tried;
  for (int guard = 0; guard < 64; ++guard) {
    if (has_type(t, u)) return true;
    tried.insert(t);
    auto was = [&](int x) { return tried.count(x) != 0; };
    switch (t) {
      case SQL_BIT: t = SQL_TINYINT; break;
      case SQL_TINYINT: t = SQL_SMALLINT; break;
      case SQL_SMALLINT: t = SQL_INTEGER; break;
      case SQL_INTEGER:
        if (!u) {
          t = SQL_BIGINT;
        } else {
          u = 0;
          // No unsigned type was found, so the walk restarts signed, one size above the first
          // type, which can hold the full unsigned range. An unsigned TINYINT tries unsigned
          // SMALLINT and INTEGER, then signed SMALLINT, whose range covers 0 to 255.
          t = first == SQL_BIT ? SQL_TINYINT : first == SQL_TINYINT ? SQL_SMALLINT : first == SQL_SMALLINT ? SQL_INTEGER : SQL_BIGINT;
        }
        break;
      case SQL_BIGINT: t = SQL_NUMERIC; u = 0; break;
      case SQL_NUMERIC: t = was(SQL_DECIMAL) ? SQL_REAL : SQL_DECIMAL; break;
      case SQL_DECIMAL: t = was(SQL_NUMERIC) ? SQL_REAL : SQL_NUMERIC; break;
      case SQL_REAL: t = SQL_FLOAT; break;
      case SQL_FLOAT: t = was(SQL_DOUBLE) ? SQL_VARCHAR : SQL_DOUBLE; break;
      case SQL_DOUBLE: t = was(SQL_FLOAT) ? SQL_VARCHAR : SQL_FLOAT; break;
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME: t = SQL_TYPE_TIMESTAMP; break;
      case SQL_TYPE_TIMESTAMP: t = SQL_VARCHAR; break;
      case SQL_VARCHAR:
        if (was(SQL_LONGVARCHAR)) return false;
        t = was(SQL_CHAR) ? SQL_LONGVARCHAR : SQL_CHAR;
        break;
      case SQL_CHAR:
        if (was(SQL_LONGVARCHAR)) return false;
        t = was(SQL_VARCHAR) ? SQL_LONGVARCHAR : SQL_VARCHAR;
        break;
      case SQL_LONGVARCHAR:
        if (was(SQL_VARCHAR)) return false;
        t = SQL_VARCHAR;
        break;
      case SQL_BINARY: t = was(SQL_LONGVARBINARY) ? SQL_VARCHAR : was(SQL_VARBINARY) ? SQL_LONGVARBINARY : SQL_VARBINARY; break;
      case SQL_VARBINARY: t = was(SQL_LONGVARBINARY) ? SQL_VARCHAR : was(SQL_BINARY) ? SQL_LONGVARBINARY : SQL_BINARY; break;
      case SQL_LONGVARBINARY: t = was(SQL_VARBINARY) ? SQL_VARCHAR : SQL_VARBINARY; break;
      default: return false;
    }
  }
  return false;
}

// Uses the same field type numbers as reading_map and gives the same C types as writing_map, so
// the three must change together. Returns 0 for a type with no C counterpart.
int sql_dialect::c_type_of(int32_t field_type) {
  switch (field_type) {
    case 1: case 2: case 3: case 4: case 5: case 24: case 25: return SQL_C_CHAR;
    case 6: return SQL_C_BIT;
    case 7: return SQL_C_STINYINT;
    case 8: return SQL_C_UTINYINT;
    case 9: return SQL_C_SSHORT;
    case 10: return SQL_C_USHORT;
    case 11: return SQL_C_SLONG;
    case 12: return SQL_C_ULONG;
    case 13: return SQL_C_SBIGINT;
    case 14: return SQL_C_UBIGINT;
    case 15: case 16: case 17: return SQL_C_NUMERIC;
    case 19: return SQL_C_FLOAT;
    case 20: case 21: case 22: case 23: return SQL_C_DOUBLE;
    case 26: case 27: return SQL_C_TYPE_DATE;
    case 28: case 29: return SQL_C_TYPE_TIME;
    case 30: case 31: case 32: return SQL_C_TYPE_TIMESTAMP;
    case 33: case 34: case 35: return SQL_C_BINARY;
    default: return 0;
  }
}

// Chooses the wanted binding from the field type, then lets fall_back swap the SQL type for one
// the driver has. The C type stays as chosen, leaving the conversion to the driver. When false is
// returned, out must not be used.
bool sql_dialect::writing_map(const value_spec& spec, sql_binding& out) const {
  out = sql_binding{};
  const int64_t width_or_1024 = spec.width < 0 ? 1024 : spec.width;
  switch (spec.type) {
    case 1:
    case 4: out = {SQL_C_CHAR, SQL_CHAR, width_or_1024, 0, 0}; break;
    case 2:
    case 5:
    case 24:
    case 25: out = {SQL_C_CHAR, SQL_VARCHAR, width_or_1024, 0, 0}; break;
    case 3: out = {SQL_C_CHAR, SQL_LONGVARCHAR, width_or_1024, 0, 0}; break;
    case 6: out = {SQL_C_BIT, SQL_BIT, 1, 0, 0}; break;
    case 7: out = {SQL_C_STINYINT, SQL_TINYINT, 3, 0, 0}; break;
    case 8: out = {SQL_C_UTINYINT, SQL_TINYINT, 3, 0, 1}; break;
    case 9: out = {SQL_C_SSHORT, SQL_SMALLINT, 5, 0, 0}; break;
    case 10: out = {SQL_C_USHORT, SQL_SMALLINT, 5, 0, 1}; break;
    case 11: out = {SQL_C_SLONG, SQL_INTEGER, 10, 0, 0}; break;
    case 12: out = {SQL_C_ULONG, SQL_INTEGER, 10, 0, 1}; break;
    case 13: out = {SQL_C_SBIGINT, SQL_BIGINT, 19, 0, 0}; break;
    case 14: out = {SQL_C_UBIGINT, SQL_BIGINT, 20, 0, 1}; break;
    case 15:
    case 16:
    case 17: {
      const int sql = has_type(SQL_NUMERIC, 0) ? SQL_NUMERIC : has_type(SQL_DECIMAL, 0) ? SQL_DECIMAL : 0;
      // With neither exact type on offer the call fails here, before fall_back could turn the
      // value into a floating-point or text column.
      if (!sql) return false;
      // Negative decimals stand for zeros left of the point: width 5 with -2 needs 7 digits at
      // scale 0. Decimals beyond the width raise the precision, as it may not be below the scale:
      // width 3 with 5 gives precision 5, scale 5.
      const int64_t precision = spec.decimals < 0 ? spec.width - spec.decimals : std::max(spec.width, spec.decimals);
      out = {SQL_C_NUMERIC, sql, precision, spec.decimals < 0 ? 0 : spec.decimals, 0};
      break;
    }
    case 19:
      // A FLOAT row of size 24 is preferred when REAL is missing. If that is missing too, REAL is
      // requested anyway and fall_back looks on, accepting a FLOAT of any size.
      out = {SQL_C_FLOAT, has_type(SQL_REAL, 0) ? SQL_REAL : has_type(SQL_FLOAT, 0, 24) ? SQL_FLOAT : SQL_REAL, 4, 0, 0};
      break;
    case 20:
      out = {SQL_C_DOUBLE, has_type(SQL_DOUBLE, 0) ? SQL_DOUBLE : has_type(SQL_FLOAT, 0, 53) ? SQL_FLOAT : SQL_DOUBLE, 8, 0, 0};
      break;
    case 21:
    case 22:
    case 23: out = {SQL_C_DOUBLE, SQL_DOUBLE, 8, 0, 0}; break;
    case 26:
    case 27: out = {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, 0}; break;
    case 28:
    case 29: out = {SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, 0}; break;
    case 30:
    case 31: out = {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, timestamp_size, timestamp_digits, 0}; break;
    case 32: out = {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, timestamp_size, std::max(spec.decimals, 0), 0}; break;
    case 33: out = {SQL_C_BINARY, SQL_BINARY, width_or_1024, 0, 0}; break;
    case 34: out = {SQL_C_BINARY, SQL_VARBINARY, width_or_1024, 0, 0}; break;
    case 35: out = {SQL_C_BINARY, SQL_LONGVARBINARY, width_or_1024, 0, 0}; break;
    default: return false;
  }
  // Kept because fall_back overwrites the type in place, and the text test below must know whether
  // the column was meant as text. A signed INTEGER of size 10 that ends as VARCHAR gets size 32.
  const int requested = out.sql_type;
  if (!fall_back(out.sql_type, out.unsigned_flag)) return false;
  // A number or date that ends up in a text column needs room for its text form.
  if (is_text_type(out.sql_type) && !is_text_type(requested) && out.c_type != SQL_C_CHAR && out.c_type != SQL_C_BINARY)
    out.column_size = std::max<int64_t>(out.column_size, 32);
  return true;
}

// Builds the name and type of one column for CREATE TABLE. Returns false with out untouched when
// type_info has no matching row; quoting the name can raise 1901.
bool sql_dialect::column_declaration(const odbc_column& column, const std::string& dbms, std::string& out) const {
  const odbc_type_info* row = nullptr;
  size_t i = 0;
  for (; i < type_info.size(); ++i) {
    const odbc_type_info& t = type_info[i];
    // Rows for self-numbering types are passed over, since the columns declared here receive their
    // values from the caller.
    if (t.data_type == column.sql_type && t.auto_unique_value == 0 && t.unsigned_attribute == column.unsigned_flag) {
      row = &t;
      break;
    }
  }
  if (!row) return false;
  // Looks through the directly following rows of the same SQL type for a fixed-precision one that
  // fits exactly, relying on equal types standing together. For size 19 and 4 digits, a fixed row
  // with that size and scale wins over the general type.
  for (size_t j = i + 1; j < type_info.size() && type_info[j].data_type == column.sql_type; ++j) {
    const odbc_type_info& t = type_info[j];
    if (t.auto_unique_value == 0 && t.unsigned_attribute == column.unsigned_flag && t.fixed_prec_scale == 1 &&
        t.column_size == column.column_size && t.maximum_scale == column.decimal_digits) {
      row = &t;
      break;
    }
  }
  out = quote_identifier(column.name, dbms) + " " + row->type_name;
  switch (column.sql_type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY: out += "(" + std::to_string(column.column_size) + ")"; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      // A fixed-precision type has its size and scale built in, so its name stands alone;
      // otherwise they follow as in (10, 2).
      if (!row->fixed_prec_scale)
        out += "(" + std::to_string(column.column_size) + ", " + std::to_string(column.decimal_digits) + ")";
      break;
    default: break;
  }
  return true;
}

}  // namespace tabrix::io
