#pragma once
// OUTPUT: where printed views go, into a frozen table or a spool of the page, or to the end of a
// text, CSV, RTF, LaTeX or Markdown file, or back to the printer (OUTPUT OFF). The session host
// writes the files; DO, SHOW and PRINT put printed views into the page.
#include <string>

class ExecutionHandler;
struct CommandParts;

// Destination kinds of the redirection record that are files (2 is a frozen table, 3 a spool).
inline constexpr int kRedirectRtf = 0, kRedirectText = 1, kRedirectCsv = 4, kRedirectLatex = 5, kRedirectMarkdown = 6;
bool is_file_redirection(int destination);

// Where printed views go (the printer object's redirection fields).
struct PrintRedirection {
  bool printerOff = false;
  bool redirectionOn = false;
  bool optionC = false;
  bool optionI = false;       // typed commands are redirected too
  int destination = 3;        // 0 RTF file, 1 text file, 2 frozen output, 3 spool, 4 CSV file,
                              // 5 LaTeX file, 6 Markdown file
  std::string frozenName = "OUT";
  std::string spoolName = "SPOOL01";
  std::string filePath[7];    // the file of each file destination, by kind
  std::string statusText;
};
PrintRedirection& print_redirection();

void output_command(ExecutionHandler& handler, const CommandParts& parts);

void register_output_command();
