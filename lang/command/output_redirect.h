#pragma once
// The echo of command lines to the output redirection file that the OUTPUT command sets up.
#include <cstdint>
#include <string>

#include "platform/tabrixcommon/vstring.h"

enum class RedirectFormat : int32_t { Rtf = 0, Text = 1, Csv = 4, Tex = 5 };

// The process-wide output settings (kept by the OUTPUT, PON and POFF commands).
struct OutputSettings {
  bool redirectionOn = false;
  bool echoProgramCommands = false;
  bool echoTypedCommands = false;
  int32_t format = static_cast<int32_t>(RedirectFormat::Text);
  std::string textFile;
  std::string rtfFile;
  std::string texFile;
  std::string csvFile;
  bool printOn = false;
};
OutputSettings& output_settings();

// Echoes a command line to the redirection file when the settings ask for it (inProgram: the
// line comes from a running program). A missing file name leaves error 998 pending; a file that
// cannot be opened gets nothing.
void redirect_output(const vstring& line, bool inProgram);

// Appends one command line to an RTF redirection file, keeping it a complete document; false
// when the file cannot be written. Installed by the layer that writes RTF; without it the RTF
// form is refused with error 46.
using RtfLineWriter = bool (*)(const std::string& file, const std::string& line);
void set_rtf_line_writer(RtfLineWriter writer);
