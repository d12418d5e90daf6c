#pragma once
// Short application commands: OUTPUT (printed views into a frozen table or a spool), COMMANDCAP
// (record a command without running it), GETSIZE and SETSIZE (the main window's size),
// USEFILEBUFFER and USESMARTREFRESH (two run-time switches).
#include <cstdint>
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

// The size the main window was given (a terminal has no window; the frame takes it when shown).
struct MainWindowSize {
  int width = 1024;
  int height = 768;
};
MainWindowSize& main_window_size();
bool buffered_file_reader_enabled();

void output_command(ExecutionHandler& handler, const CommandParts& parts);
void commandcap_command(ExecutionHandler& handler, const CommandParts& parts);
void getsize_command(ExecutionHandler& handler, const CommandParts& parts);
void setsize_command(ExecutionHandler& handler, const CommandParts& parts);
void usefilebuffer_command(ExecutionHandler& handler, const CommandParts& parts);
void usesmartrefresh_command(ExecutionHandler& handler, const CommandParts& parts);

void register_utility_commands();
