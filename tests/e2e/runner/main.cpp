// Runs one end-to-end program, or one file of commands piped in, in a fresh folder of its own and
// compares what it prints with the expected files.
//
//   tabrix_e2e_runner --tabrix <program> (--program <name>.prg | --commands <name>.cmd)
//       --expect-out <name>.out --expect-err <name>.err --scratch <folder> [--fixtures <folder>]
//
// A program runs as "tabrix /programonly <name>.prg", a command file is tabrix's standard input.
// Standard output must match <name>.out. With a <name>.err, standard error must match it and the
// exit status must be 1; without one, standard error must be empty and the status 0. The path of
// the work folder reads as "<work>" and that of the settings folder as "<settings>" in what the
// program prints. The scratch folder is kept when the test fails and removed when it passes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/e2e/runner/output_comparison.h"
#include "tests/e2e/runner/program_process.h"
#include "tests/e2e/runner/work_folder.h"

namespace fs = std::filesystem;
using namespace tabrix::e2e;

namespace {

constexpr size_t kShownDifferences = 20;
constexpr const char* kWorkPlaceholder = "<work>";
constexpr const char* kSettingsPlaceholder = "<settings>";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A line as the report shows it: quoted, with carriage returns and tabs made visible.
std::string shown(const OutputLine& line) {
  if (!line.present) return "(no such line)";
  const std::string text = "'" + replace_all(replace_all(line.text, "\r", "\\r"), "\t", "\\t") + "'";
  return line.terminated ? text : text + " (no newline at the end)";
}

bool report_differences(const char* stream, const std::string& got, const std::string& want,
                        const std::string& wantSource) {
  const std::vector<LineDifference> differences = compare_outputs(got, want);
  if (differences.empty()) return true;
  std::cerr << stream << " differs from " << wantSource << " in " << differences.size() << " line(s):\n";
  for (size_t i = 0; i < differences.size() && i < kShownDifferences; ++i) {
    const LineDifference& d = differences[i];
    std::cerr << "  line " << d.line << "\n    got:  " << shown(d.got) << "\n    want: " << shown(d.want) << "\n";
  }
  if (differences.size() > kShownDifferences)
    std::cerr << "  ... and " << differences.size() - kShownDifferences << " more\n";
  return false;
}

std::map<std::string, std::string> parse_arguments(int argc, char** argv) {
  static const char* const kNames[] = {"--tabrix", "--program", "--commands", "--expect-out",
                                       "--expect-err", "--scratch", "--fixtures"};
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames) || i + 1 >= argc)
      throw std::invalid_argument("unknown or incomplete argument " + name);
    options[name] = argv[i + 1];
  }
  for (const char* required : {"--tabrix", "--expect-out", "--expect-err", "--scratch"})
    if (!options.count(required)) throw std::invalid_argument(std::string("missing ") + required);
  if (options.count("--program") == options.count("--commands"))
    throw std::invalid_argument("give one of --program and --commands");
  return options;
}

int run_test(const std::map<std::string, std::string>& options) {
  const bool piped = options.count("--commands") > 0;
  const fs::path source = fs::absolute(options.at(piped ? "--commands" : "--program"));
  const fs::path fixtures = options.count("--fixtures") ? fs::path(options.at("--fixtures")) : fs::path();
  const WorkFolder folder = make_work_folder(options.at("--scratch"), fixtures, source.parent_path());

  ProgramRun run;
  run.executable = fs::absolute(options.at("--tabrix"));
  if (!piped) run.arguments = {"/programonly", source.filename().string()};
  run.folder = folder.work;
  run.input = piped ? source : fs::path("/dev/null");
  run.output = folder.root / "stdout";
  run.errors = folder.root / "stderr";
  run.environment = {{"TABRIX_CONFIG_DIR", folder.settings.string()},
                     {"TMPDIR", folder.temp.string()},
                     {"PWD", folder.work.string()}};
  const ProgramResult result = run_program(run);

  // The run's own folders read the same in every run.
  const auto placeheld = [&](const std::string& text) {
    return replace_all(replace_all(text, folder.work.string(), kWorkPlaceholder), folder.settings.string(),
                       kSettingsPlaceholder);
  };
  const std::string gotOut = placeheld(read_file(run.output));
  const std::string gotErr = placeheld(read_file(run.errors));
  const fs::path wantErrFile = options.at("--expect-err");
  const bool failureExpected = fs::exists(wantErrFile);
  const std::string wantOut = read_file(options.at("--expect-out"));
  const std::string wantErr = failureExpected ? read_file(wantErrFile) : std::string();

  bool passed = report_differences("standard output", gotOut, wantOut, options.at("--expect-out"));
  passed = report_differences("standard error", gotErr, wantErr,
                              failureExpected ? wantErrFile.string() : "an empty standard error") && passed;
  const int wantStatus = failureExpected ? 1 : 0;
  if (!result.exited) {
    std::cerr << "tabrix was killed by signal " << result.status << "\n";
    passed = false;
  } else if (result.status != wantStatus) {
    std::cerr << "exit status " << result.status << ", want " << wantStatus << "\n";
    passed = false;
  }
  if (passed) {
    fs::remove_all(folder.root);
    return 0;
  }
  std::cerr << "the run is kept in " << folder.root.string() << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_test(parse_arguments(argc, argv));
  } catch (const std::invalid_argument& e) {
    std::cerr << "tabrix_e2e_runner: " << e.what() << "\n"
              << "usage: tabrix_e2e_runner --tabrix <program> (--program <file> | --commands <file>)"
                 " --expect-out <file> --expect-err <file> --scratch <folder> [--fixtures <folder>]\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tabrix_e2e_runner: " << e.what() << "\n";
    return 2;
  }
}
