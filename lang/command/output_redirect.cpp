/*
 * Echoes command lines into a spool file, in the form chosen by one process-wide settings object.
 * redirect_output decides from the switches whether a line is wanted, encodes it for the format
 * and hands it to append, which opens and closes the file on each call, so no handle lives between
 * lines. RTF goes through an installed function instead, which does its own writing.
 */
#include "lang/command/output_redirect.h"

#include <cstdio>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_layout.h"

namespace {

// Appends text to the file (created when missing); before, when the file exists, the separator.
void append(const std::string& file, const std::string& separator, const std::string& text) {
  // "rb+" opens only a file that exists and keeps its content, which is how existed is learnt;
  // "wb" then creates a new one.
  FILE* f = std::fopen(file.c_str(), "rb+");
  const bool existed = f != nullptr;
  if (!f) f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  // "rb+" starts at offset 0, so without this seek the text would overwrite the beginning of the
  // file.
  std::fseek(f, 0, SEEK_END);
  if (existed) std::fputs(separator.c_str(), f);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

std::string csv_field(const std::string& text) {
  // Only a field holding a comma, quote or line break is quoted, with inner quotes doubled: a"b
  // becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string tex_verbatim(const std::string& text) {
  std::string out;
  // Escapes in a single pass over the input, so the braces and backslashes it adds are not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '_': case '%': out += '\\'; out += c; break;
      case '^': out += "\\^{}"; break;
      case '~': out += "\\~{}"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

RtfLineWriter rtf_line_writer = nullptr;

void set_rtf_line_writer(RtfLineWriter writer) { rtf_line_writer = writer; }

OutputSettings& output_settings() {
  static OutputSettings settings;
  return settings;
}

void redirect_output(const vstring& line, bool inProgram) {
  const OutputSettings& s = output_settings();
  if (!s.redirectionOn) return;
  // printOn matters only for program lines; a typed line needs just echoTypedCommands.
  const bool wanted = (s.printOn && inProgram && s.echoProgramCommands) || (!inProgram && s.echoTypedCommands);
  if (!wanted) return;
  switch (static_cast<RedirectFormat>(s.format)) {
    case RedirectFormat::Text:
      if (s.textFile.empty()) return SetErrorText(kErrNamedMessage, vstring("Must specify a Text spool file."), vstring());
      append(s.textFile, tabrix::common::kTextLineEnd, line.str() + tabrix::common::kTextLineEnd);
      break;
    case RedirectFormat::Csv:
      if (s.csvFile.empty()) return SetErrorText(kErrNamedMessage, vstring("Must specify a CSV spool file."), vstring());
      append(s.csvFile, tabrix::common::kCsvLineEnd, csv_field(line.str()) + tabrix::common::kCsvLineEnd);
      break;
    case RedirectFormat::Tex:
      if (s.texFile.empty()) return SetErrorText(kErrNamedMessage, vstring("Must specify a TeX spool file."), vstring());
      append(s.texFile, "", tex_verbatim(line.str()));
      break;
    case RedirectFormat::Rtf:
      if (s.rtfFile.empty()) return SetErrorText(kErrNamedMessage, vstring("Must specify a RTF spool file."), vstring());
      // A writer that was never installed and one that returns false end in the same error.
      if (!rtf_line_writer || !rtf_line_writer(s.rtfFile, line.str())) SetErrorText(kErrUnableToOpen, vstring(s.rtfFile), vstring());
      break;
    default:
      break;
  }
}
