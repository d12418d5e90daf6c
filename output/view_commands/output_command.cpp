/*
 * Keeps the single record of where printed views go and carries out the OUTPUT command that
 * changes it. The command takes its first word as the name, handles OFF first, treats a name
 * without options as a frozen table, and otherwise applies the options in turn. The record is
 * edited in place, so a name or path that a command does not set stays from earlier ones. One
 * flag, shared by all the destination options, lets a command choose only one of them.
 */
#include "output/view_commands/output_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"
#include "output/view_commands/view_command_options.h"

using tabrix::common::upper_ascii;

using namespace object_cmd;

namespace {

inline constexpr size_t kMaxFrozenName = 17;
// Limits file names as well as spool names, measured after the quotes are stripped.
inline constexpr size_t kMaxSpoolName = 511;

void status(ExecutionHandler& handler, const std::string& text) { handler.Context().StatusLine(vstring(text)); }

}  // namespace

bool is_file_redirection(int destination) {
  // The frozen table (2) and the spool (3) give false.
  return destination == kRedirectRtf || destination == kRedirectText || destination == kRedirectCsv ||
         destination == kRedirectLatex || destination == kRedirectMarkdown;
}

PrintRedirection& print_redirection() {
  static PrintRedirection settings;
  return settings;
}

void output_command(ExecutionHandler& handler, const CommandParts& parts) {
  // With an error already pending, the record is left untouched.
  if (ErrorCode()) return;
  PrintRedirection& r = print_redirection();
  const std::vector<std::string> words = command_words(parts.rest);
  const std::string name = words.empty() ? std::string() : words.front();
  // Tested before the options are looked at, so OFF wins whatever options come with it. The
  // destination and the stored names are kept.
  if (upper_ascii(name) == "OFF") {
    r.redirectionOn = false;
    r.printerOff = false;
    r.optionC = false;
    r.statusText.clear();
    status(handler, r.statusText);
    return;
  }
  r.optionC = false;
  r.optionI = false;
  bool destinationSet = false;
  // Returns false with the error set, which ends the command. The stored name is unquoted and in
  // upper case.
  auto frozen_destination = [&]() {
    if (destinationSet) {
      SetError(kErrTwoRedirections);
      return false;
    }
    destinationSet = true;
    const std::string bare = strip_quotes(name);
    if (bare.empty()) {
      SetError(kErrNoFrozenName);
      return false;
    }
    r.destination = 2;
    r.redirectionOn = true;
    r.printerOff = false;
    if (bare.size() > kMaxFrozenName) {
      SetErrorText(kErrNameTooLong, vstring(bare), vstring());
      return false;
    }
    r.frozenName = upper_ascii(bare);
    r.statusText = "Output(F) = " + r.frozenName;
    return true;
  };
  // A plain name means the same as option F: OUTPUT mytab shows "Output(F) = MYTAB".
  if (parts.options.Empty()) {
    if (frozen_destination()) status(handler, r.statusText);
    return;
  }
  // T, V, R, X and M: printed views go to the end of a text, CSV, RTF, LaTeX or Markdown file (the
  // extension added when the name has none).
  auto file_destination = [&](int kind, const char* extension, const char* letter) {
    if (destinationSet) {
      SetError(kErrTwoRedirections);
      return false;
    }
    destinationSet = true;
    std::string bare = strip_quotes(name);
    if (bare.empty()) {
      SetError(kErrNoRedirectFile);
      return false;
    }
    if (bare.size() > kMaxSpoolName) {
      SetErrorText(kErrNameTooLong, vstring(bare), vstring());
      return false;
    }
    // Under T, "log" becomes "log.txt", while "log.out" keeps its own extension.
    if (std::filesystem::path(bare).extension().empty()) bare += extension;
    r.destination = kind;
    r.redirectionOn = true;
    r.printerOff = false;
    // Each kind has its own slot, so the array must reach the highest kind, 6. The path keeps the
    // case it was typed in, unlike table and spool names.
    r.filePath[kind] = bare;
    r.statusText = std::string("Output(") + letter + ") = " + bare;
    return true;
  };
  static const struct {
    const char* letter;
    int kind;
    const char* extension;
  } kFileOptions[] = {{"T", kRedirectText, ".txt"},
                      {"V", kRedirectCsv, ".csv"},
                      {"R", kRedirectRtf, ".rtf"},
                      {"X", kRedirectLatex, ".tex"},
                      {"M", kRedirectMarkdown, ".md"}};
  for (const std::string_view written : parts.options.Names()) {
    const std::string option = upper_ascii(written);
    bool fileOption = false;
    for (const auto& f : kFileOptions) {
      if (option != f.letter) continue;
      fileOption = true;
      if (!file_destination(f.kind, f.extension, f.letter)) return;
    }
    // File letters are done at this point; the branches below handle the rest.
    if (fileOption) continue;
    if (option == "S") {
      if (destinationSet) {
        SetError(kErrTwoRedirections);
        return;
      }
      destinationSet = true;
      const std::string bare = strip_quotes(name);
      // The name may be left out here, because the stored spool name serves instead: a first
      // OUTPUT(S) shows "Output(S) = SPOOL01".
      if (bare.empty() && r.spoolName.empty()) {
        SetError(kErrNoSpoolName);
        return;
      }
      r.destination = 3;
      r.redirectionOn = true;
      r.printerOff = false;
      if (bare.size() > kMaxSpoolName) {
        SetErrorText(kErrNameTooLong, vstring(bare), vstring());
        return;
      }
      if (!bare.empty()) r.spoolName = upper_ascii(bare);
      r.statusText = "Output(S) = " + r.spoolName;
    } else if (option == "I") {
      r.optionI = true;
    } else if (option == "C") {
      r.optionC = true;
    } else if (option == "F") {
      if (!frozen_destination()) return;
    }
  }
  status(handler, r.statusText);
}

void register_output_command() { register_command("OUTPUT", output_command, kOutputOptions); }
